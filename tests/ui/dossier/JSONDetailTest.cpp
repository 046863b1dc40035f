#include "TestRegistry.h"

#include "DossierTestSupport.h"
#include "Snapshot.h"

#include "ui/dossier/JSONDetail.h"
#include "ui/dossier/JSONTreeView.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace qv;

namespace {

using Row = JSONTreeView::Row;

// Each row as "kind:label=text" at the given width, hairlines left out.
QStringList describe(const JSONTreeView& tree, int width = 560)
{
    QStringList out;
    for (const Row& row : tree.rows(width)) {
        switch (row.kind) {
        case Row::Kind::hairline:
            continue;
        case Row::Kind::memberValue:
            out.append(row.label + QLatin1Char('=') + row.text);
            break;
        case Row::Kind::memberContainer:
        case Row::Kind::elementContainer:
            out.append(row.label + (row.open ? QStringLiteral(":") : QStringLiteral(">")));
            break;
        case Row::Kind::elementValue:
            out.append(QStringLiteral("- ") + row.text);
            break;
        case Row::Kind::rootValue:
            out.append(row.text);
            break;
        case Row::Kind::more:
            out.append(row.label);
            break;
        }
    }
    return out;
}

double indentOf(const JSONTreeView& tree, const QString& label)
{
    for (const Row& row : tree.rows(560)) {
        if (row.label == label)
            return row.x;
    }
    return -1;
}

// A text that changes script at every letter, `pairs` Latin and Hebrew letters in turn.
QString alternating(int pairs)
{
    return QString(QStringLiteral("a\u05D0")).repeated(pairs);
}

// A metric's data whose notes are `count` such texts.
JSONValue notes(int count, int pairs)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(alternating(pairs));
    return JSONValue(QJsonValue(QJsonObject {{QStringLiteral("notes"), list}}));
}

// Every row's place and contents, to tell two layouts apart.
QStringList geometry(const JSONTreeView& tree, int width = 560)
{
    QStringList out;
    for (const Row& row : tree.rows(width))
        out.append(QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(int(row.kind))
                       .arg(row.x)
                       .arg(row.y)
                       .arg(row.height)
                       .arg(row.label, row.text)
                       .arg(row.measured));
    return out;
}

// A key of 9,990 letters that change script at every letter, told from the others by its number.
QString longKey(int number)
{
    return alternating(4'995) + QString::number(number);
}

} // namespace

class JSONDetailTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void rows_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("keys in code-point order") << R"({"b":1,"B":2,"a":3})" << QStringList({"B=2", "A=3", "B=1"});
        QTest::newRow("null under a key is a dash, in an array nothing")
            << R"({"k":null,"list":[null,"x"]})" << QStringList({"K=\u2014", "List:", "- x"});
        QTest::newRow("booleans") << R"({"ok":true,"list":[false]})" << QStringList({"List:", "- No", "Ok=Yes"});
        QTest::newRow("numbers") << R"({"total":12345,"rate":0.12345})" << QStringList({"Rate=0.123", "Total=12,345"});
        QTest::newRow("array of objects is numbered")
            << R"([{"x":1},{"y":2}])" << QStringList({"01:", "X=1", "02:", "Y=2"});
        QTest::newRow("empty containers show nothing") << R"({"o":{},"a":[]})" << QStringList({"A:", "O:"});
        QTest::newRow("text shown as written") << R"({"html":"<b>bold</b>"})" << QStringList({"Html=<b>bold</b>"});
        QTest::newRow("a plain value") << R"("just text")" << QStringList({"just text"});
    }
    void rows()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, rows);
        JSONTreeView tree(JSONValue::parse(json.toUtf8()));
        QCOMPARE(describe(tree), rows);
    }

    void nestedObjectsIndentTwelvePerLevel()
    {
        JSONTreeView tree(JSONValue::parse(R"({"outer":{"inner":{"leaf":1}}})"));
        QCOMPARE(indentOf(tree, QStringLiteral("Outer")), 0.0);
        QCOMPARE(indentOf(tree, QStringLiteral("Inner")), 12.0);
        QCOMPARE(indentOf(tree, QStringLiteral("Leaf")), 24.0);
    }

    void headerOpensAndCloses()
    {
        JSONDetail closed(QStringLiteral("Also recorded"), JSONValue::parse(R"({"a":1})"), false);
        QVERIFY(!closed.isOpen());
        QVERIFY(!closed.tree());
        QVERIFY(!closed.header()->isChecked());
        QTest::mouseClick(closed.header(), Qt::LeftButton);
        QVERIFY(closed.isOpen());
        QVERIFY(closed.tree());
        QTest::mouseClick(closed.header(), Qt::LeftButton);
        QVERIFY(!closed.tree());

        JSONDetail open(QStringLiteral("Everything it measured"), JSONValue::parse(R"({"a":1})"), true);
        QVERIFY(open.tree());
        test::layOut(open, 560);
        test::snapshot(open, QStringLiteral("json-detail"));
    }

    void nestedNodesToggle()
    {
        JSONTreeView tree(JSONValue::parse(R"({"outer":{"leaf":1}})"));
        QCOMPARE(describe(tree), QStringList({"Outer:", "Leaf=1"}));
        const JSONOutline::Node* outer = tree.outline().root().children().front().get();
        tree.toggle(outer);
        QCOMPARE(describe(tree), QStringList({"Outer>"}));
        tree.toggle(outer);
        QCOMPARE(describe(tree), QStringList({"Outer:", "Leaf=1"}));
    }

    void soundTextsAreMeasuredOncePerWidth()
    {
        QJsonObject object;
        for (int i = 0; i < 10; ++i)
            object.insert(
                QStringLiteral("key%1").arg(i), QStringLiteral("A sound sentence of a few words, %1.").arg(i));
        JSONTreeView tree {JSONValue(QJsonValue(object))};
        tree.resize(560, 400);
        tree.rows(560);
        QCOMPARE(tree.textMeasurings(), 10);
        QCOMPARE(tree.estimatedRows(), 0);
        tree.rows(400);
        tree.rows(560);
        tree.rows(400);
        tree.heightForWidth(560);
        QCOMPARE(tree.textMeasurings(), 20);
    }

    void longTextsAreMeasuredOnlyOnScreen()
    {
        QScrollArea area;
        area.setWidgetResizable(true);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.resize(560, 460);
        // As the analyzer sheet holds it.
        auto* detail = new JSONDetail(QStringLiteral("Everything it measured"), notes(40, 1'000), true);
        JSONTreeView* tree = detail->tree();
        area.setWidget(detail);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        area.grab();
        const auto texts = [tree] {
            return std::count_if(tree->rows().begin(), tree->rows().end(),
                [](const Row& row) { return row.kind == Row::Kind::elementValue; });
        };
        QCOMPARE(texts(), 40);
        // The texts a screen shows are measured (a text of 2,000 letters takes some 30 lines) and
        // no more; the rest take estimated heights.
        const int shown = tree->textMeasurings();
        QVERIFY2(shown >= 1 && shown <= 4, qPrintable(QString::number(shown)));
        QVERIFY(tree->estimatedRows() >= 40 - shown);

        // Laid out again at the same width, nothing is measured again.
        tree->heightForWidth(tree->width());
        area.grab();
        QCOMPARE(tree->textMeasurings(), shown);

        // At the end of the tree, the texts shown there are measured, and those passed over are not.
        QCoreApplication::processEvents();
        QVERIFY(area.verticalScrollBar()->maximum() > 0);
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
        test::snapshot(area, QStringLiteral("json-detail-long-texts-end"));
        const int atEnd = tree->textMeasurings();
        QVERIFY2(atEnd > shown && atEnd <= 2 * shown + 2, qPrintable(QString::number(atEnd)));
        QVERIFY(tree->estimatedRows() >= 40 - atEnd);
    }

    // "Show more" lays out the page it brings and moves the rows below, as a whole layout would place them.
    void showMoreLaysOutOnlyItsPage()
    {
        QJsonArray digits;
        for (int i = 0; i < 1'100; ++i)
            digits.append(i % 10);
        const JSONValue value(QJsonValue(QJsonObject {{QStringLiteral("after"), QStringLiteral("Above the list")},
            {QStringLiteral("digits"), digits}, {QStringLiteral("zeta"), QStringLiteral("Below the list")}}));
        JSONTreeView tree(value);
        tree.rows(560);
        const JSONOutline::Node* list = tree.outline().root().children().at(1).get();
        QCOMPARE(list->name(), QStringLiteral("digits"));
        for (int press = 1; press <= 4; ++press) {
            const qsizetype before = tree.rowLayouts();
            tree.showMore(list);
            QCOMPARE(tree.rowLayouts() - before, JSONOutline::pageSize);
            JSONTreeView whole(value);
            whole.outline().ensureLoaded(whole.outline().root());
            whole.outline().loadMore(*whole.outline().root().children().at(1), (press + 1) * JSONOutline::pageSize);
            QCOMPARE(geometry(tree), geometry(whole));
            QCOMPARE(tree.heightForWidth(560), whole.heightForWidth(560));
        }
        QCOMPARE(describe(tree).constLast(), QStringLiteral("Zeta=Below the list"));
        QVERIFY(describe(tree).contains(QStringLiteral("Show more (100 not shown)")));
        tree.showMore(list);
        QVERIFY(!list->hasMore());
        QVERIFY(std::none_of(
            tree.rows().begin(), tree.rows().end(), [](const Row& row) { return row.kind == Row::Kind::more; }));
    }

    // Texts measured as they come on screen move the rows below them to where a whole layout puts them.
    void measuredTextsMoveTheRowsBelow()
    {
        QJsonObject object = notes(40, 1'000).anyValue().toObject();
        object.insert(QStringLiteral("zeta"), QStringLiteral("Last"));
        JSONTreeView tree {JSONValue(QJsonValue(object))};
        tree.resize(560, 460);
        tree.grab(QRect(0, 0, 560, 460));
        QVERIFY(tree.textMeasurings() > 0);
        const QStringList measuredOnScreen = geometry(tree);
        // Laid out whole again, the kept heights give the same places.
        tree.rows(400);
        QCOMPARE(geometry(tree), measuredOnScreen);
    }

    // A long key is humanised once and drawn as a kept line: painted again, or at another width, its
    // label is not measured again.
    void longKeysAreMeasuredOnce()
    {
        QJsonObject object;
        for (int i = 0; i < 200; ++i)
            object.insert(longKey(i), i);
        JSONTreeView tree {JSONValue(QJsonValue(object))};
        tree.resize(560, tree.heightForWidth(560));
        const QRect screen(0, 0, 560, 460);
        tree.grab(screen);
        const int shown = tree.labelMeasurings();
        QVERIFY2(shown > 5 && shown < 40, qPrintable(QString::number(shown)));
        tree.grab(screen);
        tree.rows(400);
        tree.grab(screen);
        QCOMPARE(tree.labelMeasurings(), shown);
        QCOMPARE(tree.rows(560).at(0).label, JSONValue::humanize(longKey(0)));
        test::snapshot(tree, QStringLiteral("json-detail-long-keys"));
    }

    void largeTreesOpenOnlyAPage()
    {
        JSONTreeView tree(JSONValue(QJsonValue(test::hugeTree(2))));
        const std::vector<Row>& rows = tree.rows(560);
        // The top level, the first page of the long array and a few hundred rows opened by themselves.
        QVERIFY(rows.size() < 2000);
        QVERIFY(std::any_of(rows.begin(), rows.end(), [](const Row& row) { return row.kind == Row::Kind::more; }));
        qsizetype made = 0;
        for (const auto& child : tree.outline().root().children())
            made += qsizetype(child->children().size());
        // The messages' first page; the stats come after the rows that open by themselves, so closed.
        QCOMPARE(made, JSONOutline::pageSize);
        QVERIFY(describe(tree).contains(QStringLiteral("Stats>")));
        QCOMPARE(describe(tree).constLast(), QStringLiteral("Version=3"));
    }
};

QV_TEST_CLASS(JSONDetailTest)
#include "JSONDetailTest.moc"
