// The deep analysis streaming into its view: a long analysis arriving in 4 KB chunks, each chunk
// shown as the view shows it (the text set, the height worked out at the panel's width, the screenful
// at the end of the text painted). The sizes show that the work grows with the text, not with its
// square; the inline Markdown reader on its own is measured beside it.

#include "ui/reading/AnalysisProse.h"
#include "ui/reading/InlineMarkdown.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

using namespace qv;

// About `bytes` of analysis: paragraphs of a few sentences with the inline marks a model writes.
QString analysisText(qsizetype bytes)
{
    const QString paragraph = QStringLiteral(
        "The thread runs **warm in the evenings** and *cooler* during the working day; replies from you "
        "arrive in about `4 minutes`, theirs in nine. When it turned, in the spring, the repairs came "
        "from both sides, and [the evidence](https://example.com/ref) holds up. ~~Nothing~~ suggests "
        "a lasting drift.\n\n");
    QString text;
    text.reserve(bytes + paragraph.size());
    while (text.size() < bytes)
        text += paragraph;
    return text;
}

void BM_DeepAnalysisStream(benchmark::State& state)
{
    const QString text = analysisText(state.range(0));
    constexpr qsizetype chunk = 4096;
    constexpr int width = 560;
    QImage screen(width, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        AnalysisProse prose;
        prose.resize(width, 800);
        for (qsizetype end = chunk; end < text.size() + chunk; end += chunk) {
            prose.setText(text.left(std::min(end, text.size())));
            const int height = prose.heightForWidth(width);
            // The view scrolled to the newest text: the screenful at its end is what gets painted.
            screen.fill(Qt::transparent);
            QPainter painter(&screen);
            painter.translate(0, -std::max(0, height - screen.height()));
            prose.document()->drawContents(&painter, QRectF(0, std::max(0, height - screen.height()), width, 800));
        }
        benchmark::DoNotOptimize(prose.paragraphCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DeepAnalysisStream)
    ->Arg(75 * 1024)
    ->Arg(150 * 1024)
    ->Arg(300 * 1024)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_InlineMarkdownParagraph(benchmark::State& state)
{
    const QString paragraph = analysisText(state.range(0)).replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (auto _ : state)
        benchmark::DoNotOptimize(InlineMarkdown::parse(paragraph));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_InlineMarkdownParagraph)->Arg(4 * 1024)->Arg(64 * 1024)->Complexity(benchmark::oN);

} // namespace
