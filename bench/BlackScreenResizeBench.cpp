// The black screen resized as a window is moved between two sizes. Its top glow: kept for the last
// two sizes, shared by every black screen (as now), against one shared glow painted again whenever
// the size differs from the last (as it was, kept here), through the report walk's two sizes of a
// black screen, 720 x 600 and 1000 x 760. Its finding card: a resize that changes only the height
// keeps the card (as now), against drawing the card again at every resize (as it was: the frame
// re-read its model, as refresh() still does). Both run in this one program on the same sizes.

#include "ScratchSettings.h"

#include "core/report/ReportAPI.h"
#include "core/reveal/RevealModel.h"
#include "core/reveal/RevealPresentation.h"
#include "core/util/Clock.h"
#include "ui/design/Vitrel.h"
#include "ui/stage/BlackoutFrameView.h"
#include "ui/stage/BlackoutStage.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QRadialGradient>

namespace {

using namespace qv;

// The glow as it was: one picture shared by every black screen, painted again at each new size.
QImage oldTopGlow(QSize size, double ratio)
{
    static QImage shared;
    const QSize pixels = (QSizeF(size) * ratio).toSize();
    if (shared.size() != pixels || shared.devicePixelRatio() != ratio) {
        shared = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        shared.setDevicePixelRatio(ratio);
        shared.fill(Qt::transparent);
        QPainter p(&shared);
        QRadialGradient g(QPointF(size.width() / 2.0, 0), std::max(0.62 * std::max(size.width(), size.height()), 1.0));
        g.setColorAt(0, withOpacity(Vitrel::Palette::Stage::glow, 0.1));
        g.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(QRect(QPoint(), size), g);
    }
    return shared;
}

const QSize kSizes[] = {QSize(720, 600), QSize(1000, 760)};

template <QImage (*Glow)(QSize, double)> void glowThroughTwoSizes(benchmark::State& state)
{
    const double ratio = double(state.range(0));
    size_t next = 0;
    for (auto _ : state) {
        const QImage glow = Glow(kSizes[next++ % 2], ratio);
        benchmark::DoNotOptimize(glow.constBits());
    }
}

void BM_BlackScreenGlowOld(benchmark::State& state)
{
    glowThroughTwoSizes<oldTopGlow>(state);
}
BENCHMARK(BM_BlackScreenGlowOld)->ArgName("ratio")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_BlackScreenGlowNew(benchmark::State& state)
{
    glowThroughTwoSizes<BlackoutFrameView::topGlow>(state);
}
BENCHMARK(BM_BlackScreenGlowNew)->ArgName("ratio")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

class StillClock : public Clock
{
public:
    QDateTime now() const override { return now_; }
    std::chrono::milliseconds monotonic() const override { return std::chrono::milliseconds(now_.toMSecsSinceEpoch()); }

private:
    QDateTime now_ = QDateTime(QDate(2026, 3, 14), QTime(9, 30), Qt::UTC);
};

// The sample report's second scene, whose black screen shows its finding card; the stage resized
// between 960 x 620 and 960 x 760 and painted. Arg 0 draws the card again at each resize (as it was).
void BM_BlackScreenCardHeightOnlyResize(benchmark::State& state)
{
    const bool redraw = state.range(0) == 0;
    test::ScratchSettings settings;
    StillClock clock;
    static const JobReport job = ReportAPI::sample();
    const RevealPresentation presentation = RevealPresentation::prepare(*job.report, job.metrics);
    RevealModel model(QStringLiteral("sample"), ReportAPI(), clock);
    model.present(job, presentation, 1);
    IntroVideo::Services offline;
    offline.makePlayer = {};
    BlackoutStage stage(model, clock, offline);
    stage.resize(960, 620);
    QImage image(960, 760, QImage::Format_ARGB32_Premultiplied);
    stage.render(&image);
    if (!stage.frame()->showsCard()) {
        state.SkipWithError("the scene shows no card");
        return;
    }
    int next = 0;
    for (auto _ : state) {
        stage.resize(960, ++next % 2 ? 760 : 620);
        if (redraw)
            stage.frame()->refresh();
        stage.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BlackScreenCardHeightOnlyResize)
    ->ArgName("new")
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
