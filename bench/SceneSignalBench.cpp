/*
 * Times the work of turning a long conversation's report into scene playbacks: once as the whole
 * computation for ten scenes, and once as the reading of its flow points alone. Both benchmarks
 * build the same report of 7,306 points before their timed loop, so making and parsing the JSON is
 * not counted. The values come from loop indices, with no random numbers, so each run times the
 * same data.
 */
#include "core/charts/FlowPoint.h"
#include "core/charts/SceneSignalModel.h"
#include "core/report/MetricsBag.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Flow points of ten years of daily readings, one for each person a day, with the signal sources and
// top labels the taxonomy analyzer writes: a long, busy conversation's report.
qv::MetricsBag tenYearsOfFlowPoints()
{
    // The pick of top labels takes its index modulo 12, the length of this list, so the two must
    // change together.
    static const char* const labels[] = {"emotion.affection", "emotion.joy", "act.question", "harm.criticism",
        "dynamics.deescalation", "act.apologize", "harm.blame_shift", "need.closeness_affection", "act.plan",
        "emotion.anxiety", "harm.stonewalling", "act.demand"};
    // Ten years with three leap days: 7 * 365 + 3 * 366 = 3653.
    constexpr int days = 3653;
    constexpr double dayMs = 86400000.0;
    QJsonArray points;
    for (int d = 0; d < days; ++d) {
        for (int side = 0; side < 2; ++side) {
            // Numbers the points through both people: day 2 gives 4 for the sent side and 5 for
            // the received one.
            const int k = d * 2 + side;
            // Gives a repeatable value from 0 up to, but not including, 1. With period 11 and
            // phase 1, k = 0, 1 and 2 give 1/11, 8/11 and 4/11.
            const auto wave = [k](int period, int phase) { return double((k * 7 + phase) % period) / period; };
            QJsonObject metrics {
                {"communication_openness", wave(11, 1)},
                {"empathy_statement", wave(13, 2) * 0.4},
                {"repair_strength", wave(17, 3) * 0.5},
                {"deescalation", wave(7, 4) * 0.3},
                {"escalation_conflict", wave(19, 5) * 0.2},
                {"harm_pressure", wave(23, 6) * 0.3},
                {"blame_shift_pressure", wave(29, 7) * 0.2},
                {"boundary_pressure", wave(31, 8) * 0.1},
                {"control_pressure", wave(37, 9) * 0.1},
                {"connection_need", wave(41, 10) * 0.2},
                {"toxicity", wave(43, 11) * 0.1},
            };
            QJsonObject families {
                {"positive_bonding", wave(9, 1)},
                {"repair_reconciliation", wave(10, 2) * 0.5},
                {"escalation_conflict", wave(12, 3) * 0.3},
                {"investment_commitment", wave(14, 4) * 0.4},
                {"withdrawal_avoidance", wave(15, 5) * 0.2},
            };
            QJsonArray top;
            // Three steps of 5 modulo 12 never meet, so a point's labels differ: k = 0 takes
            // entries 0, 5 and 10. Scores run from 0.1 to 0.5375.
            for (int t = 0; t < 3; ++t)
                top.append(QJsonObject {{"label", labels[(k + t * 5) % 12]}, {"score", 0.1 + wave(8, t) * 0.5}});
            // The received point comes one to five hours after the sent one, within the same day,
            // so timestamps rise strictly in array order.
            points.append(QJsonObject {
                {"ts_ms", 1420070400000.0 + d * dayMs + side * 3600000.0 * (1 + d % 5)},
                {"direction", side ? "received" : "sent"},
                {"message_count", 10 + k % 30},
                {"metrics", metrics},
                {"families", families},
                {"top_labels", top},
            });
        }
    }
    // The reading benchmark walks these same keys; a key renamed on one side only would leave it
    // an empty array to time.
    const QJsonObject taxonomy {{"success", true}, {"data", QJsonObject {{"neon_flow_points", points}}}};
    // Through text and back, so the tree is laid out as a fetched report's is.
    const QByteArray text = QJsonDocument(QJsonObject {{"taxonomy_142", taxonomy}}).toJson(QJsonDocument::Compact);
    return qv::MetricsBag(QJsonDocument::fromJson(text).object());
}

QList<qv::CinematicScene> reportScenes()
{
    QList<qv::CinematicScene> scenes;
    for (const char* id : {"hook", "origin_warmth", "contradiction_drift", "fracture_point", "pursuit_withdraw",
             "repair_window", "turning_point", "trajectory", "missing_context", "next_move"}) {
        qv::CinematicScene scene;
        scene.id = QString::fromLatin1(id);
        scene.metricBindings = {QStringLiteral("response_time"), QStringLiteral("repair_attempts")};
        scenes.append(scene);
    }
    return scenes;
}

void BM_ScenePlaybacksTenYearsDaily(benchmark::State& state)
{
    const qv::MetricsBag metrics = tenYearsOfFlowPoints();
    const QList<qv::CinematicScene> scenes = reportScenes();
    for (auto _ : state) {
        const auto playbacks = qv::SceneSignalModel::playbacks(metrics, scenes);
        benchmark::DoNotOptimize(playbacks.size());
    }
}
BENCHMARK(BM_ScenePlaybacksTenYearsDaily)->Unit(benchmark::kMillisecond);

// The reading alone: every flow point of the same report.
void BM_FlowPointReadingTenYearsDaily(benchmark::State& state)
{
    const qv::MetricsBag metrics = tenYearsOfFlowPoints();
    const QJsonArray points = metrics.raw()["taxonomy_142"]["data"]["neon_flow_points"].toArray();
    for (auto _ : state) {
        // A new list each round, so its allocation and release are timed too; the reserve avoids
        // regrowth.
        QList<qv::FlowPoint> read;
        read.reserve(points.size());
        for (const QJsonValue& point : points)
            read.append(qv::FlowPoint(point.toObject()));
        benchmark::DoNotOptimize(read.size());
    }
}
BENCHMARK(BM_FlowPointReadingTenYearsDaily)->Unit(benchmark::kMillisecond);

} // namespace
