#include "TabChain.h"
#include "TestRegistry.h"

#include "ui/design/FocusMark.h"
#include "ui/design/LazyRows.h"
#include "ui/design/ReadingOrder.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTest>

using namespace qv;
using namespace qv::VitrelUI;
using namespace qv::test;

namespace {

QPushButton* button(const QString& text)
{
    return new QPushButton(text);
}

// Whether the window's chain is one ring through every widget in it, each link the same both ways.
QString chainFault(QWidget* window)
{
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    QSet<QWidget*> met;
    QWidget* at = window;
    for (qsizetype step = 0; step <= all.size(); ++step) {
        QWidget* next = at->nextInFocusChain();
        if (next->previousInFocusChain() != at)
            return QStringLiteral("a link differs back from ") + stopName(next);
        at = next;
        if (at == window)
            break;
        if (met.contains(at))
            return QStringLiteral("a ring without the window at ") + stopName(at);
        met.insert(at);
    }
    for (QWidget* widget : all)
        if (widget->window() == window && !met.contains(widget))
            return QStringLiteral("left out of the ring: ") + stopName(widget);
    return {};
}

} // namespace

// A part made after its window opened joins the end of the window's Tab chain; put where it is read, Tab
// meets it in reading order and still comes round, both ways.
class ReadingOrderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tabMeetsAPartMadeLaterWhereItIsRead_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QStringList>("read");

        QTest::newRow("a column between two buttons")
            << QStringLiteral("column") << QStringList {"Top", "One", "Two", "Bottom"};
        QTest::newRow("a part read first in its window")
            << QStringLiteral("first") << QStringList {"One", "Two", "Top", "Bottom"};
        // A grid's items stand in the order they were added; they are read row by row.
        QTest::newRow("a grid filled from its last row")
            << QStringLiteral("grid") << QStringList {"Top", "One", "Two", "Three", "Bottom"};
        // A lazy list takes no focus itself and makes its rows later, right after itself.
        QTest::newRow("a lazy list whose rows are made later")
            << QStringLiteral("lazy") << QStringList {"Top", "Row 0", "Row 1", "Row 2", "Bottom"};
    }

    void tabMeetsAPartMadeLaterWhereItIsRead()
    {
        QFETCH(QString, part);
        QFETCH(QStringList, read);

        QWidget window;
        window.resize(300, 400);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(button(QStringLiteral("Top")));
        column->addWidget(button(QStringLiteral("Bottom")));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QWidget* made = nullptr;
        if (part == QLatin1String("lazy")) {
            made = LazyRows::alike(3, 0, [](size_t i) -> QWidget* { return button(QStringLiteral("Row %1").arg(i)); });
        } else {
            made = new QWidget;
            if (part == QLatin1String("grid")) {
                auto* grid = new QGridLayout(made);
                grid->addWidget(button(QStringLiteral("Three")), 1, 0);
                grid->addWidget(button(QStringLiteral("Two")), 0, 1);
                grid->addWidget(button(QStringLiteral("One")), 0, 0);
            } else {
                auto* inner = new QVBoxLayout(made);
                inner->addWidget(button(QStringLiteral("One")));
                inner->addWidget(button(QStringLiteral("Two")));
            }
        }
        column->insertWidget(part == QLatin1String("first") ? 0 : 1, made);
        made->show();
        ReadingOrder::place(made);
        QCoreApplication::processEvents();

        QCOMPARE(chainFault(&window), QString());
        const TabWalk walk = walkTabs(&window);
        QVERIFY(walk.cameRound);
        QCOMPARE(walk.stops, read);
        const TabWalk back = walkTabs(&window, true);
        QStringList reversed(back.stops.rbegin(), back.stops.rend());
        while (!reversed.isEmpty() && reversed.front() != read.front())
            reversed.move(0, reversed.size() - 1);
        QCOMPARE(reversed, read);
    }

    // A long list whose rows are each one button makes them as Tab scrolls to them: each is read after the
    // row above it, never after what follows the list.
    void rowsMadeAsTabScrollsToThemAreReadInOrder()
    {
        QWidget window;
        window.resize(300, 300);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(button(QStringLiteral("Top")));
        auto* area = new QScrollArea;
        area->setFocusPolicy(Qt::NoFocus);
        area->setWidgetResizable(true);
        area->setFixedHeight(120);
        const size_t count = 3 * LazyRows::madeAtOnce;
        area->setWidget(
            LazyRows::alike(count, 0, [](size_t i) -> QWidget* { return button(QStringLiteral("Row %1").arg(i)); }));
        column->addWidget(area);
        column->addWidget(button(QStringLiteral("Bottom")));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QStringList read {QStringLiteral("Top")};
        for (size_t i = 0; i < count; ++i)
            read << QStringLiteral("Row %1").arg(i);
        read << QStringLiteral("Bottom");
        const TabWalk walk = walkTabs(&window, false, int(count) + 10);
        QVERIFY(walk.cameRound);
        QCOMPARE(walk.stops, read);
        QCOMPARE(chainFault(&window), QString());
    }

    // A holder that takes no Tab and holds no control yet stands in the chain where it was made: made after
    // the controls below it, it stands after them. A row put after it is read where the holder stands.
    void aRowPutAfterAnEmptyHolderIsReadWhereTheHolderStands_data()
    {
        QTest::addColumn<bool>("rightAfterIt");
        QTest::newRow("after what the holder holds") << false;
        QTest::newRow("right after the holder") << true;
    }

    void aRowPutAfterAnEmptyHolderIsReadWhereTheHolderStands()
    {
        QFETCH(bool, rightAfterIt);
        QWidget window;
        window.resize(300, 300);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(button(QStringLiteral("Top")));
        column->addWidget(button(QStringLiteral("Bottom")));
        auto* holder = new QWidget;
        auto* rows = new QVBoxLayout(holder);
        column->insertWidget(1, holder);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->addWidget(button(QStringLiteral("Row")));
        line->addWidget(button(QStringLiteral("Remove row")));
        rows->addWidget(row);
        row->show();
        FocusMark::placeInChain(
            holder, row, rightAfterIt ? FocusMark::Anchor::rightAfterIt : FocusMark::Anchor::afterItsControls);

        QCOMPARE(chainFault(&window), QString());
        const TabWalk walk = walkTabs(&window);
        QVERIFY(walk.cameRound);
        QCOMPARE(walk.stops, (QStringList {"Top", "Row", "Remove row", "Bottom"}));
    }

    // Put in place again and again, as a header rebuilt on every change is, with a control it keeps
    // across rebuilds and a holder that takes focus itself, the chain stays one ring in reading order.
    void aPartPutInPlaceAgainKeepsTheChainWhole_data()
    {
        QTest::addColumn<bool>("holderTakesFocus");
        QTest::newRow("a holder that takes no focus") << false;
        QTest::newRow("a holder that takes focus") << true;
    }

    void aPartPutInPlaceAgainKeepsTheChainWhole()
    {
        QFETCH(bool, holderTakesFocus);
        QWidget window;
        window.resize(300, 400);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(button(QStringLiteral("Top")));
        auto* holder = new QWidget;
        if (holderTakesFocus)
            holder->setFocusPolicy(Qt::StrongFocus);
        auto* host = new QVBoxLayout(holder);
        column->addWidget(holder);
        column->addWidget(button(QStringLiteral("Bottom")));
        auto* kept = new QPushButton(QStringLiteral("Kept"), &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QPointer<QWidget> header;
        for (int round = 0; round < 3; ++round) {
            kept->setParent(&window);
            delete header;
            header = new QWidget;
            auto* row = new QHBoxLayout(header);
            row->addWidget(button(QStringLiteral("One")));
            row->addWidget(kept);
            auto* card = new QWidget;
            card->setFocusPolicy(Qt::StrongFocus);
            auto* inside = new QHBoxLayout(card);
            inside->addWidget(button(QStringLiteral("Inside")));
            row->addWidget(card);
            host->addWidget(header);
            header->show();
            kept->show();
            ReadingOrder::place(header);
            QCOMPARE(chainFault(&window), QString());
        }
        const TabWalk walk = walkTabs(&window);
        QVERIFY(walk.cameRound);
        QStringList read {QStringLiteral("Top"), QStringLiteral("One"), QStringLiteral("Kept"),
            QStringLiteral("QWidget"), QStringLiteral("Inside"), QStringLiteral("Bottom")};
        if (holderTakesFocus)
            read.insert(1, QStringLiteral("QWidget"));
        QCOMPARE(walk.stops, read);
    }
};

QV_TEST_CLASS(ReadingOrderTest)
#include "ReadingOrderTest.moc"
