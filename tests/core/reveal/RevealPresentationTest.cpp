/*
 * Checks RevealPresentation at two levels: its rule for dropping repeated lines, tested alone, and
 * the whole result of prepare. The table in freshLines_data feeds freshLines with one string list
 * per scene, so order and spelling can be checked without building a report. The other tests hand
 * prepare a report and a metrics bag, then compare the lists it returns with the report's scenes.
 * Those lists are read by scene index, so their sizes matter as much as their contents.
 */
#include "TestRegistry.h"

#include "core/report/ReportAPI.h"
#include "core/reveal/RevealPresentation.h"

#include <QTest>

using namespace qv;

// Lets addColumn and QFETCH carry the nested list as a test data type. The macro has to stay at
// global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(QList<QStringList>)

namespace {

// Joins the lines of one scene's beats in playing order. Beat boundaries are lost, so comparisons
// made through this check text and order but not how lines are grouped.
QStringList linesOf(const QList<CinematicCopy::Beat>& beats)
{
    QStringList lines;
    for (const CinematicCopy::Beat& beat : beats)
        lines += beat.lines;
    return lines;
}

} // namespace

// What the reveal prepares before it plays: one entry per scene in every list, and black-screen
// lines that earlier scenes already showed left out.
class RevealPresentationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freshLines_data()
    {
        QTest::addColumn<QList<QStringList>>("lines");
        QTest::addColumn<QList<QStringList>>("shown");

        QTest::newRow("nothing repeats") << QList<QStringList> {{"One.", "Two."}, {"Three."}}
                                         << QList<QStringList> {{"One.", "Two."}, {"Three."}};
        // Comparison ignores case across scenes: the second scene loses its first line and keeps
        // "Three.".
        QTest::newRow("a repeat in lower case is dropped") << QList<QStringList> {{"They pulled away.", "Two."},
            {"they pulled away.", "Three."}} << QList<QStringList> {{"They pulled away.", "Two."}, {"Three."}};
        // Both lines of the second scene were already shown, which would leave it empty, so it
        // gets its full list back in its own spelling and order.
        QTest::newRow("a scene with only repeats shows them all again") << QList<QStringList> {
            {"One.", "Two."}, {"two.", "ONE."}} << QList<QStringList> {{"One.", "Two."}, {"two.", "ONE."}};
        // Scene two drops "One." and shows "Two."; scene three then drops "Two." and shows
        // "Three."; scene four has only the repeated "Two." and so shows it again.
        QTest::newRow("lines shown again still count as shown") << QList<QStringList> {{"One."}, {"One.", "Two."},
            {"Two.", "Three."}, {"Two."}} << QList<QStringList> {{"One."}, {"Two."}, {"Three."}, {"Two."}};
        // A leading space or a missing full stop makes a different line, so neither entry of the
        // second scene counts as a repeat of "One.".
        QTest::newRow("only letter case is folded")
            << QList<QStringList> {{"One."}, {" One.", "One"}} << QList<QStringList> {{"One."}, {" One.", "One"}};
        QTest::newRow("no scenes") << QList<QStringList> {} << QList<QStringList> {};
        // An empty scene keeps its empty entry, so later scenes stay at their own index.
        QTest::newRow("a scene without lines")
            << QList<QStringList> {{}, {"One."}} << QList<QStringList> {{}, {"One."}};
    }

    void freshLines()
    {
        QFETCH(QList<QStringList>, lines);
        QFETCH(QList<QStringList>, shown);
        QCOMPARE(RevealPresentation::freshLines(lines), shown);
    }

    void oneEntryPerSceneOfTheSample()
    {
        const JobReport sample = ReportAPI::sample();
        const RevealPresentation presentation = RevealPresentation::prepare(*sample.report, sample.metrics);
        const qsizetype scenes = sample.report->scenes.size();
        // Pins the sample's size, so the comparisons below cannot pass on an empty report. A
        // change to the number of sample scenes has to be made here too.
        QCOMPARE(scenes, 10);
        QCOMPARE(presentation.report, *sample.report);
        QCOMPARE(presentation.findings.size(), scenes);
        QCOMPARE(presentation.blackoutBeats.size(), scenes);
        QCOMPARE(presentation.signalPlaybacks.size(), scenes);
    }

    void aLaterSceneLeavesOutWhatTheOpeningShowed()
    {
        CinematicReport report;
        report.storyArc = QStringLiteral("It started fast.");
        report.hardTruth = QStringLiteral("They pulled away first.");
        report.projection = QStringLiteral("It can still turn.");
        CinematicScene opening;
        opening.id = QStringLiteral("hook");
        CinematicScene later;
        later.id = QStringLiteral("trajectory");
        // Same words as hardTruth but in lower case, so this line is dropped and only whyItMatters
        // is left for the scene.
        later.insight = QStringLiteral("they pulled away first.");
        later.whyItMatters = QStringLiteral("Distance grew.");
        CinematicScene repeat;
        repeat.id = QStringLiteral("next_move");
        repeat.insight = QStringLiteral("Distance grew.");
        report.scenes = {opening, later, repeat};

        const RevealPresentation presentation = RevealPresentation::prepare(report, MetricsBag());
        QCOMPARE(presentation.blackoutBeats.size(), 3);
        // The opening scene has no text of its own here; its lines come from the report's
        // storyArc, hardTruth and projection, in that order.
        QCOMPARE(linesOf(presentation.blackoutBeats.at(0)),
            (QStringList {"It started fast.", "They pulled away first.", "It can still turn."}));
        QCOMPARE(linesOf(presentation.blackoutBeats.at(1)), QStringList {"Distance grew."});
        // Nothing new left: the scene shows its own lines again rather than going blank.
        QCOMPARE(linesOf(presentation.blackoutBeats.at(2)), QStringList {"Distance grew."});
    }

    void oneSceneClosesWithItsOwnLine()
    {
        CinematicReport report;
        CinematicScene only;
        only.id = QStringLiteral("hook");
        only.headline = QStringLiteral("One scene.");
        only.whyItMatters = QStringLiteral("It mattered.");
        report.scenes = {only};
        const RevealPresentation presentation = RevealPresentation::prepare(report, MetricsBag());
        // The closing line is taken from whyItMatters, not from the headline.
        QCOMPARE(presentation.finaleLines, QStringList {"It mattered."});
        // A scene without a finding still takes a slot, held as nullopt, so the list keeps one
        // entry per scene.
        QCOMPARE(presentation.findings, (QList<std::optional<FindingFrame>> {std::nullopt}));
        QCOMPARE(presentation.signalPlaybacks.size(), 1);
    }

    void aReportWithoutScenesPreparesNothing()
    {
        const RevealPresentation presentation = RevealPresentation::prepare(CinematicReport(), MetricsBag());
        QVERIFY(presentation.findings.isEmpty());
        QVERIFY(presentation.blackoutBeats.isEmpty());
        QVERIFY(presentation.signalPlaybacks.isEmpty());
    }
};

// The moc output is included next because the Q_OBJECT class is defined in this source file, not
// in a header.
QV_TEST_CLASS(RevealPresentationTest)
#include "RevealPresentationTest.moc"
