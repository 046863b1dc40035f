/*
 * Checks how scene metrics, given as JSON text, are accepted as a SceneMeasurement and then read
 * out as sentences, labels, counts and dates. Fixture text passes through json() and
 * SceneMeasurement::read(); measured() and balanced() unwrap the result so that a test can call
 * the accessor it is about at once. The larger tests are tables: a slot ending in _data fills the
 * rows, and Qt Test runs the slot of the same name once per row. The slots share no state, so none
 * depends on another having run.
 */
#include "StageFixtures.h"
#include "TestRegistry.h"

#include "core/stage/SceneMeasurement.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Unwraps read() for tests that count on acceptance. qFatal ends the whole test program, not just
// one row, so text that read() is expected to refuse has to go to read() directly, as acceptance()
// does.
SceneMeasurement measured(const QByteArray& metrics)
{
    const std::optional<SceneMeasurement> measurement = SceneMeasurement::read(json(metrics));
    if (!measurement)
        qFatal("not a measurement: %s", metrics.constData());
    return *measurement;
}

// A measurement whose balance holds `balance` (the inside of the object).
SceneMeasurement balanced(const QByteArray& balance, const QByteArray& provenance = "{}")
{
    // The v2 version gets the text accepted even when `provenance` is "{}" and names no source.
    // `balance` must not be empty, because read() refuses an empty balance without a peak.
    // `provenance` brings its own braces, while those around `balance` are added here.
    return measured(
        R"({"schemaVersion": "scene_metrics.v2", "provenance": )" + provenance + R"(, "balance": {)" + balance + "}}");
}

} // namespace

class SceneMeasurementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Acceptance takes two things: an origin, which is a v2 version or a source that is not blank,
    // and content, which is a balance object with something in it or a peak object. The refused
    // objects below each lack one of the two.
    void acceptance_data()
    {
        // Cells of this column are wrapped in QByteArray by hand, because Qt Test stores a bare
        // string literal as a QString and a cell must have the type of its column.
        QTest::addColumn<QByteArray>("metrics");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("a list") << QByteArray(R"([{"balance": {"userCount": 1}}])") << false;
        // The balance alone would do as content, but v1 does not count as an origin and no source
        // makes up for it.
        QTest::newRow("no version, no source")
            << QByteArray(R"({"schemaVersion": "scene_metrics.v1", "balance": {"userCount": 1}})") << false;
        QTest::newRow("v2 with a balance")
            << QByteArray(R"({"schemaVersion": "x.v2", "balance": {"userCount": 1}})") << true;
        QTest::newRow("source with a balance")
            << QByteArray(R"({"provenance": {"source": "taxonomy"}, "balance": {"userCount": 1}})") << true;
        // A source need not be text: the number 3 is enough to name an origin.
        QTest::newRow("source given as a number")
            << QByteArray(R"({"provenance": {"source": 3}, "balance": {"userCount": 1}})") << true;
        QTest::newRow("blank source") << QByteArray(R"({"provenance": {"source": " "}, "balance": {"a": 1}})") << false;
        QTest::newRow("v2, empty balance and no peak")
            << QByteArray(R"({"schemaVersion": "x.v2", "balance": {}})") << false;
        // Both parts hold something, yet neither is an object, so the v2 version has no content to
        // go with.
        QTest::newRow("v2, balance not an object")
            << QByteArray(R"({"schemaVersion": "x.v2", "balance": [1, 2], "peak": "busy"})") << false;
        QTest::newRow("v2 with only a peak")
            << QByteArray(R"({"schemaVersion": "x.v2", "peak": {"totalCount": 4}})") << true;
        // The version key and the count inside the peak are both read in snake_case as well as in
        // camelCase.
        QTest::newRow("snake_case parts")
            << QByteArray(R"({"schema_version": "x.v2", "peak": {"total_count": 4}})") << true;
    }

    void acceptance()
    {
        QFETCH(QByteArray, metrics);
        QFETCH(bool, accepted);
        QCOMPARE(SceneMeasurement::read(json(metrics)).has_value(), accepted);
    }

    void missingMetricsAreNoMeasurement()
    {
        // Metrics that are absent altogether are a different input from the JSON null in the
        // acceptance table; both give no measurement.
        QVERIFY(!SceneMeasurement::read(std::nullopt));
        // A peak alone has no sentence.
        QVERIFY(!measured(R"({"schemaVersion": "x.v2", "peak": {"totalCount": 4}})").measuredLine());
    }

    // The larger share of the two counts picks the sentence. From a rounded 65% on, that side
    // "carried", and a big enough shift adds a second sentence. Below that, a big enough shift
    // gets a sentence of its own, and otherwise there is none.
    void measuredLine_data()
    {
        QTest::addColumn<QByteArray>("balance");
        QTest::addColumn<QByteArray>("provenance");
        QTest::addColumn<QString>("line"); // empty: no sentence
        // 70 of 70 + 30 messages is 70%. Nothing marks the counts as exact, hence "roughly".
        QTest::newRow("you carried, not exact")
            << QByteArray(R"("userCount": 70, "contactCount": 30)") << QByteArray("{}")
            << "You carried roughly 70% of this stretch, and they answered.";
        // 80 of 100 is 80%, and "exact" drops the word "roughly". The shift of -12.4 loses its
        // sign and rounds to 12, since "off" covers both directions.
        QTest::newRow("they carried, exact, shifted")
            << QByteArray(R"("userCount": 20, "contactCount": 80, "shiftPct": -12.4)")
            << QByteArray(R"({"exact": true})")
            << "They carried 80% of this stretch, and you answered. That is 12 points off this thread's own baseline.";
        // 55% is too even for "carried", so the shift of 6 speaks alone.
        QTest::newRow("shift above baseline")
            << QByteArray(R"("userCount": 55, "contactCount": 45, "shiftPct": 6)") << QByteArray("{}")
            << "You are 6 points above your baseline here. The effort moved.";
        // The sign now picks the wording, "below" and "They took it up", and 4.5 rounds away from
        // zero to 5.
        QTest::newRow("shift below baseline")
            << QByteArray(R"("userCount": 45, "contactCount": 55, "shiftPct": -4.5)") << QByteArray("{}")
            << "You are 5 points below your baseline here. They took it up.";
        // 3.9 is too small a shift to mention while 4.5 above is enough, so the limit lies between
        // them.
        QTest::newRow("small shift, no sentence")
            << QByteArray(R"("userCount": 55, "contactCount": 45, "shiftPct": -3.9)") << QByteArray("{}") << "";
        // 645 of 1000 is 64.5%, which reaches the limit only once rounded to 65. Here "exact"
        // comes from the balance, not the provenance.
        QTest::newRow("64.5 rounds up to carried")
            << QByteArray(R"("userCount": 645, "contactCount": 355, "exact": true)") << QByteArray("{}")
            << "You carried 65% of this stretch, and they answered.";
        // 644 of 1000 is 64.4% and rounds to 64, just short of the limit. There is no shift to
        // fall back on either.
        QTest::newRow("64.4 does not carry")
            << QByteArray(R"("userCount": 644, "contactCount": 356)") << QByteArray("{}") << "";
        QTest::newRow("equal counts lead with you")
            << QByteArray(R"("userCount": 10, "contactCount": 10, "shiftPct": 8)") << QByteArray("{}")
            << "You are 8 points above your baseline here. The effort moved.";
        // 5000 of 5000 is 100%, and 1234.5 rounds up to 1235, written without the separator a
        // locale would put after the 1.
        QTest::newRow("no digit grouping")
            << QByteArray(R"("userCount": 0, "contactCount": 5000, "shiftPct": 1234.5)") << QByteArray("{}")
            << "They carried roughly 100% of this stretch, and you answered. That is "
               "1235 points off this thread's own baseline.";
        QTest::newRow("counts as text") << QByteArray(R"("userCount": "9", "contactCount": "1")") << QByteArray("{}")
                                        << "You carried roughly 90% of this stretch, and they answered.";
        // The shift of 20 would be big enough, but without both counts there is no share, and
        // without a share no sentence at all.
        QTest::newRow("a count missing") << QByteArray(R"("userCount": 9, "shiftPct": 20)") << QByteArray("{}") << "";
        // Counts of 0 and 0 add up to nothing to divide by, so again the shift cannot stand alone.
        QTest::newRow("no messages") << QByteArray(R"("userCount": 0, "contactCount": 0, "shiftPct": 20)")
                                     << QByteArray("{}") << "";
        // Text is read as a number, as in the row "counts as text", but an infinite count is not
        // usable.
        QTest::newRow("endless count") << QByteArray(R"("userCount": "inf", "contactCount": 1)") << QByteArray("{}")
                                       << "";
        // 1e300 is finite but far too large to write as a whole number. Only the part about the
        // shift is dropped; 9 of 10 still gives 90%.
        QTest::newRow("endless shift is left out")
            << QByteArray(R"("userCount": 9, "contactCount": 1, "shiftPct": "1e300")") << QByteArray("{}")
            << "You carried roughly 90% of this stretch, and they answered.";
    }

    void measuredLine()
    {
        QFETCH(QByteArray, balance);
        QFETCH(QByteArray, provenance);
        QFETCH(QString, line);
        // A missing sentence becomes a null QString, which compares equal to the empty text in the
        // rows.
        QCOMPARE(balanced(balance, provenance).measuredLine().value_or(QString()), line);
    }

    // The provenance is asked first and the balance only when the provenance gives no usable
    // answer. With neither, the measurement is not exact.
    void exactness_data()
    {
        QTest::addColumn<QByteArray>("provenance");
        QTest::addColumn<QByteArray>("balance");
        QTest::addColumn<bool>("exact");
        QTest::newRow("neither says") << QByteArray("{}") << QByteArray(R"("userCount": 1)") << false;
        QTest::newRow("provenance wins") << QByteArray(R"({"exact": false})")
                                         << QByteArray(R"("userCount": 1, "exact": true)") << false;
        QTest::newRow("number 1 is true") << QByteArray(R"({"exact": 1})") << QByteArray(R"("userCount": 1)") << true;
        // Had the text "true" been read as a boolean, the result would be true. It is passed over
        // instead, and the false in the balance counts.
        QTest::newRow("text has no reading, balance decides")
            << QByteArray(R"({"exact": "true"})") << QByteArray(R"("userCount": 1, "exact": false)") << false;
        QTest::newRow("balance alone") << QByteArray("{}") << QByteArray(R"("userCount": 1, "exact": true)") << true;
    }

    void exactness()
    {
        QFETCH(QByteArray, provenance);
        QFETCH(QByteArray, balance);
        QFETCH(bool, exact);
        const SceneMeasurement measurement = balanced(balance, provenance);
        QCOMPARE(measurement.exact(), exact);
        // The trailing space lets the word stand directly in front of a number; an exact
        // measurement gets no word and no space.
        QCOMPARE(measurement.approx(), exact ? QString() : QStringLiteral("about "));
    }

    void userShareFallsBackToCounts()
    {
        // 3 of 3 + 1 messages is 75%. The next check adds a stated share of 40, which wins over
        // the counted 75.
        QCOMPARE(balanced(R"("userCount": 3, "contactCount": 1)").userSharePct(), 75.0);
        QCOMPARE(balanced(R"("userCount": 3, "contactCount": 1, "userSharePct": 40)").userSharePct(), 40.0);
        // No share comes from a total of 0, nor from a single count, where the missing one is not
        // taken as 0.
        QVERIFY(!balanced(R"("userCount": 0, "contactCount": 0)").userSharePct());
        QVERIFY(!balanced(R"("userCount": 3)").userSharePct());
    }

    void headToHead_data()
    {
        QTest::addColumn<QByteArray>("pair");
        QTest::addColumn<QStringList>("shown"); // label, you, them; empty when missing
        QTest::newRow("server displays") << QByteArray(
            R"({"label": "Reply time", "userDisplay": "4 min", "contactDisplay": "2 h", "userValue": 4, "contactValue": 120})")
                                         << QStringList {"Reply time", "4 min", "2 h"};
        // Two "n/a" leave nothing to compare, even though usable values 1 and 2 are there.
        QTest::newRow("both n/a") << QByteArray(
            R"({"label": "L", "userDisplay": "n/a", "contactDisplay": "n/a", "userValue": 1, "contactValue": 2})")
                                  << QStringList {};
        QTest::newRow("one n/a stays") << QByteArray(
            R"({"label": "L", "userDisplay": "n/a", "contactDisplay": "3", "userValue": 0, "contactValue": 3})")
                                       << QStringList {"L", "n/a", "3"};
        // With this unit and both values below 1 in size, the texts are made from the values: 0.42
        // becomes 42%, whatever the display says.
        QTest::newRow("fractions as percentages") << QByteArray(
            R"({"label": "L", "userDisplay": "0.42", "contactDisplay": "0.3", "unit": "count_or_score", "userValue": 0.42, "contactValue": 0.3})")
                                                  << QStringList {"L", "42%", "30%"};
        // 12.5 becomes 13 and -37.5 becomes -38. 0.125 and 0.375 have exact binary forms, so these
        // are true halves. The displays "a" and "b" would show up if the values were not used.
        QTest::newRow("halves away from zero") << QByteArray(
            R"({"label": "L", "userDisplay": "a", "contactDisplay": "b", "unit": "count_or_score", "userValue": 0.125, "contactValue": -0.375})")
                                               << QStringList {"L", "13%", "-38%"};
        // One value of 1.5 is enough to keep both displays; 0.42 is not turned into 42% on its
        // own.
        QTest::newRow("a score of 1 or more keeps the displays") << QByteArray(
            R"({"label": "L", "userDisplay": "0.42", "contactDisplay": "1.5", "unit": "count_or_score", "userValue": 0.42, "contactValue": 1.5})")
                                                                 << QStringList {"L", "0.42", "1.5"};
        QTest::newRow("both values 0") << QByteArray(
            R"({"label": "L", "userDisplay": "0", "contactDisplay": "0", "userValue": 0, "contactValue": 0})")
                                       << QStringList {};
        QTest::newRow("both values missing")
            << QByteArray(R"({"label": "L", "userDisplay": "1", "contactDisplay": "2"})") << QStringList {};
        QTest::newRow("a display missing")
            << QByteArray(R"({"label": "L", "userDisplay": "1", "userValue": 1, "contactValue": 2})") << QStringList {};
    }

    void headToHead()
    {
        QFETCH(QByteArray, pair);
        QFETCH(QStringList, shown);
        // The peak is there only to get the metrics accepted, since they have no balance.
        const auto read
            = measured(R"({"schemaVersion": "x.v2", "peak": {"totalCount": 1}, "headToHead": )" + pair + "}")
                  .headToHead();
        QCOMPARE(read.has_value(), !shown.isEmpty());
        // Rows with an empty list expect no pair, so there is nothing to dereference. The extra
        // parentheses keep the commas inside the braces from splitting the macro's arguments.
        if (read)
            QCOMPARE((QStringList {read->label, read->you, read->them}), shown);
    }

    void seriesKeepsCountedWindows()
    {
        // A window counts when a side has messages or when it states a total, even a total of 0.
        // So the second entry, all zeros without a total, is dropped and the third is kept. "junk"
        // is no object and is skipped.
        const SceneMeasurement measurement = measured(R"({"schemaVersion": "x.v2", "peak": {"totalCount": 1},
            "series": [{"label": "Mar 3", "user": 4, "contact": "2"}, {"user": 0, "contact": 0},
                       {"label": "Mar 17", "user": 0, "contact": 0, "total": 0}, {"contact": 3}, "junk"]})");
        // Order is kept, the text "2" is read as 2, a side left out becomes 0, and a missing label
        // stays missing.
        const QList<SceneMeasurement::SeriesEntry> expected {
            {QStringLiteral("Mar 3"), 4, 2},
            {QStringLiteral("Mar 17"), 0, 0},
            {std::nullopt, 0, 3},
        };
        QCOMPARE(measurement.series(), expected);
    }

    void sourceLabel_data()
    {
        QTest::addColumn<QByteArray>("provenance");
        QTest::addColumn<QString>("label");
        // The source is matched without regard to case, as the TAXONOMY row shows too.
        QTest::newRow("canonical, exact")
            << QByteArray(R"({"source": "Canonical_Timeline", "exact": true})") << "Exact canonical timeline";
        // This row is not exact either, so the split mismatch takes precedence over "limited
        // fidelity" in the next row.
        QTest::newRow("canonical, split mismatch")
            << QByteArray(R"({"source": "canonical_timeline", "participantSplitMismatchCount": 2})")
            << "Canonical timeline \u00B7 limited participant split";
        QTest::newRow("canonical, sampled")
            << QByteArray(R"({"source": "canonical_timeline"})") << "Canonical timeline \u00B7 limited fidelity";
        QTest::newRow("progression, exact")
            << QByteArray(R"({"source": "label_progression_v1", "exact": 1})") << "Full-history label progression";
        QTest::newRow("progression, sampled")
            << QByteArray(R"({"source": "label_progression_v1"})") << "Sampled label progression";
        QTest::newRow("family, exact") << QByteArray(R"({"source": "family_timeline", "exact": true})")
                                       << "Persisted family timeline";
        QTest::newRow("family, sampled") << QByteArray(R"({"source": "family_timeline"})") << "Sampled family timeline";
        QTest::newRow("deterministic") << QByteArray(R"({"source": "deterministic"})") << "Counted measure";
        QTest::newRow("pattern memory") << QByteArray(R"({"source": "pattern-memory"})") << "Sequence memory";
        QTest::newRow("taxonomy") << QByteArray(R"({"source": "TAXONOMY"})") << "Taxonomy signal read";
        // A source that is not recognised gets the same label as no source at all.
        QTest::newRow("unknown") << QByteArray(R"({"source": "elsewhere"})") << "Persisted report measurement";
        QTest::newRow("none") << QByteArray("{}") << "Persisted report measurement";
    }

    void sourceLabel()
    {
        QFETCH(QByteArray, provenance);
        QFETCH(QString, label);
        QCOMPARE(balanced(R"("userCount": 1)", provenance).sourceLabel(), label);
    }

    void countedMessagesAndWindow()
    {
        // The parts mix spellings and types on purpose: "25" is a count given as text under a
        // snake_case key, and 1 stands for true.
        const SceneMeasurement measurement = measured(R"({"schemaVersion": "x.v2",
            "provenance": {"countedMessageCount": 0}, "balance": {"totalCount": 944},
            "window": {"label": "March", "role": "early", "roleLabel": "Early warmth", "startTsMs": 1709596800000},
            "peak": {"totalCount": 43, "label": "2025-03-23"}, "low": {"total_count": "25"},
            "critical": {"label": "The fight", "insideWindow": 1}})");
        // A counted number of 0 is passed over in favour of the balance's total, 944. The last two
        // checks show that 12 wins over a total of 10, and that a total of 0 gives no count.
        QCOMPARE(measurement.countedMessages(), 944.0);
        QCOMPARE(measurement.roleLabel(), QStringLiteral("Early warmth"));
        QCOMPARE(measurement.windowLabel(), QStringLiteral("March"));
        QCOMPARE(measurement.windowRole(), QStringLiteral("early"));
        QCOMPARE(measurement.start(), QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC));
        // QDateTime compares points in time, so the check above would also pass in another time
        // zone. This one makes sure the value is held in UTC.
        QCOMPARE(measurement.start()->offsetFromUtc(), 0);
        QVERIFY(!measurement.end());
        QCOMPARE(measurement.peakCount(), 43.0);
        QCOMPARE(measurement.peakLabel(), QStringLiteral("2025-03-23"));
        QCOMPARE(measurement.lowCount(), 25.0);
        QVERIFY(!measurement.lowLabel());
        const SceneMeasurement::Critical critical {QStringLiteral("The fight"), std::nullopt, true};
        QCOMPARE(measurement.critical(), critical);

        QCOMPARE(balanced(R"("totalCount": 10)", R"({"countedMessageCount": 12})").countedMessages(), 12.0);
        QVERIFY(!balanced(R"("totalCount": 0)").countedMessages());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it;
// without it the class has no meta-object through which Qt Test finds the slots.
QV_TEST_CLASS(SceneMeasurementTest)
#include "SceneMeasurementTest.moc"
