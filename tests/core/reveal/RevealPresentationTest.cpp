#include "TestRegistry.h"

#include "core/report/ReportAPI.h"
#include "core/reveal/RevealPresentation.h"

#include <QTest>

using namespace qv;

Q_DECLARE_METATYPE(QList<QStringList>)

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
        QTest::newRow("a repeat in lower case is dropped") << QList<QStringList> {{"They pulled away.", "Two."},
            {"they pulled away.", "Three."}} << QList<QStringList> {{"They pulled away.", "Two."}, {"Three."}};
        QTest::newRow("a scene with only repeats shows them all again") << QList<QStringList> {
            {"One.", "Two."}, {"two.", "ONE."}} << QList<QStringList> {{"One.", "Two."}, {"two.", "ONE."}};
        QTest::newRow("lines shown again still count as shown") << QList<QStringList> {{"One."}, {"One.", "Two."},
            {"Two.", "Three."}, {"Two."}} << QList<QStringList> {{"One."}, {"Two."}, {"Three."}, {"Two."}};
        QTest::newRow("only letter case is folded")
            << QList<QStringList> {{"One."}, {" One.", "One"}} << QList<QStringList> {{"One."}, {" One.", "One"}};
        QTest::newRow("no scenes") << QList<QStringList> {} << QList<QStringList> {};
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
        QCOMPARE(scenes, 10);
        QCOMPARE(presentation.report, *sample.report);
        QCOMPARE(presentation.findings.size(), scenes);
        QCOMPARE(presentation.blackoutBeats.size(), scenes);
        QCOMPARE(presentation.signalPlaybacks.size(), scenes);
    }

    void aReportWithoutScenesPreparesNothing()
    {
        const RevealPresentation presentation = RevealPresentation::prepare(CinematicReport(), MetricsBag());
        QVERIFY(presentation.findings.isEmpty());
        QVERIFY(presentation.blackoutBeats.isEmpty());
        QVERIFY(presentation.signalPlaybacks.isEmpty());
    }
};

QV_TEST_CLASS(RevealPresentationTest)
#include "RevealPresentationTest.moc"
