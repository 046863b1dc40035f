/*
 * Feeds small JSON fixtures to the recurrence and outcome sources of FindingEngine and checks the
 * candidates that come back, along with the wording for loop types and episode signals. Test slots
 * with a `_data` partner run once per row; the column names there must match the names fetched in
 * the body. Input is built afresh inside the tests, so they share no state and can run in any
 * order. Many expected figures are worked out from the flags and signals that `episodes` writes,
 * so changing that helper shifts the results of several tests.
 */
#include "FindingFixtures.h"
#include "JsonFixtures.h"
#include "TestRegistry.h"

#include "core/exhibits/FindingEngine.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// JSON that parses but is not an array gives an empty list here; text that does not parse has
// already stopped the run inside `json`.
QList<JSONValue> list(const char* text)
{
    return json(text).arrayValue().value_or(QList<JSONValue>());
}

// Episodes with the given flags; repeated ones carry a positive strength.
QList<JSONValue> episodes(int settled, int repeated)
{
    // Settled episodes come first, then the repeated ones. The signals are picked to differ:
    // affection_sync appears only in settled episodes, escalation only in repeated ones, and
    // repair_attempt in both, which gives the outcome tests known rates.
    QList<JSONValue> result;
    for (int i = 0; i < settled; ++i)
        result << json(R"({"resolved_flag": true, "dominant_signals": ["repair_attempt", "affection_sync"],
                           "state_confidence": 0.8})");
    for (int i = 0; i < repeated; ++i)
        result << json(R"({"resolved_flag": false, "recurrence_strength": 0.5,
                           "dominant_signals": ["escalation", "repair_attempt"], "state_confidence": 0.6})");
    return result;
}

} // namespace

// The recurrence and episode-outcome sources and the words for loops and episode signals.
class PatternFindingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recurrence_data()
    {
        QTest::addColumn<QString>("loop");
        QTest::addColumn<bool>("found");
        QTest::addColumn<double>("magnitude");
        QTest::addColumn<double>("relevance");
        QTest::addColumn<double>("confidence");
        // The count is compared as it stands, without rounding: 1.9 stays below two and yields no
        // candidate.
        QTest::newRow("count below two") << R"({"loop_type": "escalation_repeat", "count": 1.9})" << false << 0.0 << 0.0
                                         << 0.0;
        // A number written as text is still read. The magnitudes without a share fit a tenth of
        // the count: 3 gives 0.3 here, and 5 gives 0.5 in the rows below.
        QTest::newRow("count as text") << R"({"loop_type": "escalation_repeat", "count": "3", "avg_strength": 0.7})"
                                       << true << 0.3 << 0.5 << 0.7;
        // A share of zero gives the same figures as no share at all, while a negative share does
        // not fall back: it ends at 0 for both magnitude and relevance.
        QTest::newRow("share zero") << R"({"loop_type": "x", "count": 5, "share": 0})" << true << 0.5 << 0.5 << 0.5;
        QTest::newRow("no share") << R"({"recurrence_type": "x", "count": 5})" << true << 0.5 << 0.5 << 0.5;
        QTest::newRow("share given") << R"({"loop_type": "x", "count": 5, "share": 0.3})" << true << 0.3 << 0.3 << 0.5;
        QTest::newRow("negative share") << R"({"loop_type": "x", "count": 5, "share": -0.2})" << true << 0.0 << 0.0
                                        << 0.5;
        QTest::newRow("no type") << R"({"loop_type": null, "count": 5})" << false << 0.0 << 0.0 << 0.0;
    }

    void recurrence()
    {
        QFETCH(QString, loop);
        QFETCH(bool, found);
        QFETCH(double, magnitude);
        QFETCH(double, relevance);
        QFETCH(double, confidence);
        // The row's loop object is pasted into a fixed memory. The text "x" as resolution rate is
        // deliberate: it is not a number, so the rate must come out absent rather than zero.
        const JSONValue memory = json(qPrintable(
            QStringLiteral(R"({"recurrence_rate": 0.4, "loop_resolution_rate": "x", "dominant_loops": [%1]})")
                .arg(loop)));
        const auto candidates = FindingEngine::recurrence(memory, {});
        // A failed comparison leaves the test here, and the return below covers rows without a
        // candidate, so `front()` is not called on an empty result.
        QCOMPARE(candidates.size(), size_t(found ? 1 : 0));
        if (!found)
            return;
        const FindingCandidate& c = candidates.front();
        QCOMPARE(c.magnitude, magnitude);
        QCOMPARE(c.relevance, relevance);
        QCOMPARE(c.confidence, confidence);
        QCOMPARE(c.payload.recurrenceRate, std::optional(0.4));
        QVERIFY(!c.payload.resolutionRate);
        QCOMPARE(c.evidenceCoverage, 0.4);
        // Without avg_strength the confidence falls back to 0.5 but the recurrence strength to 0,
        // so the expected strength is derived from the confidence column: 0.7 stays 0.7, 0.5
        // becomes 0. A row with a real strength of 0.5 could not be told apart from the fallback
        // and would need its own column.
        QCOMPARE(c.recurrenceStrength, std::optional(confidence == 0.5 ? 0.0 : confidence));
    }

    void recurrenceMatchesEpisodesByType()
    {
        // The first and third episodes share the loop's type, the second does not. References come
        // as objects with an id or as plain text; the null id and the empty text must be dropped.
        const QList<JSONValue> all = list(R"([
            {"recurrence_type": "pursuit_withdraw_loop", "exemplar_refs": [{"id": "m1"}, "m2"]},
            {"recurrence_type": "escalation_repeat", "exemplar_refs": ["m9"]},
            {"recurrence_type": "pursuit_withdraw_loop", "exemplar_refs": [{"id": null}, "m1", ""]}])");
        const auto candidates = FindingEngine::recurrence(
            json(R"({"dominant_loops": [{"loop_type": "pursuit_withdraw_loop", "count": 2}]})"), all);
        QCOMPARE(candidates.size(), size_t(1));
        const FindingCandidate& c = candidates.front();
        QCOMPARE(c.id, QStringLiteral("recurrence:pursuit_withdraw_loop"));
        QCOMPARE(c.metricKey, QStringLiteral("loop:pursuit_withdraw_loop"));
        QCOMPARE(c.displayLabel, QStringLiteral("Reaching met with distance"));
        QCOMPARE(c.payload.episodes.size(), 2);
        QCOMPARE(c.evidenceCoverage, 1.0);
        // Duplicates are kept in episode order: m1 and m2 from the first match, m1 again from the
        // third episode. m9 belongs to the other type and stays out.
        QCOMPARE(c.evidenceRefs, (QStringList {"m1", "m2", "m1"}));
        QCOMPARE(FindingEngine::exemplarRefs(all, 2), (QStringList {"m1", "m2"}));
    }

    void noPatternMemoryNoLoops()
    {
        // Episodes alone are not enough: six of them without pattern memory give no candidate. An
        // object where the loop list belongs is treated as having no loops.
        QVERIFY(FindingEngine::recurrence(std::nullopt, episodes(3, 3)).empty());
        QVERIFY(FindingEngine::recurrence(json(R"({"dominant_loops": {}})"), {}).empty());
    }

    void describeLoopType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        // Case, outer spaces and runs of spaces do not matter when a known type is looked up, so
        // this text matches pursuit_withdraw_loop.
        QTest::newRow("capitals and spaces") << " Pursuit  WITHDRAW  loop "
                                             << "Reaching met with distance";
        QTest::newRow("unknown") << "late_replies"
                                 << "Late Replies";
        // For an unknown type each underscore becomes its own space, so the double gap survives in
        // the label.
        QTest::newRow("two underscores") << "late__replies"
                                         << "Late  Replies";
        QTest::newRow("empty") << ""
                               << "Repeating sequence";
    }

    void describeLoopType()
    {
        QFETCH(QString, type);
        QFETCH(QString, text);
        QCOMPARE(FindingEngine::describeLoopType(type), text);
    }

    void describeAbsentLoopType()
    {
        QCOMPARE(FindingEngine::describeLoopType(std::nullopt), QStringLiteral("Repeating sequence"));
    }

    void describeEpisodeSignal_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("known in capitals") << "REPAIR_ATTEMPT"
                                           << "Repair";
        // Without the lowering step the second word would keep its capitals and print as "Late
        // REPLY".
        QTest::newRow("unknown is lowered first") << "Late_REPLY"
                                                  << "Late Reply";
    }

    void describeEpisodeSignal()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QCOMPARE(FindingEngine::describeEpisodeSignal(key), text);
    }

    void outcomeNeedsEnoughEpisodes_data()
    {
        QTest::addColumn<int>("settled");
        QTest::addColumn<int>("repeated");
        QTest::addColumn<bool>("found");
        QTest::newRow("three episodes") << 2 << 1 << false;
        QTest::newRow("two and two") << 2 << 2 << true;
        // Five episodes are more than the four that suffice above, yet one settled episode is too
        // few to compare against.
        QTest::newRow("one settled") << 1 << 4 << false;
    }

    void outcomeNeedsEnoughEpisodes()
    {
        QFETCH(int, settled);
        QFETCH(int, repeated);
        QFETCH(bool, found);
        QCOMPARE(FindingEngine::outcome(episodes(settled, repeated)).size(), size_t(found ? 1 : 0));
    }

    void outcomeComparesSignals()
    {
        // Of the four episodes added below only the last one counts, as settled. That makes 3
        // settled and 2 repeated, hence the sample size of 5.
        QList<JSONValue> all = episodes(2, 2);
        // Neither a number flag nor a text flag counts; a repeated episode needs a positive strength.
        all << json(R"({"resolved_flag": 1, "dominant_signals": ["deflection"]})")
            << json(R"({"resolved_flag": "true"})")
            << json(R"({"resolved_flag": false, "recurrence_strength": 0, "dominant_signals": ["deflection"]})")
            << json(R"({"resolved_flag": true, "dominant_signals": []})");
        const auto found = FindingEngine::outcome(all);
        QCOMPARE(found.size(), size_t(1));
        const FindingCandidate& c = found.front();
        QCOMPARE(c.payload.resolvedCount, std::optional(3));
        QCOMPARE(c.payload.repeatedCount, std::optional(2));
        QCOMPARE(c.sampleSize, 5.0);
        // Escalation (none of the settled, all of the repeated) leads; the empty list counts in the divisor.
        const auto& comparisons = c.payload.comparisons;
        // The list is longer than the three signals the counted episodes carry, so signals with no
        // occurrences have entries as well.
        QCOMPARE(comparisons.size(), size_t(7));
        QCOMPARE(comparisons[0].signal, QStringLiteral("escalation"));
        // The delta is the settled rate minus the repeated rate, and the order follows its size
        // without the sign: escalation 0 - 1 = -1, affection_sync 2/3 - 0, then repair_attempt 2/3
        // - 1 = -1/3.
        QVERIFY(near(comparisons[0].delta(), -1));
        QCOMPARE(comparisons[1].signal, QStringLiteral("affection_sync"));
        QCOMPARE(comparisons[1].label, QStringLiteral("Affection"));
        QVERIFY(near(comparisons[1].resolvedRate, 2.0 / 3));
        QCOMPARE(comparisons[1].repeatedRate, 0.0);
        QCOMPARE(comparisons[2].signal, QStringLiteral("repair_attempt"));
        QVERIFY(near(c.magnitude, 1));
        // Two episodes at 0.8 and two at 0.6 average 0.7; the fifth counted episode gives no
        // confidence and must not pull the figure down.
        QVERIFY(near(c.confidence, 0.7));
        QCOMPARE(c.evidenceCoverage, 0.4);
    }

    void outcomeWithoutSettledSignalsHasNoMagnitude()
    {
        // There are enough episodes on both sides, so the finding stays, but the settled ones list
        // no signals. With nothing to compare, the magnitude is 0, and the confidence is 0.5
        // because no episode states one.
        const auto found = FindingEngine::outcome(list(R"([
            {"resolved_flag": true}, {"resolved_flag": true},
            {"resolved_flag": false, "recurrence_strength": 1, "dominant_signals": ["escalation"]},
            {"resolved_flag": false, "recurrence_strength": 1, "dominant_signals": ["escalation"]}])"));
        QCOMPARE(found.size(), size_t(1));
        QVERIFY(found.front().payload.comparisons.empty());
        QCOMPARE(found.front().magnitude, 0.0);
        QCOMPARE(found.front().confidence, 0.5);
    }
};

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included after
// it.
QV_TEST_CLASS(PatternFindingsTest)
#include "PatternFindingsTest.moc"
