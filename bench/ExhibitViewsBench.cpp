// One frame of each measured exhibit while its reveal moves: the exhibits of the built-in sample report,
// and the same exhibits stretched over two years of daily windows, laid out 1600 points wide with every
// disclosure open so each chart is painted. A moving progress repaints only the exhibit's charts and
// fields (and what lies under them), so a frame renders exactly that region; the first paint of the
// whole exhibit is measured on its own.

#include "core/exhibits/CinematicExhibits.h"
#include "core/exhibits/ExhibitDates.h"
#include "core/report/ReportPayload.h"
#include "ui/exhibits/ExhibitDisclosure.h"
#include "ui/exhibits/SceneExhibitView.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QRegion>

#include <cmath>

#include "ui/exhibits/ExhibitLineChart.h"
#include "ui/exhibits/ExhibitPalette.h"
#include "ui/exhibits/FingerprintField.h"

namespace {

using namespace qv;

// Built on the first call and then shared by reference, so reading and parsing the report happens
// once for all runs. When the report can't be read or parsed, the result is an empty set.
const CinematicExhibits& sample()
{
    static const CinematicExhibits exhibits = [] {
        const auto bytes = ReportPayload::readSample();
        const auto job = bytes ? ReportPayload::parse(*bytes) : std::nullopt;
        return job ? CinematicExhibits::build(job->results) : CinematicExhibits {};
    }();
    return exhibits;
}

// A series repeated over `n` windows, so its shape (and its gaps) recur through the longer history.
SparseSeries stretched(const SparseSeries& series, int n)
{
    // An empty series stays empty. This also keeps the modulus below from dividing by zero.
    if (series.isEmpty())
        return series;
    SparseSeries out;
    out.reserve(n);
    // The values wrap round: with 30 of them and n = 730, entry 30 is the first again and entry
    // 729 is series[9]. Gaps are copied like values.
    for (int i = 0; i < n; ++i)
        out << series[i % series.size()];
    return out;
}

// The window axis that every stretched series is drawn against; its lists all hold n entries. The
// fixed step of 86,400,000 ms from UTC midnight keeps one window per calendar day, with no
// daylight saving shift, so n = 730 runs from 1 January 2023 to 30 December 2024.
TaxonomyWindows days(int n)
{
    TaxonomyWindows windows;
    const double start = ExhibitDates::utcMidnightMs(2023, 1, 1);
    for (int i = 0; i < n; ++i) {
        const double ms = start + i * 86'400'000.0;
        windows.labels << ExhibitDates::isoDay(ms);
        windows.timestamps << ms;
        windows.messageCounts << 40.0;
    }
    // The two people's 20 messages each add up to the 40 set for every window.
    windows.senderCounts = {SparseSeries(n, 20.0), SparseSeries(n, 20.0)};
    return windows;
}

// Each person's series wraps at its own length, so the two may differ in length beforehand and
// still both end at n, unless one is empty.
ParticipantSeries stretched(const ParticipantSeries& series, int n)
{
    return {stretched(series.you, n), stretched(series.partner, n)};
}

// The sample's exhibits over `n` daily windows.
CinematicExhibits twoYears(int n)
{
    // A copy, since the shared sample must stay unstretched for the benchmarks that paint it as it
    // is.
    CinematicExhibits set = sample();
    const TaxonomyWindows windows = days(n);
    for (ExhibitScene& scene : set.scenes) {
        if (!scene.visual)
            continue;
        // The visual is edited in place through the reference. Only the branch for the type held
        // is compiled for it, so each branch may use members the other types don't have.
        std::visit(
            [&](auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, FingerprintVisual>) {
                    for (auto& band : v.bands)
                        band.series = stretched(band.series, n);
                } else if constexpr (std::is_same_v<V, TurnVisual>) {
                    for (auto& series : v.series)
                        series.values = stretched(series.values, n);
                    // Only a split that exists is moved, to the middle of the new axis (365 for
                    // 730 windows).
                    if (v.splitIndex)
                        v.splitIndex = n / 2;
                } else if constexpr (std::is_same_v<V, PhaseVisual>) {
                    // The old window count has to be read here, before the windows are replaced at
                    // the end of the visitor, or the phases would be scaled by the new count.
                    const int old = int(v.windows.count());
                    for (auto& phase : v.phases) {
                        // Start and end scale by the same factor, so phases keep their
                        // proportions: of 10 windows stretched to 730, a start at 5 moves to 5 *
                        // 730 / 10 = 365. The lower bound of 1 avoids dividing by zero when there
                        // were no windows.
                        phase.startIndex = phase.startIndex * n / std::max(old, 1);
                        phase.endIndex = phase.endIndex * n / std::max(old, 1);
                    }
                    for (auto& overlay : v.overlays)
                        overlay.values = stretched(overlay.values, n);
                } else if constexpr (std::is_same_v<V, ReciprocityVisual>) {
                    for (auto& dimension : v.dimensions)
                        if (dimension.trajectories)
                            dimension.trajectories = stretched(*dimension.trajectories, n);
                } else if constexpr (std::is_same_v<V, ConflictVisual>) {
                    for (auto& signal : v.conflictSignals) {
                        signal.values = stretched(signal.values, n);
                        if (signal.participants)
                            signal.participants = stretched(*signal.participants, n);
                    }
                    if (v.repairOverlay)
                        v.repairOverlay->values = stretched(v.repairOverlay->values, n);
                } else if constexpr (std::is_same_v<V, VitrelVisual>) {
                    for (auto& trajectory : v.trajectories)
                        trajectory.values = stretched(trajectory.values, n);
                }
                // Any visual with a windows member gets the new axis, whichever branch ran above;
                // the others are skipped at compile time.
                if constexpr (requires { v.windows; })
                    v.windows = windows;
            },
            *scene.visual);
    }
    return set;
}

// The exhibit laid out as on screen, every disclosure open.
std::unique_ptr<SceneExhibitView> laidOut(const CinematicExhibits& set, size_t index)
{
    auto view = std::make_unique<SceneExhibitView>(set.scenes[index], set.names, set.provenance, int(index) + 1, 0);
    // Has to be set before show(), which then goes through showing the widget and its children
    // without a window appearing.
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    // toggle() would close a disclosure that is already open, hence the check.
    for (auto* disclosure : view->findChildren<ExhibitDisclosure*>())
        if (!disclosure->isOpen())
            disclosure->toggle();
    // No event loop runs here to carry out pending layout work. The first activation lets the
    // height take in the opened disclosures; the second puts the children in their final places,
    // which moving() reads.
    view->layout()->activate();
    view->resize(1600, std::max(1000, view->heightForWidth(1600)));
    view->layout()->activate();
    return view;
}

// What a change of progress marks for repainting.
QRegion moving(const SceneExhibitView& view)
{
    QRegion region;
    // Rectangles are mapped into the view's coordinates, as render() expects of its source region.
    // Charts hidden within the view are left out.
    for (const QWidget* chart : view.findChildren<ExhibitLineChart*>())
        if (chart->isVisibleTo(&view))
            region += QRect(chart->mapTo(&view, QPoint()), chart->size());
    for (const QWidget* field : view.findChildren<FingerprintField*>())
        region += QRect(field->mapTo(&view, QPoint()), field->size());
    return region;
}

void paintFrames(benchmark::State& state, const CinematicExhibits& set)
{
    const auto index = size_t(state.range(0));
    const auto view = laidOut(set, index);
    const QRegion region = moving(*view);
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    // One full paint before timing fills the image and keeps first-paint work out of the measured
    // frames.
    view->render(&image);
    double progress = 0;
    for (auto _ : state) {
        // Progress climbs by 0.01 and returns to 0 once it reaches 1, so consecutive frames never
        // paint the same value.
        progress = progress >= 1 ? 0 : progress + 0.01;
        view->setProgress(progress);
        // render() puts the top left of the region's bounds at the given offset, so passing that
        // same point paints the region where it belongs in the full image.
        view->render(&image, region.boundingRect().topLeft(), region);
        benchmark::DoNotOptimize(image.bits());
    }
    state.SetLabel(set.scenes[index].id.rawValue().toStdString());
}

// Progress is left alone and nothing is painted before the loop, so the first iteration includes
// the view's first paint.
void paintWhole(benchmark::State& state, const CinematicExhibits& set)
{
    const auto index = size_t(state.range(0));
    const auto view = laidOut(set, index);
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    for (auto _ : state) {
        view->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.SetLabel(set.scenes[index].id.rawValue().toStdString());
}

const CinematicExhibits& twoYearsOfDays()
{
    static const CinematicExhibits set = twoYears(730);
    return set;
}

void BM_ExhibitFrameSample(benchmark::State& state)
{
    paintFrames(state, sample());
}
// The argument is an index into the scenes, which laidOut() doesn't check, so the range must stay
// within the set.
BENCHMARK(BM_ExhibitFrameSample)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

void BM_ExhibitFrameTwoYears(benchmark::State& state)
{
    paintFrames(state, twoYearsOfDays());
}
BENCHMARK(BM_ExhibitFrameTwoYears)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

void BM_ExhibitWholeTwoYears(benchmark::State& state)
{
    paintWhole(state, twoYearsOfDays());
}
BENCHMARK(BM_ExhibitWholeTwoYears)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The line chart alone: four lines of two years of days, a frame while the reveal moves.
void BM_ExhibitLinePainter(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<qv::ExhibitLine> lines;
    for (int k = 0; k < 4; ++k) {
        qv::SparseSeries values;
        // Every 97th day from day 13 is a gap (13, 110, 207 and so on), so the lines are broken as
        // real ones may be. The other values swing between 0.01 and 0.09, each line shifted by its
        // k.
        for (int i = 0; i < n; ++i)
            values << (i % 97 == 13 ? std::nullopt : std::optional<double>(0.05 + 0.04 * std::sin(i * 0.3 + k)));
        lines.push_back({values, qv::ExhibitPalette::lab(k), k == 0 ? 2.4 : 1.2, k == 1, k == 0 ? 1.0 : 0.22});
    }
    qv::ExhibitLinePainter painter(
        days(n), lines, {}, qv::ExhibitMarker {n / 2, QStringLiteral("Shift")}, std::nullopt, 0, bool(state.range(1)));
    QImage image(1600, 250, QImage::Format_ARGB32_Premultiplied);
    // Laid out once, outside the loop, so a frame costs only the progress change, the clearing and
    // the painting.
    painter.layout(QSizeF(image.size()));
    double progress = 0;
    for (auto _ : state) {
        progress = progress >= 1 ? 0 : progress + 0.01;
        painter.setProgress(progress);
        image.fill(Qt::black);
        QPainter p(&image);
        painter.paint(p);
        p.end();
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_ExhibitLinePainter)->Args({120, 0})->Args({730, 0})->Args({730, 1})->Unit(benchmark::kMillisecond);

} // namespace
