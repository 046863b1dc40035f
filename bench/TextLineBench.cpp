// A one-line label painted again and again, and resized a pixel at a time as a window being dragged
// resizes it, with an ordinary text and with 100,000 characters alternating a Latin and a Hebrew letter
// (Qt shapes such a run as one item per letter). Each paint also asks the line its size, as a layout
// pass does.

#include "TwoDirections.h"

#include "ui/design/TextLine.h"
#include "ui/design/Vitrel.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

using namespace qv;

enum Content { ordinary, twoDirections };

QString content(int kind)
{
    if (kind == ordinary)
        return QStringLiteral("Sam asking for reassurance late at night");
    return test::alternating(100'000);
}

constexpr int lineWidth = 320;

void paintLine(VitrelUI::TextLine& line, QImage& image)
{
    benchmark::DoNotOptimize(line.sizeHint());
    image.fill(Qt::transparent);
    line.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
}

void BM_TextLinePaint(benchmark::State& state)
{
    VitrelUI::TextLine line(content(int(state.range(0))));
    line.setTextFont(Vitrel::Typography::body(13));
    line.setMinimumScale(0.8);
    line.resize(lineWidth, line.sizeHint().height());
    QImage image(line.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        paintLine(line, image);
    state.SetLabel(int(state.range(0)) == ordinary ? "ordinary" : "two directions");
}
BENCHMARK(BM_TextLinePaint)->DenseRange(ordinary, twoDirections)->Unit(benchmark::kMicrosecond);

// Every iteration is one step of a drag: a new width, a layout and a paint.
void BM_TextLineResize(benchmark::State& state)
{
    VitrelUI::TextLine line(content(int(state.range(0))));
    line.setTextFont(Vitrel::Typography::body(13));
    line.setMinimumScale(0.8);
    const int height = line.sizeHint().height();
    QImage image(QSize(lineWidth + 64, height), QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        line.resize(lineWidth + step++ % 64, height);
        paintLine(line, image);
    }
    state.SetLabel(int(state.range(0)) == ordinary ? "ordinary" : "two directions");
}
BENCHMARK(BM_TextLineResize)->DenseRange(ordinary, twoDirections)->Unit(benchmark::kMicrosecond);

} // namespace
