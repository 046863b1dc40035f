// A plate repainted where a window shows it: an ordinary plate whole, and a chat answer's plate tens
// of thousands of pixels tall scrolled into a window a few hundred pixels high.

#include "ui/design/Plate.h"
#include "ui/design/Vitrel.h"

#include <algorithm>

#include <benchmark/benchmark.h>

#include <QImage>

namespace {

using namespace qv;

void BM_PlatePaint(benchmark::State& state)
{
    const int height = int(state.range(0));
    constexpr int shown = 600;
    VitrelUI::Plate plate(nullptr, Vitrel::Palette::surface, true, Vitrel::Palette::accent);
    plate.resize(560, height);
    const QRect exposed(0, std::max(0, height / 2 - shown / 2), 560, std::min(shown, height));
    QImage image(exposed.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        plate.render(&image, QPoint(), QRegion(exposed), QWidget::RenderFlags());
    }
    state.SetLabel(height > shown ? "tall, a window's height shown" : "ordinary, whole");
}
BENCHMARK(BM_PlatePaint)->Arg(240)->Arg(60'000)->Unit(benchmark::kMicrosecond);

} // namespace
