/*
 * Checks how a JSON value becomes a tree of labelled rows whose children are made only on request.
 * A test builds an outline, loads the children of a node with ensureLoaded or loadMore, and then
 * reads their names, labels and texts. Loading has to come first, because a container has no
 * children until then. The cases cover key order, row texts, skipped array elements, paging, and
 * roots with nothing below them.
 */
#include "TestRegistry.h"

#include "core/insights/JSONOutline.h"

#include <QLocale>
#include <algorithm>

#include <QJsonObject>
#include <QTest>

using namespace qv;

namespace {

QStringList labels(const JSONOutline::Node& node)
{
    QStringList out;
    for (const auto& child : node.children())
        out.append(child->label());
    return out;
}

} // namespace

class JSONOutlineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Number texts such as "12,345" depend on the default locale, so it is fixed before the first
    // test runs.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void keysInCodePointOrder()
    {
        // The last two keys tell code point order from UTF-16 order. U+1F600 is stored as a
        // surrogate pair starting with 0xD83D, which is below 0xFFFF, so comparing code units
        // would put it before U+FFFF.
        JSONOutline outline(JSONValue::parse(R"({"b":1,"B":2,"a":3,"2nd":4,"\ud83d\ude00":5,"\uffff":6})"));
        outline.ensureLoaded(outline.root());
        QStringList names;
        for (const auto& child : outline.root().children())
            names.append(child->name());
        QCOMPARE(names, QStringList({"2nd", "B", "a", "b", QString(QChar(0xFFFF)), QStringLiteral("\U0001F600")}));
    }

    // Keys that share all but their last letters come in order, each with its own value and label.
    void keysSharingALongBeginning()
    {
        // Three letters repeated 3,330 times make 9,990 characters that the 30 keys share, so only
        // the final digits decide the order.
        const QString beginning = QStringLiteral("a_b").repeated(3'330);
        QJsonObject object;
        for (int i = 0; i < 30; ++i)
            object.insert(beginning + QString::number(i), i);
        JSONOutline outline {JSONValue(QJsonValue(object))};
        // Asking for 100 when there are 30 gives the 30 that exist.
        outline.loadMore(outline.root(), 100);
        QStringList keys = object.keys();
        // The order is that of text, not of numbers: the key ending in 10 comes before the one
        // ending in 2.
        std::sort(keys.begin(), keys.end());
        QCOMPARE(outline.root().children().size(), size_t(30));
        for (int i = 0; i < 30; ++i) {
            const JSONOutline::Node& child = *outline.root().children().at(size_t(i));
            QCOMPARE(child.name(), keys.at(i));
            QCOMPARE(child.value().anyValue().toInt(), object.value(keys.at(i)).toInt());
            QCOMPARE(child.label(), JSONValue::humanize(keys.at(i)));
        }
    }

    void rowsAndTexts()
    {
        JSONOutline outline(JSONValue::parse(
            R"({"reply_rate":0.25,"total":12345,"ok":true,"none":null,"list":[null,"x"," ",{"k":1},false]})"));
        JSONOutline::Node& root = outline.root();
        outline.ensureLoaded(root);
        QCOMPARE(labels(root), QStringList({"List", "None", "Ok", "Reply rate", "Total"}));
        // A null under an object key keeps its row and merely has no text, unlike a null in an
        // array, which gets no row.
        QCOMPARE(root.children().at(1)->text(), std::nullopt);
        QCOMPARE(root.children().at(2)->text(), QStringLiteral("Yes"));
        QCOMPARE(root.children().at(3)->text(), QStringLiteral("0.25"));
        QCOMPARE(root.children().at(4)->text(), QStringLiteral("12,345"));

        JSONOutline::Node& list = *root.children().at(0);
        QVERIFY(list.isContainer());
        QVERIFY(list.children().empty()); // nothing below is made until asked for
        outline.ensureLoaded(list);
        // null and blank elements take no row; the others keep their place in the array
        QCOMPARE(labels(list), QStringList({"02", "04", "05"}));
        QCOMPARE(list.children().at(2)->text(), QStringLiteral("No"));
        // The root is at depth 0 and the list at 1, so the elements of the list are at 2.
        QCOMPARE(list.children().at(1)->depth(), 2);
    }

    void pagesOfChildren()
    {
        QJsonArray big;
        for (int i = 0; i < 450; ++i)
            big.append(QJsonObject {{"n", i}});
        JSONOutline outline {JSONValue(QJsonValue(big))};
        JSONOutline::Node& root = outline.root();
        outline.ensureLoaded(root);
        QCOMPARE(qsizetype(root.children().size()), JSONOutline::pageSize);
        QVERIFY(root.hasMore());
        QVERIFY(root.children().front()->children().empty());
        outline.ensureLoaded(root); // already loaded: no second page
        QCOMPARE(qsizetype(root.children().size()), JSONOutline::pageSize);
        // loadMore returns how many rows it added. Of the 450 elements the first page took 200,
        // this call takes 200 more and the next one the last 50.
        QCOMPARE(outline.loadMore(root), 200);
        QCOMPARE(outline.loadMore(root), 50);
        QVERIFY(!root.hasMore());
        QCOMPARE(outline.loadMore(root), 0);
        QCOMPARE(root.children().back()->label(), QStringLiteral("450"));
    }

    void scalarRootAndEmptyContainers()
    {
        JSONOutline text(JSONValue::fromString(QStringLiteral("plain")));
        QVERIFY(!text.root().isContainer());
        QCOMPARE(text.root().text(), QStringLiteral("plain"));
        JSONOutline empty(JSONValue::parse("{}"));
        // Loading an empty container is allowed and leaves no further page to ask for.
        empty.ensureLoaded(empty.root());
        QVERIFY(empty.root().children().empty());
        QVERIFY(!empty.root().hasMore());
    }
};

QV_TEST_CLASS(JSONOutlineTest)
#include "JSONOutlineTest.moc"
