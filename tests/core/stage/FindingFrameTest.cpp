/*
 * Pins the card that FindingFrame::from builds out of a scene's metrics: a leading figure, an
 * optional two-sided comparison, an insight sentence, footer notes and the dates of the window. A
 * head-to-head leads when there is one; otherwise the figure comes from the user's share against
 * the whole thread, the message counts of both sides, or the busiest peak, and without such a
 * figure there is no card. Numbers and dates follow the default locale, so most expected texts
 * depend on the one set in initTestCase. frameOf and v2 shorten the way from a few JSON members to
 * a finished card.
 */
#include "DefaultLocale.h"
#include "StageFixtures.h"
#include "TestRegistry.h"

#include "core/report/ReportPayload.h"
#include "core/stage/FindingFrame.h"

#include <memory>

#include <QRegularExpression>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

using Comparison = FindingFrame::Comparison;
using Side = FindingFrame::Comparison::Side;

// Serves tests that expect a card. QVERIFY leaves its function with a bare return and so cannot be
// used where a value is returned; a missing card ends the run through qFatal instead, which prints
// the metrics concerned.
FindingFrame frameOf(const QByteArray& metrics, const std::optional<QString>& insight = std::nullopt)
{
    CinematicScene scene = sceneWithMetrics(metrics);
    scene.insight = insight;
    const std::optional<FindingFrame> frame = FindingFrame::from(scene);
    if (!frame)
        qFatal("no finding card: %s", metrics.constData());
    return *frame;
}

// Takes members without the outer braces, separated by commas, and puts the schema version in
// front of them.
QByteArray v2(const QByteArray& members)
{
    return R"({"schemaVersion": "scene_metrics.v2", )" + members + "}";
}

// A bare member and not a whole object, so tests can add further members after a comma. The card
// shows the display texts; 4 and 120 give the same times as plain minutes.
const QByteArray kHeadToHead = R"("headToHead": {"label": "Reply time", "userDisplay": "4 min",
    "contactDisplay": "2 h", "userValue": 4, "contactValue": 120})";

} // namespace

class FindingFrameTest : public QObject
{
    Q_OBJECT

private:
    // The texts below are written in US English unless a test says otherwise.
    std::unique_ptr<DefaultLocale> m_locale;

private Q_SLOTS:
    // Qt Test calls this once before the first test and cleanupTestCase once after the last, so
    // the locale object lives across all tests of the class.
    void initTestCase() { m_locale = std::make_unique<DefaultLocale>(DefaultLocale::usEnglish()); }
    void cleanupTestCase() { m_locale.reset(); }

    void countsAndDaysInTheUsersLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("you");
        QTest::addColumn<QString>("counted");
        QTest::addColumn<QString>("start");
        QTest::newRow("US English") << DefaultLocale::usEnglish() << "about 1,204"
                                    << "about 2,000 counted messages"
                                    << "Mar 5, 2024";
        QTest::newRow("German") << DefaultLocale::german() << "about 1.204"
                                << "about 2.000 counted messages"
                                << "5. M\u00E4rz 2024";
    }

    void countsAndDaysInTheUsersLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, you);
        QFETCH(QString, counted);
        QFETCH(QString, start);
        // The object needs a name: a temporary would be destroyed at the end of its own statement,
        // before frameOf writes the texts.
        const DefaultLocale user(locale);
        const FindingFrame frame
            = frameOf(v2(R"("balance": {"userCount": 1204, "contactCount": 796, "totalCount": 2000}, )"
                         R"("window": {"startTsMs": 1709596800000})"));
        // 1204 of 2000 is 60.2% and 796 is 39.8%, both rounded to whole percentages. This text is
        // the same in both locales.
        QCOMPARE(frame.heroValue, QStringLiteral("60% / 40%"));
        QCOMPARE(frame.comparison->left.value, you);
        // The number comes from totalCount, and "about" stands before it because the metrics do
        // not say they are exact.
        QCOMPARE(frame.footer.first(), counted);
        QCOMPARE(frame.startLabel, start);
        // Without an end time the card repeats the start day.
        QCOMPARE(frame.endLabel, start);
    }

    void noMeasurementNoCard()
    {
        QVERIFY(!FindingFrame::from(CinematicScene()));
        // These metrics carry neither a schema version nor the contact's count.
        QVERIFY(!FindingFrame::from(sceneWithMetrics(R"({"balance": {"userCount": 3}})")));
        // A peak of 0 messages is no finding, and the low does not step in for it.
        QVERIFY(!FindingFrame::from(sceneWithMetrics(v2(R"("peak": {"totalCount": 0}, "low": {"totalCount": 3})"))));
        // A measurement with nothing to lead with.
        QVERIFY(!FindingFrame::from(sceneWithMetrics(v2(R"("balance": {"shiftPct": 12})"))));
    }

    void headToHeadLeads()
    {
        // Counts and a peak are present as well, so the test shows that the head-to-head goes
        // before both.
        const FindingFrame frame = frameOf(
            v2(kHeadToHead + R"(, "balance": {"userCount": 70, "contactCount": 30}, "peak": {"totalCount": 9})"));
        QCOMPARE(frame.heroValue, QStringLiteral("4 min / 2 h"));
        QCOMPARE(frame.heroLabel, QStringLiteral("You / Them \u00B7 Reply time"));
        // The last member of a side is true for "You" and false for "Them".
        const Comparison comparison {QStringLiteral("Reply time"), Side {QStringLiteral("You"), "4 min", true},
            Side {QStringLiteral("Them"), "2 h", false}};
        QCOMPARE(frame.comparison, comparison);
        // There is no window in these metrics, so the role label falls back to its default text.
        QCOMPARE(frame.roleLabel, QStringLiteral("Analysis window"));
    }

    void shareAgainstBaseline_data()
    {
        QTest::addColumn<QByteArray>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("sideLabel");
        QTest::newRow("no role label") << QByteArray(R"({"role": "recent"})")
                                       << "Your share of the messages \u00B7 analysis window"
                                       << "Analysis window";
        // The caption uses the label in the middle of a line and lowers it; the side label keeps
        // its capitals.
        QTest::newRow("role label lower-cased")
            << QByteArray(R"({"roleLabel": "Late Repair"})") << "Your share of the messages \u00B7 late repair"
            << "Late Repair";
    }

    void shareAgainstBaseline()
    {
        QFETCH(QByteArray, window);
        QFETCH(QString, caption);
        QFETCH(QString, sideLabel);
        const FindingFrame frame = frameOf(v2(
            R"("balance": {"baselineUserSharePct": 48, "userSharePct": 61, "shiftPct": 13, "userCount": 61, "contactCount": 39}, "window": )"
            + window));
        QCOMPARE(frame.heroValue, QStringLiteral("48% \u2192 61%"));
        QCOMPARE(frame.heroLabel, caption);
        // Both sides describe the user's own share, once over the whole thread and once in the
        // window, so neither carries the flag that tells You from Them.
        const Comparison comparison {QStringLiteral("Your share of the messages"),
            Side {QStringLiteral("Whole thread"), "48%", std::nullopt}, Side {sideLabel, "61%", std::nullopt}};
        QCOMPARE(frame.comparison, comparison);
    }

    void shareFallsThroughToCounts_data()
    {
        QTest::addColumn<QByteArray>("balance");
        QTest::addColumn<QByteArray>("window");
        // A window that spans the whole thread has nothing to be compared with, so the plain
        // counts lead.
        QTest::newRow("whole-thread window")
            << QByteArray(R"("baselineUserSharePct": 48, "shiftPct": 13)") << QByteArray(R"({"role": "full"})");
        // The shift is 3 points here, against 13 in shareAgainstBaseline, which is too little to
        // lead with.
        QTest::newRow("small shift") << QByteArray(R"("baselineUserSharePct": 48, "shiftPct": 3)")
                                     << QByteArray(R"({"role": "recent"})");
        QTest::newRow("no baseline") << QByteArray(R"("shiftPct": 13)") << QByteArray(R"({"role": "recent"})");
    }

    void shareFallsThroughToCounts()
    {
        QFETCH(QByteArray, balance);
        QFETCH(QByteArray, window);
        const FindingFrame frame = frameOf(
            v2(R"("balance": {"userCount": 1204, "contactCount": 796, )" + balance + R"(}, "window": )" + window));
        // The split of the counts, 1204 to 796, shows that the baseline of 48% was passed over.
        QCOMPARE(frame.heroValue, QStringLiteral("60% / 40%"));
        QCOMPARE(frame.heroLabel, QStringLiteral("You / Them \u00B7 share of this stretch"));
    }

    void counts_data()
    {
        QTest::addColumn<QByteArray>("balance");
        QTest::addColumn<QString>("hero");
        QTest::addColumn<QString>("you");
        QTest::addColumn<QString>("them");
        QTest::newRow("not exact") << QByteArray(R"("userCount": 1204, "contactCount": 796)") << "60% / 40%"
                                   << "about 1,204"
                                   << "about 796";
        QTest::newRow("exact") << QByteArray(R"("userCount": 1204, "contactCount": 796, "exact": true)") << "60% / 40%"
                               << "1,204"
                               << "796";
        // 0.5 of 4 is 12.5% and 3.5 of 4 is 87.5%. Rounding halves to even gives 12 and 88, which
        // still add up to 100, where rounding both up would give 101. The counts themselves become
        // 1 and 4.
        QTest::newRow("halves to even in percentages, away from zero in counts")
            << QByteArray(R"("userCount": 0.5, "contactCount": 3.5, "exact": true)") << "12% / 88%"
            << "1"
            << "4";
        QTest::newRow("one side silent") << QByteArray(R"("userCount": 0, "contactCount": 12, "exact": true)")
                                         << "0% / 100%"
                                         << "0"
                                         << "12";
        // The share can still be worked out from numbers this large, but they cannot be written as
        // message counts, so a dash takes their place.
        QTest::newRow("counts no message can reach")
            << QByteArray(R"("userCount": 1e300, "contactCount": 1e300, "exact": true)") << "50% / 50%"
            << "\u2014"
            << "\u2014";
    }

    void counts()
    {
        QFETCH(QByteArray, balance);
        QFETCH(QString, hero);
        QFETCH(QString, you);
        QFETCH(QString, them);
        const FindingFrame frame = frameOf(v2(R"("balance": {)" + balance + "}"));
        QCOMPARE(frame.heroValue, hero);
        // The flag follows the person and not the larger number: in the row with 0 and 12 the
        // "You" side still carries true.
        const Comparison comparison {QStringLiteral("Messages in this stretch"),
            Side {QStringLiteral("You"), you, true}, Side {QStringLiteral("Them"), them, false}};
        QCOMPARE(frame.comparison, comparison);
    }

    void peak()
    {
        // The label is added to the caption as "near Tuesday"; the second card below has no label
        // and the caption ends earlier.
        FindingFrame frame = frameOf(v2(R"("peak": {"totalCount": 37, "label": "Tuesday"})"));
        QCOMPARE(frame.heroValue, QStringLiteral("about 37 messages"));
        QCOMPARE(frame.heroLabel, QStringLiteral("busiest dated activity \u00B7 near Tuesday"));
        // A peak is a single figure without two sides to set against each other.
        QVERIFY(!frame.comparison);
        // The balance holds the user's count alone, so the peak leads. The exact flag in the
        // provenance removes "about", and 12040.5 is rounded up and grouped as 12,041.
        frame = frameOf(
            v2(R"("provenance": {"exact": true}, "peak": {"totalCount": 12040.5}, "balance": {"userCount": 3})"));
        QCOMPARE(frame.heroValue, QStringLiteral("12,041 messages"));
        QCOMPARE(frame.heroLabel, QStringLiteral("busiest dated activity"));
    }

    void insight_data()
    {
        QTest::addColumn<QByteArray>("metrics");
        QTest::addColumn<QString>("sceneInsight");
        QTest::addColumn<QString>("insight");
        // 70 of 100 messages, without an exact flag, which is why the expected sentence says
        // "roughly".
        const QByteArray carried = R"("balance": {"userCount": 70, "contactCount": 30})";
        const QString carriedLine = QStringLiteral("You carried roughly 70% of this stretch, and they answered.");
        // With a head-to-head the summary line goes before the measured sentence; the token in it
        // is resolved as in other shown texts.
        QTest::newRow("head-to-head: summary first")
            << v2(kHeadToHead + ", " + carried + R"(, "summaryLine": "{{user}} replied faster")") << "scene"
            << "You replied faster";
        QTest::newRow("head-to-head: then the measured sentence")
            << v2(kHeadToHead + ", " + carried) << "scene" << carriedLine;
        // The same two texts without a head-to-head swap their order, and the scene's own insight
        // loses to both.
        QTest::newRow("otherwise the measured sentence first")
            << v2(carried + R"(, "summaryLine": "{{user}} replied faster")") << "scene" << carriedLine;
        // The peak yields no measured sentence, so the summary line is used, after the display
        // clean-up has joined the dots and raised both words.
        QTest::newRow("then the summary line")
            << v2(R"("peak": {"totalCount": 3}, "summaryLine": "march ... busy")") << "scene"
            << "March\u2026 Busy";
        // A blank summary line is passed over and does not leave the insight empty.
        QTest::newRow("then the scene's insight")
            << v2(R"("peak": {"totalCount": 3}, "summaryLine": " ")") << "both of you asked"
            << "Both of you asked";
        // The unknown placeholder leaves the summary line blank and the scene's insight is empty
        // too, so the card is built without a sentence.
        QTest::newRow("or nothing") << v2(R"("peak": {"totalCount": 3}, "summaryLine": "{{x}}")") << ""
                                    << "";
    }

    void insight()
    {
        QFETCH(QByteArray, metrics);
        QFETCH(QString, sceneInsight);
        QFETCH(QString, insight);
        QCOMPARE(frameOf(metrics, sceneInsight).insight, insight);
    }

    void footer_data()
    {
        QTest::addColumn<QByteArray>("metrics");
        QTest::addColumn<QString>("band");
        QTest::addColumn<QStringList>("footer");
        // Each entry in the series stands for one window, so five entries give "5 windows" in the
        // footer.
        const QByteArray fiveWindows = R"("series": [{"user": 1}, {"user": 1}, {"user": 1}, {"user": 1}, {"user": 1}])";
        // The footer runs from the count with its windows to the source and then the confidence.
        // "Medium" is worded as "Moderate confidence".
        QTest::newRow("counted, windows, source, confidence") << v2(
            R"("provenance": {"source": "deterministic", "countedMessageCount": 1204}, "peak": {"totalCount": 3}, )"
            + fiveWindows) << "Medium"
                                                              << QStringList {
                                                                     "about 1,204 counted messages \u00B7 5 windows",
                                                                     "Counted measure", "Moderate confidence"};
        // The peak's 3 messages are not taken as a counted total, and a single window is not worth
        // a mention, so the first note is left out.
        QTest::newRow("one window, nothing counted")
            << v2(R"("provenance": {"source": "deterministic"}, "peak": {"totalCount": 3}, "series": [{"user": 1}])")
            << "moderate" << QStringList {"Counted measure", "Moderate confidence"};
        // Without countedMessageCount the total of the balance is used. "HIGH band" still reads as
        // high, so neither the capitals nor the extra word matter.
        QTest::newRow("exact count, high")
            << v2(R"("provenance": {"exact": true}, "balance": {"totalCount": 944}, "peak": {"totalCount": 3})")
            << "HIGH band" << QStringList {"944 counted messages", "Persisted report measurement", "High confidence"};
        // A band that is none of the known levels gives no confidence note, and the word itself is
        // not shown.
        QTest::newRow("unknown band") << v2(R"("peak": {"totalCount": 3})") << "grounded"
                                      << QStringList {"Persisted report measurement"};
        QTest::newRow("low band") << v2(R"("peak": {"totalCount": 3})") << "low"
                                  << QStringList {"Persisted report measurement", "Low confidence"};
    }

    void footer()
    {
        QFETCH(QByteArray, metrics);
        QFETCH(QString, band);
        QFETCH(QStringList, footer);
        CinematicScene scene = sceneWithMetrics(metrics);
        scene.confidenceBand = band;
        // The optional is read without a check because the rows all hold a peak of 3 messages,
        // which is enough for a card.
        QCOMPARE(FindingFrame::from(scene)->footer, footer);
    }

    void windowDates_data()
    {
        QTest::addColumn<QByteArray>("window");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // The start is the first millisecond of March 5 in UTC and the end is the last one of
        // March 30. Reading either in a local time zone could move it to a neighbouring day.
        QTest::newRow("midnight UTC") << QByteArray(R"({"startTsMs": 1709596800000, "endTsMs": 1711843199999})")
                                      << "Mar 5, 2024"
                                      << "Mar 30, 2024";
        // A known start day goes before the label, and it also fills in for the missing end.
        QTest::newRow("start only") << QByteArray(R"({"startTsMs": 1709596800000, "label": "March"})") << "Mar 5, 2024"
                                    << "Mar 5, 2024";
        // Without dates the label serves for both ends.
        QTest::newRow("label only") << QByteArray(R"({"label": "March"})") << "March"
                                    << "March";
        // The end does not fill in for a missing start; a dash stands there instead.
        QTest::newRow("end only") << QByteArray(R"({"endTsMs": 1709596800000})") << "\u2014"
                                  << "Mar 5, 2024";
        QTest::newRow("neither") << QByteArray(R"({"role": "recent"})") << "\u2014"
                                 << "\u2014";
    }

    void windowDates()
    {
        QFETCH(QByteArray, window);
        QFETCH(QString, start);
        QFETCH(QString, end);
        const FindingFrame frame = frameOf(v2(R"("peak": {"totalCount": 3}, "window": )" + window));
        QCOMPARE(frame.startLabel, start);
        QCOMPARE(frame.endLabel, end);
    }

    // The built-in sample's cards set the service's own sentences and figures beside counts of ours,
    // which are grouped: the sample writes its counts the same way, so no card reads 3110 beside 3,110.
    void theSamplesCardsWriteEveryCountOneWay()
    {
        QString error;
        // Reading and parsing are checked one after the other, because the next step dereferences
        // the result and the message in error explains a failure.
        const std::optional<QByteArray> bytes = ReportPayload::readSample(&error);
        QVERIFY2(bytes, qPrintable(error));
        const std::optional<JobReport> job = ReportPayload::parse(*bytes, &error);
        QVERIFY2(job && job->report, qPrintable(error));
        // Finds four or more digits in a row. "3,110" has runs of one and three and passes, while
        // 3110 is caught.
        static const QRegularExpression ungrouped(QStringLiteral("\\d{4,}"));
        int cards = 0;
        for (const CinematicScene& scene : job->report->scenes) {
            const std::optional<FindingFrame> frame = FindingFrame::from(scene);
            // Scenes without a card are skipped and not treated as failures; the count at the end
            // makes sure that enough cards were looked at.
            if (!frame)
                continue;
            ++cards;
            // startLabel and endLabel are left out, since a year such as 2024 is also four digits
            // in a row.
            QStringList texts {frame->heroValue, frame->heroLabel, frame->insight};
            if (frame->comparison)
                texts << frame->comparison->left.value << frame->comparison->right.value;
            texts << frame->footer;
            // as_const keeps the range loop from detaching the list, and the scene id in the
            // message tells which card failed.
            for (const QString& text : std::as_const(texts))
                QVERIFY2(!ungrouped.match(text).hasMatch(), qPrintable(scene.id + QStringLiteral(": ") + text));
        }
        // Without a minimum the test would pass even if no scene of the sample gave a card.
        QVERIFY(cards >= 3);
    }
};

QV_TEST_CLASS(FindingFrameTest)
#include "FindingFrameTest.moc"
