/*
 * Decodes short JSON replies into CinematicScene and CinematicReport and checks what is kept,
 * defaulted, clamped or dropped. Qt Test runs a slot once per row of the slot named the same plus
 * "_data", so a table and its check share column names and types. The cases dereference the
 * decoded optional at once, which relies on the top level being an object; a top-level array is
 * the one input here expected to decode to nothing. The last cases build long scene lists to pin
 * how the bound on kept scenes and the declared total interact.
 */
#include "ReportTestUtil.h"
#include "TestRegistry.h"

#include "core/report/CinematicReport.h"

#include <QRegularExpression>
#include <QTest>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;

class CinematicReportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptySceneGetsDefaults()
    {
        // The same input is decoded twice so that the ids can be compared: a scene without an id
        // gets a fresh uppercase UUID on each decode, not a fixed or content-derived one.
        const CinematicScene first = *CinematicScene::decode(rawJson("{}"));
        const CinematicScene second = *CinematicScene::decode(rawJson("{}"));
        static const QRegularExpression uuid(
            QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
        QVERIFY(uuid.match(first.id).hasMatch());
        QVERIFY(first.id != second.id);
        QCOMPARE(first.headline, QString());
        QVERIFY(first.evidenceRefs.isEmpty());
        QCOMPARE(first.pause(), 2600ms);
        QVERIFY(!first.hasUncertainty());
        QVERIFY(!first.sceneMetrics);
        // An id that is present but empty is kept as it is; only a missing one is generated.
        QCOMPARE(CinematicScene::decode(rawJson(R"({"id": ""})"))->id, QString());
    }

    void pause_data()
    {
        QTest::addColumn<QByteArray>("pauseMs");
        QTest::addColumn<int>("milliseconds");
        // Whole numbers are clamped to 900 through 9000, both ends included, so 899 and -5 become
        // 900 and 9001 becomes 9000.
        QTest::newRow("below floor") << QByteArray("899") << 900;
        QTest::newRow("floor") << QByteArray("900") << 900;
        QTest::newRow("inside") << QByteArray("4500") << 4500;
        QTest::newRow("ceiling") << QByteArray("9000") << 9000;
        QTest::newRow("above ceiling") << QByteArray("9001") << 9000;
        QTest::newRow("negative") << QByteArray("-5") << 900;
        // A value that is not a whole JSON number counts as absent and gives the 2600 default,
        // with no rounding of 2.5 and no reading of digits from text.
        QTest::newRow("not an integer") << QByteArray("2.5") << 2600;
        QTest::newRow("text") << QByteArray("\"4500\"") << 2600;
    }

    void pause()
    {
        QFETCH(QByteArray, pauseMs);
        QFETCH(int, milliseconds);
        // The cell is spliced in as raw JSON, which is why the text row carries its own quotes.
        const CinematicScene scene = *CinematicScene::decode(rawJson("{\"pauseMs\": " + pauseMs + "}"));
        QCOMPARE(scene.pause(), std::chrono::milliseconds(milliseconds));
    }

    void fieldsFailOnTheirOwn()
    {
        // One broken field must not cost its neighbours. The numeric kind loses visualSpec, the
        // number among signalKeys loses that whole list, and the turning point with a blank label
        // and no quotes is dropped, while headline, cta and sceneMetrics still decode.
        const CinematicScene scene = *CinematicScene::decode(rawJson(R"({
            "id": "the_quiet_week", "headline": "H", "visualSpec": {"kind": 3}, "uncertaintyNote": " \n ",
            "evidence": [{"quote": "a"}, {"quote": "  "}, {"quote": "c"}],
            "signalKeys": ["x", 1], "metricBindings": ["m"],
            "turningPoint": {"windowLabel": "", "quotePair": []},
            "cta": {"label": "Go"}, "sceneMetrics": {"n": 1}
        })"));
        QCOMPARE(scene.label(), QStringLiteral("the quiet week"));
        QCOMPARE(scene.headline, QStringLiteral("H"));
        QVERIFY(!scene.visualSpec);
        QVERIFY(!scene.hasUncertainty());
        // The blank quote is removed on its own, leaving "a" and "c" in their order.
        QCOMPARE(scene.evidence.size(), 2);
        QCOMPARE(scene.evidence[1].quote, QStringLiteral("c"));
        QVERIFY(scene.signalKeys.isEmpty());
        QCOMPARE(scene.metricBindings, QStringList {"m"});
        QVERIFY(!scene.turningPoint);
        QCOMPARE(scene.cta->label, QStringLiteral("Go"));
        QCOMPARE(scene.sceneMetrics->member(u"n")->rawNumber(), 1.0);

        // An entry of the wrong type is harsher than a blank one: the text "b" empties the list,
        // including the good entry before it.
        const CinematicScene textEvidence = *CinematicScene::decode(rawJson(R"({"evidence": [{"quote": "a"}, "b"]})"));
        QVERIFY(textEvidence.evidence.isEmpty());
    }

    void reportKeepsFieldsWhenScenesFail()
    {
        const CinematicReport report = *CinematicReport::decode(
            rawJson(R"({"scenes": [{"headline": "a"}, "oops"], "globalThesis": "T", "actionPlan": ["x"],
                        "questionResponse": {"answer": 1}})"));
        QVERIFY(report.scenes.isEmpty());
        QCOMPARE(report.globalThesis, QStringLiteral("T"));
        QCOMPARE(report.actionPlan, QStringList {"x"});
        QVERIFY(!report.questionResponse);
        QVERIFY(!CinematicReport::decode(rawJson("[]")));
    }

    void declaredTotal()
    {
        // Five scenes with no count give a total of 5; an explicit totalSceneCount of 7 is taken
        // over the number of entries.
        const QByteArray five = R"([{}, {}, {}, {}, {}])";
        QCOMPARE(CinematicReport::decode(rawJson("{\"scenes\": " + five + "}"))->declaredTotal(), 5);
        QCOMPARE(
            CinematicReport::decode(rawJson("{\"scenes\": " + five + ", \"totalSceneCount\": 7}"))->declaredTotal(), 7);
    }

    // A reply of more scenes than are kept keeps the first of them and still counts every one sent; an
    // entry that is no scene fails the list wherever it stands.
    void scenesPastTheBound_data()
    {
        QTest::addColumn<int>("sent");
        QTest::addColumn<QByteArray>("last");
        QTest::addColumn<QByteArray>("total");
        QTest::addColumn<int>("kept");
        QTest::addColumn<qint64>("declared");
        // The bound is read from the class so that the rows follow it when it changes.
        const int most = int(CinematicReport::maximumScenes);
        QTest::newRow("as many as kept") << most << QByteArray("{}") << QByteArray() << most << qint64(most);
        QTest::newRow("three hundred thousand empty")
            << 300'000 << QByteArray("{}") << QByteArray() << most << qint64(300'000);
        QTest::newRow("a declared count stands")
            << most + 5 << QByteArray("{}") << QByteArray(", \"totalSceneCount\": 12") << most << qint64(12);
        // Here the bad entry stands beyond the kept range, yet it still empties the list, and the
        // total falls to 0 with it.
        QTest::newRow("no scene past the bound")
            << most + 5 << QByteArray("\"oops\"") << QByteArray() << 0 << qint64(0);
    }

    void scenesPastTheBound()
    {
        QFETCH(int, sent);
        QFETCH(QByteArray, last);
        QFETCH(QByteArray, total);
        QFETCH(int, kept);
        QFETCH(qint64, declared);
        QByteArray json = "{\"scenes\": [";
        // Writes sent - 1 entries, each with its comma, so that the last one can close the array
        // without a trailing comma. Only the first entry has a headline, which marks it for the
        // check below; that needs at least two scenes.
        for (int i = 0; i < sent - 1; ++i)
            json += i == 0 ? R"({"headline": "First"},)" : "{},";
        json += last + "]" + total + "}";
        const CinematicReport report = *CinematicReport::decode(rawJson(json));
        QCOMPARE(report.scenes.size(), kept);
        QCOMPARE(report.declaredTotal(), declared);
        // first() may not be called on an empty list, which is what the failing row leaves.
        if (kept > 0)
            QCOMPARE(report.scenes.first().headline, QStringLiteral("First"));
    }
};

QV_TEST_CLASS(CinematicReportTest)
#include "CinematicReportTest.moc"
