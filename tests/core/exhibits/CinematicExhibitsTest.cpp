/*
 * Runs the complete build from a results JSON to the finished set of ten scenes, first on the
 * built-in sample and then on input with sections removed, malformed or absent. The parsed sample
 * is shared by the tests through m_sample, which initTestCase fills before any of them runs.
 * Scenes are addressed by position, and the same position indexes the scene ids, the visual
 * variant and the table of reasons, so a change of scene order touches all of these. The last
 * tests call the timespan and claim wording functions directly.
 */
#include "JsonFixtures.h"
#include "SeriesFixtures.h"
#include "TestRegistry.h"

#include "core/exhibits/CinematicExhibits.h"
#include "core/report/ReportPayload.h"

#include <thread>

#include <QJsonObject>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// The position is that of the scene in ExhibitSceneID::allCases(). An empty entry tells the tests
// to check that a reason is given without comparing its text.
const QString kReasons[10] = {
    QStringLiteral("This report does not carry the per-signal history the fingerprint is drawn from."),
    QStringLiteral("No signal in this history showed a sustained shift large enough to mark a turn."),
    QStringLiteral("No measured behaviour was unevenly split enough between the two of you to lead a scene."),
    QStringLiteral("Pattern memory did not find a sequence that repeated often enough to call it a loop."),
    QString(), // the phase model's own sentence
    QStringLiteral("This report does not carry per-label taxonomy counts."),
    QStringLiteral("The reciprocity analyzers did not run on this report."),
    QStringLiteral("No conflict-relevant signals were measured across this history."),
    QStringLiteral("This report does not carry enough compared episodes to separate settled from repeated."),
    QStringLiteral("This report does not carry the lifetime signal history this synthesis is drawn from."),
};

// The results with the member at `path` (dot-separated object keys) removed.
JSONValue without(const JSONValue& results, const QString& path)
{
    // For "metrics.taxonomy_142" the first step opens metrics and the second removes taxonomy_142
    // from it; a path with one key is removed at the top level straight away.
    const QStringList keys = path.split(u'.');
    // The lambda calls itself, so it needs a named std::function to refer to.
    std::function<QJsonObject(QJsonObject, qsizetype)> strip = [&](QJsonObject object, qsizetype depth) {
        if (depth == keys.size() - 1) {
            object.remove(keys[depth]);
        } else {
            QJsonObject inner = object.value(keys[depth]).toObject();
            // Qt's JSON objects are values, so `inner` is a copy. Without putting the stripped
            // copy back, the removal would be lost.
            object.insert(keys[depth], strip(inner, depth + 1));
        }
        return object;
    };
    return JSONValue(QJsonValue(strip(results.anyValue().toObject(), 0)));
}

FindingCandidate lead(FindingSource source, double confidence, std::optional<QString> direction, QString label)
{
    FindingCandidate candidate;
    candidate.displayLabel = std::move(label);
    candidate.source = source;
    candidate.confidence = confidence;
    candidate.payload.direction = std::move(direction);
    return candidate;
}

} // namespace

// The whole build, on the built-in sample report and on reports that lack a section.
class CinematicExhibitsTest : public QObject
{
    Q_OBJECT

    JSONValue m_sample;

private Q_SLOTS:
    // Qt Test calls this once before the test functions and does not run them if it fails, so they
    // can use m_sample without checking that the sample loaded.
    void initTestCase()
    {
        QString error;
        const auto bytes = ReportPayload::readSample(&error);
        QVERIFY2(bytes, qPrintable(error));
        const auto job = ReportPayload::parse(*bytes, &error);
        QVERIFY2(job, qPrintable(error));
        m_sample = job->results;
    }

    void sampleBuildsAllTenExhibits()
    {
        const CinematicExhibits set = CinematicExhibits::build(m_sample);
        QCOMPARE(set.scenes.size(), size_t(10));
        for (size_t i = 0; i < 10; ++i) {
            const ExhibitScene& scene = set.scenes[i];
            QCOMPARE(scene.id, ExhibitSceneID::allCases()[i]);
            // The reason is an optional, so the message uses a default for it; a scene that fails
            // this check may have no reason to print.
            QVERIFY2(scene.available(),
                qPrintable(scene.id.rawValue() + QStringLiteral(": ") + scene.unavailableReason.value_or(QString())));
            QVERIFY(!scene.unavailableReason);
            // The alternatives of the visual variant are in the same order as the scenes, so the
            // scene at position 3 must hold alternative 3. This catches a visual built for the
            // wrong scene.
            QCOMPARE(int(scene.visual->index()), int(i));
        }
        QCOMPARE(set.names.you, QStringLiteral("Sam"));
        QCOMPARE(set.provenance.timespanLabel, std::optional(QStringLiteral("4 months")));
        QVERIFY(set.provenance.messageCount);
        QVERIFY(set.provenance.trackedSignalCount > 0);
        QVERIFY(set.windowCount > 0);
        // The sample's taxonomy must come from the label progression data.
        QVERIFY(set.taxonomySource == TaxonomyProvenance::Source::labelProgression);
        // Scenes with findings carry a confidence and a claim.
        for (const ExhibitSceneID id : {ExhibitSceneID::theTurn, ExhibitSceneID::theAsymmetry, ExhibitSceneID::theLoop,
                 ExhibitSceneID::reciprocity, ExhibitSceneID::conflictEngine, ExhibitSceneID::whatWorked}) {
            const ExhibitScene& scene = set.scenes[id.value()];
            QVERIFY2(scene.confidence && scene.measuredClaim, qPrintable(id.rawValue()));
        }
        QVERIFY(!set.scenes[ExhibitSceneID::theTurn].comparisons.empty());
        QVERIFY(!set.scenes[ExhibitSceneID::conflictEngine].comparisons.empty());
    }

    // Two builds from the same input must agree, which would catch results that depend on leftover
    // state or an unstable order.
    void sameReportSameExhibits()
    {
        const CinematicExhibits a = CinematicExhibits::build(m_sample);
        const CinematicExhibits b = CinematicExhibits::build(m_sample);
        for (size_t i = 0; i < a.scenes.size(); ++i) {
            QCOMPARE(a.scenes[i].measuredClaim, b.scenes[i].measuredClaim);
            QCOMPARE(a.scenes[i].confidence, b.scenes[i].confidence);
            QCOMPARE(a.scenes[i].comparisons.size(), b.scenes[i].comparisons.size());
        }
    }

    void buildsOnWorkerThreads()
    {
        // The reveal builds on a background task while the views read the shared tables.
        const CinematicExhibits here = CinematicExhibits::build(m_sample);
        // The vector gets its full size before the threads start. Each worker then assigns to its
        // own element, and no element moves while they run.
        std::vector<CinematicExhibits> built(3);
        std::vector<std::thread> workers;
        for (size_t i = 0; i < built.size(); ++i)
            workers.emplace_back([&, i] { built[i] = CinematicExhibits::build(m_sample); });
        // All workers are joined before the comparisons, so a failing check cannot leave the
        // function with a thread still running, which would end the program.
        for (std::thread& worker : workers)
            worker.join();
        for (const CinematicExhibits& set : built) {
            QCOMPARE(set.scenes.size(), here.scenes.size());
            for (size_t i = 0; i < set.scenes.size(); ++i)
                QCOMPARE(set.scenes[i].measuredClaim, here.scenes[i].measuredClaim);
        }
    }

    // The numbers are positions of scenes that must become unavailable. Removing all metrics takes
    // away the six scenes that need the taxonomy and also 2 and 6, which use other metrics. Scenes
    // 3 and 8 survive that, since they depend on pattern memory and on the episodes.
    void strippedSectionGivesReason_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QList<int>>("missing");
        QTest::newRow("no behaviour taxonomy")
            << QStringLiteral("metrics.taxonomy_142") << QList<int> {0, 1, 4, 5, 7, 9};
        QTest::newRow("no analyzer metrics") << QStringLiteral("metrics") << QList<int> {0, 1, 2, 4, 5, 6, 7, 9};
        QTest::newRow("no pattern memory") << QStringLiteral("patternMemory") << QList<int> {3};
        QTest::newRow("no episodes") << QStringLiteral("episodePatterns") << QList<int> {8};
    }

    void strippedSectionGivesReason()
    {
        QFETCH(QString, path);
        QFETCH(QList<int>, missing);
        const CinematicExhibits set = CinematicExhibits::build(without(m_sample, path));
        QCOMPARE(set.scenes.size(), size_t(10));
        for (int i = 0; i < 10; ++i) {
            const ExhibitScene& scene = set.scenes[size_t(i)];
            // The remaining scenes are checked as well: losing one section must not take down a
            // scene that does not need it.
            if (!missing.contains(i)) {
                QVERIFY2(scene.available(), qPrintable(scene.id.rawValue()));
                continue;
            }
            QVERIFY2(!scene.available(), qPrintable(scene.id.rawValue()));
            QVERIFY(scene.unavailableReason && !scene.unavailableReason->isEmpty());
            if (!kReasons[i].isEmpty())
                QCOMPARE(*scene.unavailableReason, kReasons[i]);
        }
    }

    void notAnObjectGivesTheEmptySet_data()
    {
        QTest::addColumn<JSONValue>("results");
        QTest::newRow("array") << json("[1, 2]");
        QTest::newRow("string") << json("\"results\"");
        QTest::newRow("null") << json("null");
    }

    // Results that are not an object give no scenes at all, which differs from an empty object,
    // where ten scenes come back with a reason each.
    void notAnObjectGivesTheEmptySet()
    {
        QFETCH(JSONValue, results);
        const CinematicExhibits set = CinematicExhibits::build(results);
        QVERIFY(set.scenes.empty());
        QCOMPARE(set.names, ParticipantNames());
        QCOMPARE(set.windowCount, 0);
        QVERIFY(set.taxonomySource == TaxonomyProvenance::Source::none);
    }

    void emptyObjectGivesTenReasons()
    {
        // An object without content still counts as a report, so the full list of scenes is
        // returned in its usual order, each unavailable and without claim, confidence or rows.
        const CinematicExhibits set = CinematicExhibits::build(json("{}"));
        QCOMPARE(set.scenes.size(), size_t(10));
        for (size_t i = 0; i < 10; ++i) {
            const ExhibitScene& scene = set.scenes[i];
            QCOMPARE(scene.id, ExhibitSceneID::allCases()[i]);
            QVERIFY(!scene.available());
            QVERIFY(scene.unavailableReason && !scene.unavailableReason->isEmpty());
            if (!kReasons[i].isEmpty())
                QCOMPARE(*scene.unavailableReason, kReasons[i]);
            QVERIFY(!scene.confidence);
            QVERIFY(!scene.measuredClaim);
            QVERIFY(scene.comparisons.empty());
        }
        QVERIFY(!set.provenance.timespanLabel);
        QCOMPARE(set.provenance.trackedSignalCount, 0);
        QCOMPARE(set.windowCount, 0);
    }

    void malformedSectionsAreSkipped()
    {
        // A pattern memory that is a list is no pattern memory; a number among the episodes is passed over.
        const CinematicExhibits set = CinematicExhibits::build(json(R"({
            "patternMemory": [{"dominant_loops": [{"loop_type": "escalation_repeat", "count": 4}]}],
            "episodePatterns": [7,
                {"resolved_flag": true, "dominant_signals": ["repair_attempt"], "recurrence_strength": 0},
                {"resolved_flag": true, "dominant_signals": ["repair_attempt"]},
                {"resolved_flag": false, "dominant_signals": ["escalation"], "recurrence_strength": 0.5},
                {"resolved_flag": false, "dominant_signals": ["escalation"], "recurrence_strength": 0.6}]
        })"));
        // The loop entry would be usable inside an object; wrapped in a list, it is ignored and
        // the scene is unavailable, while the outcome scene is still built from the episodes.
        QVERIFY(!set.scenes[ExhibitSceneID::theLoop].available());
        const ExhibitScene& worked = set.scenes[ExhibitSceneID::whatWorked];
        QVERIFY(worked.available());
        // std::get throws when the variant holds another type or the optional is misread, so
        // availability is checked first.
        const auto& outcome = std::get<OutcomeVisual>(*worked.visual);
        // The number 7 is skipped and the four objects are counted by their flag, two each. The
        // second one has no recurrence strength and still counts.
        QCOMPARE(outcome.resolvedCount, std::optional(2));
        QCOMPARE(outcome.repeatedCount, std::optional(2));
        QCOMPARE(worked.measuredClaim,
            std::optional(QStringLiteral(
                "Signal read: Resolved vs repeated episodes. Lower confidence than a counted measure.")));
    }

    // The span is first rounded to whole days, so one millisecond decides between "under a day"
    // and "1 days", which keeps its plural. Days are used up to 59 and months from 60. At 731 days
    // the extra day is too little for a month and the label is plain years; at 750 the twenty days
    // over two years round up to one month.
    void timespan_data()
    {
        QTest::addColumn<double>("spanMs");
        QTest::addColumn<QString>("label");
        const double day = 86'400'000;
        QTest::newRow("nothing") << 0.0 << "under a day";
        QTest::newRow("just under half a day") << 43'199'999.0 << "under a day";
        QTest::newRow("half a day rounds up") << 43'200'000.0 << "1 days";
        QTest::newRow("59 days") << 59 * day << "59 days";
        QTest::newRow("60 days") << 60 * day << "2 months";
        QTest::newRow("700 days") << 700 * day << "23 months";
        QTest::newRow("731 days") << 731 * day << "2 years";
        QTest::newRow("750 days") << 750 * day << "2 yr 1 mo";
    }

    void timespan()
    {
        QFETCH(double, spanMs);
        QFETCH(QString, label);
        // A realistic start time checks that the result depends on the difference alone. Doubles
        // hold whole milliseconds of this size exactly, so the half-day boundary is not blurred.
        const double start = 1'700'000'000'000;
        QCOMPARE(CinematicExhibits::timespanLabel(start, start + spanMs), std::optional(label));
    }

    // No label is given when an end of the range is missing or when it runs backwards. In the last
    // case both ends are finite, but their difference exceeds the range of a double and becomes
    // infinite.
    void timespanWithoutWords()
    {
        QVERIFY(!CinematicExhibits::timespanLabel(std::nullopt, 5.0));
        QVERIFY(!CinematicExhibits::timespanLabel(10.0, 5.0));
        QVERIFY(!CinematicExhibits::timespanLabel(-1e308, 1e308));
    }

    void timespanFallsBackToWindows()
    {
        // There are no message dates in this report, so the span is taken from the first and last
        // window, 1 to 11 January, which is 10 days across three windows.
        const CinematicExhibits set = CinematicExhibits::build(json(R"({"metrics": {"taxonomy_142": {"data": {
            "label_progression_v1": {"x": ["2024-01-01", "2024-01-05", "2024-01-11"],
                "labels": [{"label": "act.apologize", "support": {"total": 3}}],
                "series": {"act.apologize": [0.1, 0.2, 0.3]}}}}}})"));
        QCOMPARE(set.provenance.timespanLabel, std::optional(QStringLiteral("10 days")));
        QCOMPARE(set.windowCount, 3);
    }

    // A finding is worded as measured when its source is deterministic and its confidence is at
    // least 0.6; 0.6 itself passes and 0.59 does not. A taxonomy finding is worded as a signal
    // read even at 0.9. Directions are matched exactly, so "Rose" is unknown and the sentence is
    // left with the label alone.
    void claim_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<double>("confidence");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("claim");
        const int counted = int(FindingSource::deterministic);
        const int taxonomy = int(FindingSource::taxonomy);
        QTest::newRow("counted and sure") << counted << 0.6 << "up"
                                          << "Measured across the full history: Apologies rose.";
        QTest::newRow("counted, less sure")
            << counted << 0.59 << "up"
            << "Signal read: Apologies rose across this history. Lower confidence than a counted measure.";
        QTest::newRow("flat") << counted << 0.9 << "flat"
                              << "Measured across the full history: Apologies held steady.";
        QTest::newRow("no direction") << counted << 0.9 << ""
                                      << "Measured across the full history: Apologies.";
        QTest::newRow("taxonomy, unknown direction")
            << taxonomy << 0.9 << "Rose"
            << "Signal read: Apologies. Lower confidence than a counted measure.";
        QTest::newRow("taxonomy fell")
            << taxonomy << 0.9 << "down"
            << "Signal read: Apologies fell across this history. Lower confidence than a counted measure.";
    }

    void claim()
    {
        QFETCH(int, source);
        QFETCH(double, confidence);
        QFETCH(QString, direction);
        QFETCH(QString, claim);
        const auto made = CinematicExhibits::measuredClaim(lead(FindingSource(source), confidence,
            direction.isEmpty() ? std::nullopt : std::optional(direction), QStringLiteral("Apologies")));
        QCOMPARE(made, std::optional(claim));
    }

    void noClaimWithoutLabel()
    {
        // The finding is deterministic and confident, so the missing label is what prevents the
        // claim.
        QVERIFY(!CinematicExhibits::measuredClaim(lead(FindingSource::deterministic, 0.9, std::nullopt, QString())));
    }
};

QV_TEST_CLASS(CinematicExhibitsTest)
#include "CinematicExhibitsTest.moc"
