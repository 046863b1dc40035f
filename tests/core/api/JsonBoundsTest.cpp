/*
 * Checks the pruning that limits how deep and how numerous the containers of a JSON text may be
 * before Qt builds a document from it. Arrays and objects beyond either bound become null, while
 * scalars and list positions stay, and brackets that do not pair up mark the text as malformed.
 * The tables use tiny bounds that can be followed by hand, and the later tests use large generated
 * input against the default depth and container limits. parse is tested as pruning followed by
 * Qt's own parsing.
 */
#include "TestRegistry.h"

#include "core/api/JsonBounds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace qv;

namespace {

// `count` arrays each nested `depth` deep, as one JSON list.
QByteArray nestedArrays(int count, int depth)
{
    // A piece of depth d takes 2 * d bytes, all of them brackets; the innermost array is empty.
    const QByteArray one = QByteArray(depth, '[') + QByteArray(depth, ']');
    QByteArray list = "[";
    for (int i = 0; i < count; ++i)
        list += (i > 0 ? "," : "") + one;
    return list + "]";
}

} // namespace

class JsonBoundsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pruning_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("depth");
        QTest::addColumn<qint64>("containers");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<qint64>("kept");
        QTest::addColumn<qint64>("replaced");
        // Outer object, list, inner object and empty list make 4 containers at depth 4, so both
        // bounds are inclusive.
        QTest::newRow("within both bounds") << QByteArray(R"({"a":[1,{"b":[]}],"c":"x"})") << 4 << qint64(4)
                                            << QByteArray(R"({"a":[1,{"b":[]}],"c":"x"})") << qint64(4) << qint64(0);
        QTest::newRow("a scalar at the top")
            << QByteArray(" 12 ") << 1 << qint64(0) << QByteArray(" 12 ") << qint64(0) << qint64(0);
        // The outer object is level 1 and the list under "a" level 2. The array at level 3 is
        // replaced whole and counts once, whatever it holds: 2 kept, 1 replaced.
        QTest::newRow("deeper than the bound") << QByteArray(R"({"a":[[[1]]],"b":2})") << 2 << qint64(10)
                                               << QByteArray(R"({"a":[null],"b":2})") << qint64(2) << qint64(1);
        QTest::newRow("every deep value") << QByteArray("[[[1],[2,[3]]],[[4]],5]") << 2 << qint64(10)
                                          << QByteArray("[[null,null],[null],5]") << qint64(3) << qint64(3);
        // The outer list, {"a":1} and [2] use up the budget of 3. The next object turns into null
        // together with its inner list, and the scalar 4 after it is kept.
        QTest::newRow("past the count, in the order they open")
            << QByteArray(R"([{"a":1},[2],{"b":[3]},4])") << 8 << qint64(3) << QByteArray(R"([{"a":1},[2],null,4])")
            << qint64(3) << qint64(1);
        QTest::newRow("brackets inside strings are text")
            << QByteArray("{\"a\":\"[[{\\\"]]\",\"b\":[\"}\",[\"]\"]]}") << 2 << qint64(10)
            << QByteArray("{\"a\":\"[[{\\\"]]\",\"b\":[\"}\",null]}") << qint64(2) << qint64(1);
        // The string is one escaped backslash, so the quote after it does close the string. Taking
        // that quote as escaped would hide the brackets that follow.
        QTest::newRow("an escaped backslash ends before the quote")
            << QByteArray("[\"\\\\\",[[\"x\\\\\"]]]") << 2 << qint64(10) << QByteArray("[\"\\\\\",[null]]") << qint64(2)
            << qint64(1);
        // The scan must track strings inside a dropped value too, or the brackets in the text
        // would end the value early.
        QTest::newRow("a dropped value keeps its strings")
            << QByteArray("[[[\"]]]\"]],1]") << 1 << qint64(10) << QByteArray("[null,1]") << qint64(1) << qint64(1);
    }

    void pruning()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, depth);
        QFETCH(qint64, containers);
        QFETCH(QByteArray, expected);
        QFETCH(qint64, kept);
        QFETCH(qint64, replaced);
        const JsonBounds::Pruned pruned = JsonBounds::prune(json, depth, containers);
        QVERIFY(!pruned.malformed);
        QCOMPARE(pruned.bytes, expected);
        QCOMPARE(pruned.containers, kept);
        QCOMPARE(pruned.replaced, replaced);
        QJsonParseError error;
        QJsonDocument::fromJson(pruned.bytes, &error);
        // QJsonDocument accepts just an array or an object at the top, so the scalar row is left
        // out of the parse check.
        if (json.trimmed().startsWith('[') || json.trimmed().startsWith('{'))
            QCOMPARE(error.error, QJsonParseError::NoError);
    }

    void aSoundReplyIsHandedOnUncopied()
    {
        const QByteArray json = R"({"jobs":[{"jobId":"a","status":"completed"}]})";
        const JsonBounds::Pruned pruned = JsonBounds::prune(json);
        QCOMPARE(pruned.bytes.constData(), json.constData());
        // The outer object, the jobs list and the one job.
        QCOMPARE(pruned.containers, 3);
    }

    void brokenBracketsAreNotJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("a stray close") << QByteArray("][");
        QTest::newRow("a mismatched close") << QByteArray(R"({"a":[1}})");
        // Depth 2 drops the value from its third level on, yet its brackets must still pair up;
        // being replaced by null does not excuse them.
        QTest::newRow("a mismatched close in a dropped value") << QByteArray(R"([1,[[[[2}]]]])");
        QTest::newRow("a dropped value that never ends") << QByteArray("[1,[[[[[2");
        QTest::newRow("a dropped value whose string never ends") << QByteArray("[[[[\"]]]]]");
    }

    void brokenBracketsAreNotJson()
    {
        QFETCH(QByteArray, json);
        QVERIFY(JsonBounds::prune(json, 2, 100).malformed);
        QJsonParseError error;
        // Malformed text gives a null document and also sets the error, so callers can rely on
        // either sign.
        QVERIFY(JsonBounds::parse(json, &error, 2, 100).isNull());
        QVERIFY(error.error != QJsonParseError::NoError);
    }

    // Eight thousand arrays nested a thousand deep (16 MB): Qt alone builds eight million nodes.
    void deepNestingKeepsFewContainers()
    {
        const QByteArray json = nestedArrays(8000, 1000);
        const JsonBounds::Pruned pruned = JsonBounds::prune(json);
        QVERIFY(!pruned.malformed);
        QVERIFY(pruned.containers <= JsonBounds::maximumContainers);
        // The outer list takes one level, which leaves each of the 8000 arrays maximumDepth - 1
        // levels before its null.
        QCOMPARE(pruned.containers, 1 + 8000 * qint64(JsonBounds::maximumDepth - 1));
        // Every array was 2000 bytes long, so this leaves about 80 bytes for each, comma included.
        QVERIFY(pruned.bytes.size() < json.size() / 25);
    }

    // Past the budget every container is null, however shallow: the list keeps its length.
    void theContainerBudgetHoldsForAFlatList()
    {
        QByteArray json = "[";
        for (int i = 0; i < 3000; ++i)
            json += i > 0 ? R"(,{"a":1})" : R"({"a":1})";
        json += "]";
        const JsonBounds::Pruned pruned = JsonBounds::prune(json, JsonBounds::maximumDepth, 1000);
        QCOMPARE(pruned.containers, 1000);
        // 3000 objects and the list make 3001 containers; 1000 are kept, so 2001 are replaced.
        QCOMPARE(pruned.replaced, 3000 + 1 - 1000);
        const QJsonArray list = JsonBounds::parse(json, nullptr, JsonBounds::maximumDepth, 1000).array();
        QCOMPARE(list.size(), 3000);
        // The list itself uses one of the 1000, which leaves 999 objects at indexes 0 to 998.
        // Index 999 is the first null.
        QVERIFY(list.at(998).isObject());
        QVERIFY(list.at(999).isNull());
    }
};

QV_TEST_CLASS(JsonBoundsTest)
#include "JsonBoundsTest.moc"
