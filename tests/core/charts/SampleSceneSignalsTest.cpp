/*
 * Runs the built-in sample report through the playback builder and holds the result against a
 * fixed table of titles, subtitles and ribbon totals. The report is read and parsed once before
 * the tests, kept in the fixture and only read afterwards, so no test depends on what another did.
 * The table and the report's scenes are matched by index, which is why their sizes are compared
 * before the walk begins. Two smaller tests check the horizontal positions of the points and that
 * builds on several threads at once give equal playbacks.
 */
#include "TestRegistry.h"

#include "core/charts/SceneSignalModel.h"
#include "core/report/ReportPayload.h"

#include <cmath>
#include <thread>
#include <vector>

#include <QTest>

using namespace qv;

namespace {

// What the sample report's 235 flow points give each ribbon, worked out apart from this code: the number of present
// values, their sum, and the first and last value (-1 for none).
struct RibbonSummary
{
    const char* id;
    // Points that hold a value. The contact's 234 of 235 goes with a first of -1: that line is
    // empty until its side has a first reading.
    qsizetype present;
    double sum;
    double first;
    double last;
};

// One row per scene, in the order of the report's scenes; a scene moved, added or dropped in the
// sample needs the same change here.
struct SceneExpectation
{
    const char* sceneKey;
    const char* title;
    const char* subtitle;
    SceneSignalPlayback::Profile profile;
    QList<RibbonSummary> ribbons;
};

using Profile = SceneSignalPlayback::Profile;

const QList<SceneExpectation>& expectations()
{
    // Built once, on the first call, and handed out by reference afterwards. The shares in
    // intimacy_window can be checked against each other: the two sides split 100 at each point, so
    // their sums 22698.04 and 801.96 add up to 235 × 100 = 23500.
    static const QList<SceneExpectation> scenes {
        {"hook", "Honeymoon phase vs rupture pressure", "The whole conversation: Sam sent 56% of 3,110 messages.",
            Profile::standard,
            {{"user-honeymoon-phase", 235, 9755.67, 61.25, 69.26}, {"contact-honeymoon-phase", 234, 8148.29, -1, 29.57},
                {"user-rupture-pressure", 235, 2059.49, 5, 5}, {"contact-rupture-pressure", 234, 2478.47, -1, 5}}},
        {"early_warmth", "Empathy statement progression", "March: Sam sent 52% of 944 messages.",
            Profile::taxonomyContrast,
            {{"you-empathy-statements", 235, 5077.51, 25.5, 34}, {"partner-empathy-statements", 234, 4011.44, -1, 17}}},
        {"ownership_gap", "DARVO and blame-shift pressure", "April: Sam sent 57% of 718 messages.",
            Profile::taxonomyContrast,
            {{"you-darvo-pressure", 235, 4505.64, 16, 12.86}, {"partner-darvo-pressure", 234, 5121.51, -1, 18.09}}},
        {"break_point", "Escalation statements",
            "The rupture: Sam sent 71% of 257 messages. Turning point window: 3 to "
            "5 May. The loop at full strength.",
            Profile::taxonomyContrast,
            {{"you-escalation-statements", 235, 1967.25, 0, 0},
                {"partner-escalation-statements", 234, 2493.33, -1, 0}}},
        {"pursuit_withdraw", "De-escalation statements", "May to early June: Sam sent 63% of 886 messages.",
            Profile::taxonomyContrast,
            {{"you-deescalation-statements", 235, 5385.88, 21.75, 34.01},
                {"partner-deescalation-statements", 234, 3848.81, -1, 20.53}}},
        {"pressure_balance", "Boundaries versus control pressure", "After the fight: Sam sent 61% of 726 messages.",
            Profile::taxonomyContrast,
            {{"you-consent-respect", 235, 2809.11, 13.5, 18}, {"partner-consent-respect", 234, 2203.39, -1, 9},
                {"you-control-pressure", 235, 3050.89, 10.75, 8.57},
                {"partner-control-pressure", 234, 3386.79, -1, 13.45}}},
        {"point_of_no_return", "Insults and verbal abuse pressure",
            "The reset: Sam sent 58% of 308 messages. Turning point window: 26 May. "
            "The reset held.",
            Profile::taxonomyContrast,
            {{"you-verbal-abuse-pressure", 235, 1289.92, 0, 0},
                {"partner-verbal-abuse-pressure", 234, 1633.55, -1, 0}}},
        {"verdict", "Gottman Ratio across the relationship", "June: Sam sent 50% of 562 messages.", Profile::standard,
            {{"you-repair-readiness", 235, 7572.55, 37.5, 42.57},
                {"partner-repair-readiness", 234, 6512.01, -1, 28.45}}},
        {"intimacy_window", "Who starts after the pause", "The whole conversation: Sam sent 56% of 3,110 messages.",
            Profile::taxonomyContrast,
            {{"you-initiation-load", 235, 22698.04, 100, 99.17}, {"partner-initiation-load", 235, 801.96, 0, 0.83}}},
        {"what_now", "Response Time across the relationship",
            "From here: Sam sent 50% of 562 messages. Cross-check against repair "
            "attempts.",
            Profile::standard,
            {{"you-response-gap-load", 233, 18278.87, -1, 78.44},
                {"partner-response-gap-load", 234, 10434.06, -1, 44.59}}},
    };
    return scenes;
}

// Folds a missing value into the table's -1. The two cannot be confused, because present values
// are checked to lie within 0 to 100.
double orNone(const std::optional<double>& value)
{
    return value.value_or(-1);
}

} // namespace

// The built-in sample report, read from the resources as the reveal reads it, through every scene.
class SampleSceneSignalsTest : public QObject
{
    Q_OBJECT

    std::optional<JobReport> m_job;

private Q_SLOTS:
    // Qt Test calls this before the test slots and runs none of them if it fails, which is why
    // they use m_job and its report without testing them again.
    void initTestCase()
    {
        QString error;
        const std::optional<QByteArray> bytes = ReportPayload::readSample(&error);
        QVERIFY2(bytes, qPrintable(error));
        // The bytes can be dereferenced here because QVERIFY2 returns from the function when its
        // condition is false.
        m_job = ReportPayload::parse(*bytes, &error);
        QVERIFY2(m_job && m_job->report, qPrintable(error));
    }

    // A failed check leaves the slot at once, so a mismatch in one scene hides those after it. The
    // scene and ribbon ids go into the messages to tell where the walk stopped.
    void everySceneGetsItsPlayback()
    {
        const QList<CinematicScene>& scenes = m_job->report->scenes;
        // One entry per scene in the same order. A scene with nothing to draw would be an empty
        // optional, which the loop rejects before it dereferences the entry.
        const QList<std::optional<SceneSignalPlayback>> playbacks = SceneSignalModel::playbacks(m_job->metrics, scenes);
        QCOMPARE(playbacks.size(), expectations().size());
        QCOMPARE(scenes.size(), expectations().size());

        for (qsizetype s = 0; s < scenes.size(); ++s) {
            const SceneExpectation& expected = expectations()[s];
            const QByteArray where = scenes[s].id.toUtf8();
            QVERIFY2(playbacks[s], where.constData());
            const SceneSignalPlayback& playback = *playbacks[s];
            QCOMPARE(playback.sceneKey, QString::fromUtf8(expected.sceneKey));
            QCOMPARE(playback.title, QString::fromUtf8(expected.title));
            QCOMPARE(playback.subtitle, QString::fromUtf8(expected.subtitle));
            QVERIFY2(playback.profile == expected.profile, where.constData());
            QCOMPARE(playback.note, SceneSignalModel::configs()[playback.sceneKey].note);
            QCOMPARE(playback.pointCount(), 235);
            // False means that each point has a time. The band checks further down rely on this
            // when they call value() on the first and last timestamp.
            QVERIFY(!playback.isOrdinal());

            QCOMPARE(playback.ribbons.size(), expected.ribbons.size());
            for (qsizetype r = 0; r < playback.ribbons.size(); ++r) {
                const SignalRibbon& ribbon = playback.ribbons[r];
                const RibbonSummary& summary = expected.ribbons[r];
                const QByteArray label = where + " " + ribbon.id.toUtf8();
                QCOMPARE(ribbon.id, QString::fromUtf8(summary.id));
                QCOMPARE(ribbon.values.size(), playback.pointCount());
                QCOMPARE(ribbon.finiteCount(), summary.present);
                double sum = 0;
                for (const std::optional<double>& value : ribbon.values) {
                    if (!value)
                        continue;
                    sum += *value;
                    QVERIFY2(*value >= 0 && *value <= 100, label.constData());
                    // Values are rounded to two decimals, so a hundred times the value is whole up
                    // to floating-point error: 61.25 gives 6125, while 61.254 would give 6125.4
                    // and fail.
                    QVERIFY2(std::abs(*value * 100 - std::round(*value * 100)) < 1e-6, label.constData());
                }
                // Half a hundredth is less than the smallest step of a rounded value, so the sum
                // notices one value that is 0.01 off, yet lets through the tiny error of adding up
                // to 235 doubles.
                QVERIFY2(
                    std::abs(sum - summary.sum) < 0.005, qPrintable(label + " sum " + QByteArray::number(sum, 'f', 4)));
                QCOMPARE(orNone(ribbon.values[0]), summary.first);
                QCOMPARE(orNone(ribbon.values[ribbon.values.size() - 1]), summary.last);
            }

            // Only the opening scene has bands: four months of dated points make one risk band over all.
            if (playback.sceneKey == u"hook") {
                QCOMPARE(playback.bands.size(), 1);
                QVERIFY(playback.bands[0].tone == SignalBand::Tone::risk);
                QCOMPARE(playback.bands[0].start, playback.timestamps.first().value());
                // The band stops at the last point instead of running on for the rest of its
                // period.
                QCOMPARE(playback.bands[0].end, playback.timestamps.last().value());
            } else {
                QVERIFY(playback.bands.isEmpty());
            }
        }
    }

    void positionsEndOnTheLastPoint()
    {
        const auto playbacks = SceneSignalModel::playbacks(m_job->metrics, m_job->report->scenes);
        // Positions follow time and end at the number of points minus one, so 235 points end at
        // 234. The sample's points are in time order, hence the first sits at 0 and no position
        // steps back.
        const QList<double> xs = playbacks.first()->xPositions();
        QCOMPARE(xs.size(), 235);
        QCOMPARE(xs.first(), 0.0);
        QCOMPARE(xs.last(), 234.0);
        QVERIFY(std::is_sorted(xs.cbegin(), xs.cend()));
    }

    void sameOnEveryThread()
    {
        // The build runs on a worker thread while the reveal prepares; its tables are made on first use.
        using Playbacks = QList<std::optional<SceneSignalPlayback>>;
        // Sized before the workers start: each writes only its own element, so no lock is needed
        // and the elements do not move.
        std::vector<Playbacks> built(4);
        std::vector<std::thread> workers;
        // The index is captured by value, because the loop goes on changing it while the worker
        // runs.
        for (size_t i = 0; i < built.size(); ++i)
            workers.emplace_back(
                [&, i] { built[i] = SceneSignalModel::playbacks(m_job->metrics, m_job->report->scenes); });
        // The lists may be read only after each worker has finished, and destroying a thread that
        // was not joined would end the program.
        for (std::thread& worker : workers)
            worker.join();
        const Playbacks here = SceneSignalModel::playbacks(m_job->metrics, m_job->report->scenes);
        for (const Playbacks& there : built)
            QVERIFY(there == here);
    }
};

QV_TEST_CLASS(SampleSceneSignalsTest)
#include "SampleSceneSignalsTest.moc"
