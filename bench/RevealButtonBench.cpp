// A button of the reveal's controls painted again and again, as a press or a draw-in nearby repaints
// it, with an ordinary label and with a label alternating a Latin and a Hebrew letter (Qt shapes such a
// run as one item per letter).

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
    QString text;
    for (int i = 0; i < 120; ++i)
        text += i % 2 ? QChar(0x05D0 + i % 27) : QChar(u'a' + i % 26);
    return text;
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
