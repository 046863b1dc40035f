/*
 * Builds the whole relationship layer from a results tree and checks where each part is looked
 * for. Alerts, triggers, identity, timeline and forecast may sit inside the
 * relationshipIntelligenceOS object or beside it, while pattern memory and gap figures are read
 * only outside it. A value of the wrong kind inside that object still hides the one beside it, but
 * an empty list does not. The last cases build an identity directly and check its leftover keys
 * and its traits.
 */
#include "ReportTestUtil.h"
#include "TestRegistry.h"

#include "core/report/RelationshipOS.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Ids are fresh on every build; compare what was read.
QStringList loopTitles(const RelationshipOS& os)
{
    QStringList titles;
    for (const LoopAlert& alert : os.loopAlerts)
        titles.append(alert.title);
    return titles;
}

} // namespace

class RelationshipOSTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nonObjectResultsAreEmpty_data()
    {
        QTest::addColumn<QByteArray>("results");
        QTest::newRow("string") << QByteArray(R"("x")");
        QTest::newRow("array") << QByteArray("[1]");
        QTest::newRow("null") << QByteArray("null");
    }

    void nonObjectResultsAreEmpty()
    {
        QFETCH(QByteArray, results);
        // The layer comes back as a plain value, unlike its optional parts, so results that cannot
        // be read show up through isEmpty().
        QVERIFY(RelationshipOS::build(tree(results)).isEmpty());
    }

    void topLevelAndLayerObjectReadAlike()
    {
        // The text has no outer braces, so the same members can be placed at the top level and
        // inside the layer object.
        const QByteArray parts
            = R"("loopAlerts": [{"loopType": "pursue_withdraw"}], "triggerPatterns": [{"trigger": "t"}],
            "relationshipIdentity": {"repairStyle": "quick"}, "relationshipTimeline": {"changeSummary": "c"},
            "forecastCalibration": {"summary": "s"})";
        const RelationshipOS top = RelationshipOS::build(tree("{" + parts + "}"));
        const RelationshipOS inside = RelationshipOS::build(tree("{\"relationshipIntelligenceOS\": {" + parts + "}}"));
        for (const RelationshipOS* os : { &top, &inside }) {
            // No title was sent. It is made from the loop type, split into words and followed by
            // "keeps returning", while loopType keeps the raw text.
            QCOMPARE(loopTitles(*os), QStringList { "Pursue withdraw keeps returning" });
            QCOMPARE(os->loopAlerts[0].loopType, QStringLiteral("pursue_withdraw"));
            QCOMPARE(os->triggerPatterns.size(), 1);
            QCOMPARE(os->identity->repairStyle, QStringLiteral("quick"));
            QCOMPARE(os->timeline->changeSummary, QStringLiteral("c"));
            QCOMPARE(os->forecast->summary, QStringLiteral("s"));
        }
    }

    void fallbackOnlyWhenTheLayerHasNothing()
    {
        // An empty list inside the layer counts as nothing, so the outer alerts are used. The
        // entry {"x": 1} has nothing to show and is dropped.
        const RelationshipOS emptyList = RelationshipOS::build(
            tree(R"({"relationshipIntelligenceOS": {"loopAlerts": []}, "loopAlerts": [{"title": "T"}, {"x": 1}]})"));
        QCOMPARE(loopTitles(emptyList), QStringList { "T" });
        // An object where a list belongs yields no alerts and also blocks the fallback, so the
        // outer "T" is not read.
        const RelationshipOS wrongKind = RelationshipOS::build(
            tree(R"({"relationshipIntelligenceOS": {"loopAlerts": {"title": "X"}}, "loopAlerts": [{"title": "T"}]})"));
        QVERIFY(wrongKind.loopAlerts.isEmpty());
        // The same holds for single parts: text in place of the identity object hides the usable
        // identity outside.
        const RelationshipOS hidden = RelationshipOS::build(tree(
            R"({"relationshipIntelligenceOS": {"relationshipIdentity": "text"}, "relationshipIdentity": {"repairStyle": "q"}})"));
        QVERIFY(!hidden.identity);
    }

    void gapsAndMemoryOnlyAtTopLevel()
    {
        // Both parts are valid but sit inside the layer, where they are not looked for.
        const RelationshipOS inside = RelationshipOS::build(tree(
            R"({"relationshipIntelligenceOS": {"patternMemory": {"runs": 3}, "messageGapInsights": {"medianGap": 4}}})"));
        QVERIFY(!inside.patternMemory);
        QVERIFY(!inside.gapInsights);
        // Gap figures can also come from gapStats in the message sequence. The 2000 milliseconds
        // become 2 seconds, and this part alone keeps the layer from being empty.
        const RelationshipOS sequence
            = RelationshipOS::build(tree(R"({"messageSequence": {"gapStats": {"medianGapMs": 2000}}})"));
        QCOMPARE(sequence.gapInsights->medianGap, 2.0);
        QVERIFY(!sequence.isEmpty());
    }

    void triggers()
    {
        // Two of four entries remain, since bare text and a response without a trigger are
        // dropped. A label or pattern can serve as the trigger and an outcome as the response. The
        // count 3.7 is cut to 3, not rounded to 4, and the text "12" is read as a number.
        const RelationshipOS os = RelationshipOS::build(tree(R"({"triggerPatterns": [
            "bare", {"response": "r"}, {"label": "L", "outcome": "O", "count": 3.7}, {"pattern": "P", "frequency": "12"}]})"));
        QCOMPARE(os.triggerPatterns.size(), 2);
        QCOMPARE(os.triggerPatterns[0].trigger, QStringLiteral("L"));
        QCOMPARE(os.triggerPatterns[0].response, QStringLiteral("O"));
        QCOMPARE(os.triggerPatterns[0].occurrences, 3);
        QCOMPARE(os.triggerPatterns[1].occurrences, 12);
        QVERIFY(!os.isEmpty());
    }

    void identity_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("built");
        QTest::addColumn<QStringList>("extras");
        // Confidence has a field of its own, so it does not count as an extra, and it is too
        // little to build an identity.
        QTest::newRow("confidence only") << QByteArray(R"({"confidence": 0.8})") << false << QStringList();
        // These two keys are recognised and kept out of the extras, so they leave nothing to show.
        QTest::newRow("claimed only") << QByteArray(R"({"v": 2, "generatedFrom": "x"})") << false << QStringList();
        QTest::newRow("one unclaimed") << QByteArray(R"({"confidence": 0.8, "tone": "warm"})") << true
                                       << QStringList { "tone" };
        QTest::newRow("blank unclaimed") << QByteArray(R"({"tone": "  "})") << false << QStringList();
        // Zero and false are values, unlike blank text, so both are kept. The expected keys are in
        // sorted order, not in that of the JSON.
        QTest::newRow("zero and false kept")
            << QByteArray(R"({"n": 0, "b": false})") << true << QStringList { "b", "n" };
    }

    void identity()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, built);
        QFETCH(QStringList, extras);
        const auto identity = RelationshipIdentity::build(tree(json));
        QCOMPARE(identity.has_value(), built);
        // Extras are compared only for an identity that was built; in the other rows that column
        // is unused.
        if (identity)
            QCOMPARE(identity->extras.keys(), extras);
    }

    void traits()
    {
        // An unknown trait is left out whatever its capitals, so only the repair style remains,
        // under the short name "Repair".
        const auto identity = RelationshipIdentity::build(
            tree(R"({"attachmentDynamics": "UnKnown", "repairStyle": "Quick to repair"})"));
        QCOMPARE(identity->traits().size(), 1);
        QCOMPARE(identity->traits()[0].first, QStringLiteral("Repair"));
        QCOMPARE(identity->traits()[0].second, QStringLiteral("Quick to repair"));
    }
};

QV_TEST_CLASS(RelationshipOSTest)
#include "RelationshipOSTest.moc"
