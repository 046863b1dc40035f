// A paragraph in a column that a window being resized lays out again and again: each iteration asks
// its height at the widths a column of box layouts asks in turn (its hint, the column, wide and narrow
// probes of the layouts around it) and paints it, with ordinary words and with a run alternating a
// Latin and a Hebrew letter (Qt shapes such a run as one item per letter).

#include "TwoDirections.h"

#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"

#include <benchmark/benchmark.h>

#include <QImage>

namespace {

using namespace qv;

enum Content { words, twoDirections };

QString content(int kind)
{
    constexpr int length = 480;
    QString text;
    text.reserve(length);
    const QString piece = kind == words ? QStringLiteral("the week went quiet again ") : QStringLiteral("a\u05d0");
    while (text.size() < length)
        text += piece;
    text.truncate(length);
    return text;
}

// Widths a column of box layouts asked one paragraph for during one resize of the report window.
constexpr int askedWidths[] = {560, 1958, 200, 12, 848, 340, 100, 26023, 3635};

void BM_WrappedTextRelayout(benchmark::State& state)
{
    VitrelUI::WrappedText text(content(int(state.range(0))), Vitrel::Typography::body(Vitrel::Typography::proseSm),
        Vitrel::Palette::readingCopy, 5);
    text.resize(440, text.heightForWidth(440));
    QImage image(text.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        for (const int width : askedWidths)
            benchmark::DoNotOptimize(text.heightForWidth(width));
        image.fill(Qt::transparent);
        text.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    state.SetLabel(int(state.range(0)) == words ? "words" : "two directions");
}
BENCHMARK(BM_WrappedTextRelayout)->DenseRange(words, twoDirections)->Unit(benchmark::kMicrosecond);

// A paragraph made afresh, as a scene's column is made again at each step of the reveal, and asked its
// size: its natural width, then its height there (found in the store shared across texts).
void BM_WrappedTextNewHint(benchmark::State& state)
{
    const QString text = content(int(state.range(0)));
    for (auto _ : state) {
        const VitrelUI::WrappedText made(
            text, Vitrel::Typography::body(Vitrel::Typography::proseSm), Vitrel::Palette::readingCopy, 5);
        benchmark::DoNotOptimize(made.sizeHint());
    }
    state.SetLabel(int(state.range(0)) == words ? "words" : "two directions");
}
BENCHMARK(BM_WrappedTextNewHint)->DenseRange(words, twoDirections)->Unit(benchmark::kMicrosecond);

// A card of a list held to its lines, given the longest text a report may carry, asked its height at more
// widths than a text keeps (the heights are found in the store shared across texts after the first round).
void BM_WrappedTextCardWidths(benchmark::State& state)
{
    const QString text = test::alternating(100'000);
    VitrelUI::WrappedText card(
        text, Vitrel::Typography::body(Vitrel::Typography::proseSm), Vitrel::Palette::readingCopy, 5);
    card.setMaximumLines(VitrelUI::WrappedText::cardLines);
    constexpr int widths = 2 * VitrelUI::WrappedText::keptHeights;
    for (auto _ : state) {
        for (int i = 0; i < widths; ++i)
            benchmark::DoNotOptimize(card.heightForWidth(240 + 10 * i));
    }
}
BENCHMARK(BM_WrappedTextCardWidths)->Unit(benchmark::kMicrosecond);

// The longest text a report may carry, as a run alternating a Latin and a Hebrew letter, in a column that
// slides in: each frame gives it a width it has not had, asks its height there and paints the part of it
// that shows in the column's scroll view.
void BM_WrappedTextSlidingWidths(benchmark::State& state)
{
    VitrelUI::WrappedText text(test::alternating(10'000), Vitrel::Typography::body(Vitrel::Typography::proseSm),
        Vitrel::Palette::readingCopy, 5);
    QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
    int frame = 0;
    for (auto _ : state) {
        // Widths a text was never given before: the heights kept across texts never answer them.
        const int width = 380 + frame++ % 200;
        text.resize(width, text.heightForWidth(width));
        image.fill(Qt::transparent);
        text.render(&image, QPoint(), QRegion(0, 0, width, image.height()), QWidget::DrawChildren);
    }
}
BENCHMARK(BM_WrappedTextSlidingWidths)->Unit(benchmark::kMillisecond);

} // namespace
