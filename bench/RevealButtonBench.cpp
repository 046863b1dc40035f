// A button of the reveal's controls painted again and again, as a press or a draw-in nearby repaints
// it, with an ordinary label and with a label alternating a Latin and a Hebrew letter (Qt shapes such a
// run as one item per letter).

#include "TwoDirections.h"

#include "ui/reveal/RevealButton.h"

#include <benchmark/benchmark.h>

#include <QImage>

namespace {

using namespace qv;

enum Content { ordinary, twoDirections };

QString label(int kind)
{
    if (kind == ordinary)
        return QStringLiteral("Continue");
    return test::alternating(120);
}

void BM_RevealButtonPaint(benchmark::State& state)
{
    RevealButton button(RevealButton::Kind::primary, label(int(state.range(0))), QStringLiteral("arrow.right"));
    button.resize(button.sizeHint());
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    state.SetLabel(int(state.range(0)) == ordinary ? "ordinary" : "two directions");
}
BENCHMARK(BM_RevealButtonPaint)->DenseRange(ordinary, twoDirections)->Unit(benchmark::kMicrosecond);

} // namespace
