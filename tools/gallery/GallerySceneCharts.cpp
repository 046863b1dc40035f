// The scene charts' samples: the signal ribbon chart part-way and complete, each form of the scene
// chart panel drawn in part-way and complete (the volume form also over a long timeline), and the
// chart builder with four lines.

#include "Gallery.h"

#include "core/util/Clock.h"
#include "ui/charts/ChartLabView.h"
#include "ui/charts/SceneChartView.h"
#include "ui/charts/SignalRibbonChart.h"

#include <cmath>
#include <deque>

#include <QJsonDocument>
#include <QTimeZone>

namespace qv::gallery {

namespace {

// A clock the samples move by hand, so a panel can be pictured part-way through its draw-in.
class StillClock : public Clock
{
public:
    // Wall time keeps running; only the monotonic reading is held, so anything drawn from now()
    // can differ between runs.
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    std::chrono::milliseconds monotonic() const override { return at; }
    // Public and written directly: a sample builds its view while this is zero, then moves it to
    // the moment to be pictured.
    std::chrono::milliseconds at {0};
};

StillClock& newClock()
{
    // A deque keeps references to its elements valid when it grows at the end; a vector would move
    // the clocks and leave earlier views with a dangling one. The list grows by one clock per call
    // and is not emptied before exit.
    static std::deque<StillClock> clocks; // each outlives its sample
    return clocks.emplace_back();
}

SceneSignalPlayback ribbonPlayback(bool withGap)
{
    SceneSignalPlayback p;
    p.sceneKey = QStringLiteral("the_hook");
    p.title = QStringLiteral("Warmth against rupture pressure");
    const QDateTime first(QDate(2023, 2, 1), QTime(12, 0), QTimeZone::utc());
    const int n = 120;
    // The dates are four days apart, so the last falls 476 days after the first, on 22 May 2024.
    // The bands further down are set from the same first date and have to stay inside that span.
    for (int i = 0; i < n; ++i)
        p.timestamps.append(first.addDays(i * 4));
    // The captures are by reference, which is sound only because the lambda is used up before this
    // function returns.
    const auto line
        = [&](SignalRibbon::Owner owner, int pair, QString metric, double base, double swing, double phase) {
              SignalRibbon r;
              r.owner = owner;
              r.pairIndex = pair;
              r.metric = std::move(metric);
              // Two ribbons share each metric, so the owner's number is added to keep their ids
              // apart.
              r.id = r.metric + QString::number(int(owner));
              for (int i = 0; i < n; ++i) {
                  // A slow swing with a quick ripple of 4 on top. The first ribbon, with base 58
                  // and swing 14, stays between 40 and 76, so the clamp to 0..100 only matters if
                  // the bases or swings are made larger.
                  const double v = base + swing * std::sin(i / 11.0 + phase) + 4 * std::sin(i * 1.7 + phase);
                  // The gap is six readings, 52 to 57, on the other person's two ribbons only.
                  // They are stored as empty values, not left out, so value i still belongs to
                  // timestamp i.
                  const bool missing = withGap && i >= 52 && i < 58 && owner == SignalRibbon::Owner::them;
                  r.values.append(missing ? std::nullopt : std::optional<double>(std::clamp(v, 0.0, 100.0)));
              }
              return r;
          };
    p.ribbons = {line(SignalRibbon::Owner::you, 0, QStringLiteral("Warmth"), 58, 14, 0),
        line(SignalRibbon::Owner::them, 0, QStringLiteral("Warmth"), 50, 12, 1.3),
        line(SignalRibbon::Owner::you, 1, QStringLiteral("Rupture pressure"), 30, 10, 2.1),
        line(SignalRibbon::Owner::them, 1, QStringLiteral("Rupture pressure"), 36, 9, 0.4)};
    // Calendar months from 1 February 2023 give 1 February to 1 August, 1 November to 1 January,
    // and 1 to 11 March 2024, with stretches between them that no band covers.
    p.bands = {{QStringLiteral("First six months"), first, first.addMonths(6), SignalBand::Tone::strength},
        {QStringLiteral("Rupture"), first.addMonths(9), first.addMonths(11), SignalBand::Tone::risk},
        {QStringLiteral("Watch"), first.addMonths(13), first.addMonths(13).addDays(10), SignalBand::Tone::watch}};
    return p;
}

TimelineSeries sampleTimeline(int buckets, bool dated)
{
    TimelineSeries series;
    for (int d = 0; d < buckets; ++d) {
        TimelineBucket bucket;
        // Numbering starts at 3, so a bucket's index is not its position in the list.
        bucket.index = d + 3;
        if (dated) {
            // Local midnight, stepped by calendar days, so a daylight saving change does not shift
            // it. Each bucket ends where the next one starts: the first runs from 1 to 8 January.
            bucket.start = QDateTime(QDate(2024, 1, 1).addDays(d * 7), QTime(0, 0));
            bucket.end = bucket.start->addDays(7);
        }
        // The figures come from d alone, so every run pictures the same data. For d = 0 they are
        // 120 sent and 150 received, 270 in all; the waves are smaller than their bases, so no
        // count goes negative.
        bucket.sent = 120 + qint64(60 * std::sin(d / 3.0)) + (d * 17) % 40;
        bucket.received = 100 + qint64(50 * std::cos(d / 4.0)) + (d * 23) % 30;
        bucket.messageCount = bucket.sent + bucket.received;
        // Both sides carry the same four keys, with values between 0.05 and 0.7. The panel cases
        // and the chart builder pick signals by these keys, so a renamed key must change there
        // too.
        bucket.sentSignals
            = {{"warmth", 0.45 + 0.2 * std::sin(d / 4.0)}, {"repair_attempts", 0.2 + 0.1 * std::cos(d / 2.0)},
                {"blame_shift", 0.15 + 0.1 * std::sin(d / 5.0)}, {"reply_speed", 0.6 + 0.1 * std::sin(d / 6.0)}};
        bucket.receivedSignals
            = {{"warmth", 0.35 + 0.15 * std::cos(d / 3.0)}, {"repair_attempts", 0.3 + 0.05 * std::sin(d)},
                {"blame_shift", 0.25 + 0.12 * std::cos(d / 5.0)}, {"reply_speed", 0.5 + 0.08 * std::cos(d / 6.0)}};
        series.buckets.append(bucket);
    }
    return series;
}

MetricsBag sampleMetrics()
{
    // The two top-level keys are the ones the comparison and gauge cases bind to. Broken JSON
    // would raise no error here: the parse gives an empty object, and the bag is made from that.
    return MetricsBag(QJsonDocument::fromJson(R"({
        "reply_balance": {"data": {"counts": {"you": 412, "them": 287}}},
        "health_index": {"score": 0.62}})")
                          .object());
}

struct PanelCase
{
    QString name;
    CinematicScene scene;
    // Last so that a case can leave it out; false leaves the buckets without start and end.
    bool dated = true;
};

QList<PanelCase> panelCases()
{
    auto scene = [](QStringList keys, QStringList bindings, std::optional<QString> kind) {
        CinematicScene s;
        s.id = QStringLiteral("scene");
        s.signalKeys = std::move(keys);
        s.metricBindings = std::move(bindings);
        // The spec is set only when a kind is given, so the line, comparison and gauge cases reach
        // the panel with signal keys or bindings alone.
        if (kind)
            s.visualSpec = CinematicScene::VisualSpec {kind};
        return s;
    };
    // The volume case must stay last, because the long timeline samples take it with back().
    return {{QStringLiteral("lines"), scene({"warmth", "blame_shift"}, {}, {})},
        {QStringLiteral("lines-undated"), scene({"warmth"}, {}, {}), false},
        {QStringLiteral("comparison"), scene({}, {"reply_balance"}, {})},
        {QStringLiteral("gauge"), scene({}, {"health_index"}, {})},
        {QStringLiteral("bloom"), scene({}, {}, SceneVisual::rawValue(SceneVisual::Kind::signalBloom))},
        {QStringLiteral("volume"), scene({}, {}, SceneVisual::rawValue(SceneVisual::Kind::pulseOrbit))}};
}

std::vector<Sample> sceneChartSamples()
{
    std::vector<Sample> s;
    for (const double progress : {0.0, 0.36, 1.0}) {
        // The closure copies progress because it runs after the loop has ended. The cast cuts off
        // decimals, so a fraction such as 0.29, which is stored slightly low, would be named 28.
        s.push_back({QStringLiteral("scene-charts-ribbon-%1").arg(int(progress * 100)),
            [progress] { return new SignalRibbonChart(ribbonPlayback(true), progress); }, 860});
    }
    s.push_back({QStringLiteral("scene-charts-ribbon-exact"),
        [] {
            auto* chart = new SignalRibbonChart(ribbonPlayback(false), 0.5, 260);
            chart->setShowsExact(true);
            return chart;
        },
        720});
    // The list lives only as long as this loop, so each closure keeps its own copy of the panel.
    // Six cases at three points make 18 samples.
    for (const PanelCase& panel : panelCases()) {
        for (const double drawn : {0.0, 0.4, 1.0}) {
            s.push_back({QStringLiteral("scene-charts-panel-%1-%2").arg(panel.name).arg(int(drawn * 100)),
                [panel, drawn] {
                    StillClock& clock = newClock();
                    auto* view = new SceneChartView(panel.scene, sampleTimeline(24, panel.dated), sampleMetrics(),
                        std::nullopt, 1, false, 160, clock);
                    // The view is built at zero, then the clock moves, and only then does the view
                    // take a frame. The length comes from the view itself: a draw-in of 2 s at 0.4
                    // would set the clock to 800 ms.
                    clock.at = std::chrono::milliseconds(qint64(view->drawInSeconds() * 1000 * drawn));
                    view->advanceFrame();
                    return view;
                },
                560});
        }
    }
    for (const double drawn : {0.4, 0.75, 1.0}) {
        // A year of weekly buckets on a wide stage: the volume areas and lines over many points.
        s.push_back({QStringLiteral("scene-charts-panel-volume-long-%1").arg(int(drawn * 100)),
            [drawn] {
                StillClock& clock = newClock();
                // Copied, not bound by reference, since the list it comes from is gone at the end
                // of this statement.
                const PanelCase volume = panelCases().back();
                auto* view = new SceneChartView(
                    volume.scene, sampleTimeline(365, true), sampleMetrics(), std::nullopt, 1, false, 240, clock);
                clock.at = std::chrono::milliseconds(qint64(view->drawInSeconds() * 1000 * drawn));
                view->advanceFrame();
                return view;
            },
            1400});
    }
    s.push_back({QStringLiteral("scene-charts-builder-four"),
        [] {
            auto* view = new ChartLabView(
                sampleTimeline(60, true), 1000, [] {},
                QList<ChartLabSelection> {{ChartLabSelection::messages(), ChartLabSelection::Side::you},
                    {ChartLabSelection::messages(), ChartLabSelection::Side::them},
                    {QStringLiteral("warmth"), ChartLabSelection::Side::them},
                    {QStringLiteral("blame_shift"), ChartLabSelection::Side::you}});
            view->playback().setPlayhead(0.6);
            view->setMinimumHeight(1300);
            return view;
        },
        1000});
    s.push_back({QStringLiteral("scene-charts-builder-embedded"),
        [] {
            auto* view = new ChartLabView(sampleTimeline(30, true), 760);
            view->toggle({QStringLiteral("reply_speed"), ChartLabSelection::Side::you});
            return view;
        },
        760});
    return s;
}

const GalleryPages pages(&sceneChartSamples);

} // namespace

} // namespace qv::gallery
