#include "TestRegistry.h"

#include "ui/design/LazyGrid.h"
#include "ui/design/LazyRows.h"

#include <map>
#include <memory>

#include <QApplication>
#include <QBoxLayout>
#include <QDeadlineTimer>
#include <QMap>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThread>

using namespace qv;
using namespace qv::VitrelUI;

namespace {

// Cells that turn out twice as tall as estimated, so every made row moves what follows it.
class Cells : public LazyGrid
{
public:
    explicit Cells(size_t count, Making making = Making::inOrder, double minimumColumn = 0)
        : LazyGrid(count, minimumColumn, 10, 10, making)
    {
    }

    // Each cell takes longer to make than a turn may spend, so every turn makes one row: the grid
    // as a slow machine runs it, whatever the speed of this one.
    bool slow = false;

    static constexpr int estimate = 20;
    static constexpr int made = 40;

protected:
    QWidget* makeCell(size_t index) override
    {
        if (slow)
            QThread::msleep(sliceMs + 1);
        auto* cell = new QWidget;
        cell->setObjectName(QString::number(index));
        cell->setFixedHeight(made);
        return cell;
    }

    int estimatedHeight(size_t, int) const override { return estimate; }
};

// Cells whose content stands inside a box inside the cell, as a text stands in a plate: a change of
// the content's height reaches the cell's own height only once the box's layout has taken it in.
class Boxes : public LazyGrid
{
public:
    explicit Boxes(size_t count)
        : LazyGrid(count, 0, 10, 10, Making::nearScreen)
    {
        measureWhenTold();
    }

    // The content of cell `index`.
    QWidget* content(int index) const { return cell(index)->findChild<QWidget*>(QStringLiteral("content")); }

protected:
    QWidget* makeCell(size_t) override
    {
        auto* cell = new QWidget;
        auto* box = new QWidget(cell);
        auto* content = new QWidget(box);
        content->setObjectName(QStringLiteral("content"));
        content->setFixedHeight(Cells::made);
        (new QVBoxLayout(box))->addWidget(content);
        box->layout()->setContentsMargins(0, 0, 0, 0);
        (new QVBoxLayout(cell))->addWidget(box);
        cell->layout()->setContentsMargins(0, 0, 0, 0);
        return cell;
    }

    int estimatedHeight(size_t, int) const override { return Cells::estimate; }
};

// A scroll area 400 x 300 over a column of `first`, a marker and `second`, as the dossier's tabs
// stack their sections.
struct Page
{
    QScrollArea area;
    Cells* first;
    QWidget* marker;
    Cells* second;

    explicit Page(size_t firstCount, size_t secondCount = 0, LazyGrid::Making making = LazyGrid::Making::inOrder,
        bool slow = false)
    {
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        first = new Cells(firstCount, making);
        first->slow = slow;
        marker = new QWidget;
        marker->setFixedHeight(30);
        second = new Cells(secondCount, making);
        layout->addWidget(first);
        layout->addWidget(marker);
        layout->addWidget(second);
        area.setWidgetResizable(true);
        area.setWidget(column);
        area.resize(400, 300);
        area.show();
        QVERIFY2(QTest::qWaitForWindowExposed(&area, qv::test::stateTimeoutMs), "shown");
    }

    QScrollBar* bar() const { return area.verticalScrollBar(); }
    int markerTop() const { return marker->mapTo(area.viewport(), QPoint()).y(); }
    int screen() const { return area.viewport()->height(); }
    // Where cell `index` of the first grid is shown, in the viewport.
    QRect shownAt(int index) const
    {
        const QWidget* cell = first->cell(index);
        return QRect(cell->mapTo(area.viewport(), QPoint()), cell->size());
    }

    // Whether the first grid, made around the screen, has made every row within a screenful of what
    // it shows (single column, cells 10 apart): what is not made lies past that screenful.
    bool madeAroundTheScreen() const
    {
        const QRect visible = QRect(first->mapTo(area.viewport(), QPoint()), first->size()) & area.viewport()->rect();
        const int lead = visible.height();
        int onScreen = -1;
        for (int i = 0; i < first->count() && onScreen < 0; ++i) {
            if (first->cell(i) && shownAt(i).intersects(visible))
                onScreen = i;
        }
        if (onScreen < 0)
            return false;
        for (int i = onScreen; i < first->count() && first->cell(i); ++i) {
            if (i + 1 < first->count() && !first->cell(i + 1) && shownAt(i).bottom() + 11 <= visible.bottom() + lead)
                return false;
        }
        for (int i = onScreen; i >= 0 && first->cell(i); --i) {
            if (i > 0 && !first->cell(i - 1) && shownAt(i).top() - 10 >= visible.top() - lead)
                return false;
        }
        return true;
    }

    // The first made cell wholly on screen, and the viewport's rows of every made cell on screen.
    std::pair<int, QMap<int, int>> madeOnScreen() const
    {
        int whole = -1;
        QMap<int, int> tops;
        for (int i = 0; i < first->count(); ++i) {
            if (!first->cell(i))
                continue;
            const QRect at = shownAt(i);
            if (at.intersects(area.viewport()->rect()))
                tops.insert(i, at.top());
            if (whole < 0 && at.top() >= 0 && at.bottom() < screen())
                whole = i;
        }
        return {whole, tops};
    }
};

// A row whose height follows its width, counting how often it is asked.
class CountedRow : public QWidget
{
public:
    explicit CountedRow(int* asked)
        : asked_(asked)
    {
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        ++*asked_;
        return 20 + 4000 / std::max(width, 1);
    }

private:
    int* asked_;
};

// Cells are made in order: the first `builtCount()` are made and no other.
bool madeInOrder(const LazyGrid& grid)
{
    for (int i = 0; i < grid.count(); ++i) {
        if (bool(grid.cell(i)) != (i < grid.builtCount()))
            return false;
    }
    return true;
}

} // namespace

class LazyGridTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Opening makes the first screenful and a screenful of lead, no more; the estimates of the rest
    // still count in the height, so the scroll bar spans the whole list.
    void opensWithWhatIsNearTheScreen()
    {
        Page page(1000);
        QTRY_VERIFY(page.first->builtCount() > 0);
        QApplication::processEvents();
        QVERIFY(madeInOrder(*page.first));
        // 300 points shown and 300 of lead hold at most twelve rows of 40 and 10 apart.
        QVERIFY2(page.first->builtCount() <= 13, qPrintable(QString::number(page.first->builtCount())));
        QCOMPARE(page.first->cell(0)->geometry(), QRect(0, 0, page.first->width(), Cells::made));
        QCOMPARE(page.first->cell(1)->y(), Cells::made + 10);
        const int built = page.first->builtCount();
        QCOMPARE(page.first->height(), built * (Cells::made + 10) + (1000 - built) * (Cells::estimate + 10) - 10);
        QCOMPARE(page.second->builtCount(), 0);
    }

    // A jump to the end makes everything above it, in order, a slice per turn of the event loop,
    // until the last rows are made where the end now is.
    void aJumpToTheEndMakesEverythingAbove()
    {
        Page page(3000);
        QTRY_VERIFY(page.first->builtCount() > 0);
        for (int step = 0; step < 5000 && !page.second->cell(0); ++step) {
            page.bar()->setValue(page.bar()->maximum());
            QApplication::processEvents();
            QVERIFY(madeInOrder(*page.first));
        }
        QCOMPARE(page.first->builtCount(), 3000);
        QCOMPARE(page.first->height(), 3000 * (Cells::made + 10) - 10);
        QVERIFY(page.first->cell(2999)->geometry().bottom() < page.first->height());
    }

    void aroundTheScreenAJumpMakesOnlyTheEnd_data()
    {
        QTest::addColumn<bool>("slow");
        QTest::newRow("quick cells") << false;
        QTest::newRow("a turn for each row") << true;
    }

    // Made only around the screen, a jump to the end makes the last screenful and stays at the end
    // although the rows it shows are taller than estimated; scrolling back up a screenful at a time
    // makes the rows above as they come near, and what the user is looking at stays where it is
    // after every turn of the event loop, however many turns the rows take.
    void aroundTheScreenAJumpMakesOnlyTheEnd()
    {
        QFETCH(bool, slow);
        Page page(3000, 0, LazyGrid::Making::nearScreen, slow);
        QTRY_VERIFY(page.first->builtCount() > 0);
        page.bar()->setValue(page.bar()->maximum());
        QTRY_VERIFY(page.first->cell(2999));
        QTRY_VERIFY(page.madeAroundTheScreen());
        QVERIFY2(page.first->builtCount() < 40, qPrintable(QString::number(page.first->builtCount())));
        QVERIFY(!page.first->cell(1500));
        QCOMPARE(page.bar()->value(), page.bar()->maximum());
        QCOMPARE(page.markerTop() + page.marker->height(), page.screen());

        const int screen = page.screen();
        for (int step = 0; step < 20; ++step) {
            QTRY_VERIFY(page.madeAroundTheScreen());
            const int shown = page.madeOnScreen().first;
            QVERIFY(shown >= 0);
            const int at = page.shownAt(shown).top();
            // Up a screenful at a time until rows not made yet come near.
            const int built = page.first->builtCount();
            int moved = 0;
            while (page.first->builtCount() == built && moved < 20 * screen) {
                page.bar()->setValue(page.bar()->value() - screen);
                moved += screen;
                QApplication::processEvents();
            }
            QVERIFY(page.first->builtCount() > built);
            const QDeadlineTimer bound(test::stateTimeoutMs);
            while (!page.madeAroundTheScreen() && !bound.hasExpired()) {
                QCOMPARE(page.shownAt(shown).top(), at + moved);
                QApplication::processEvents();
            }
            QCOMPARE(page.shownAt(shown).top(), at + moved);
        }
    }

    // A jump into rows not made yet, on a machine that makes one row a turn: the screen is made
    // before anything off it, and a cell once shown stays where it is while the rest is made.
    void aSlowMachineFillsTheScreenFirst()
    {
        Page page(3000, 0, LazyGrid::Making::nearScreen, true);
        QTRY_VERIFY(page.first->builtCount() > 0);
        QTRY_VERIFY(page.madeAroundTheScreen());
        page.bar()->setValue(page.bar()->maximum() / 2);
        const int before = page.first->builtCount();
        QApplication::processEvents();
        QCOMPARE(page.first->builtCount(), before + 1);
        QCOMPARE(page.madeOnScreen().second.size(), 1);
        const QDeadlineTimer bound(test::stateTimeoutMs);
        while (!page.madeAroundTheScreen() && !bound.hasExpired()) {
            const QMap<int, int> shown = page.madeOnScreen().second;
            QApplication::processEvents();
            const QMap<int, int> now = page.madeOnScreen().second;
            for (auto it = shown.cbegin(); it != shown.cend(); ++it)
                QCOMPARE(now.value(it.key(), -1), it.value());
        }
        QVERIFY(page.madeAroundTheScreen());
        // The screen is full: every row on it is made.
        const auto [whole, tops] = page.madeOnScreen();
        QVERIFY(whole >= 0);
        QVERIFY(page.shownAt(tops.lastKey()).bottom() + 11 >= page.screen() || tops.lastKey() == 2999);
        for (auto it = tops.cbegin(); std::next(it) != tops.cend(); ++it)
            QCOMPARE(std::next(it).key(), it.key() + 1);
    }

    // Rows made above what is shown, taller than estimated, move the scroll area with them: the top of
    // the screen stays where it is.
    void whatIsShownStaysInPlace()
    {
        Page page(400, 400);
        QTRY_VERIFY(page.first->builtCount() > 0);
        // The marker under the first grid, 150 points down the screen: the first grid's last five rows
        // (estimated 20 tall and 10 apart) fill the screen above it, and everything above them is made.
        // Measured before the event loop turns: the turn that follows may already make rows.
        page.bar()->setValue(page.marker->y() - 150);
        const int shownAt = page.markerTop();
        QCOMPARE(shownAt, 150);
        QTRY_COMPARE(page.first->builtCount(), 400);
        // Only the five rows on screen push the marker down as they turn out taller; the 395 made
        // above them are out of sight.
        QCOMPARE(page.markerTop(), 150 + 5 * (Cells::made - Cells::estimate));
        QVERIFY(madeInOrder(*page.second));
    }

    // Cells added at the end stand at their estimate, made only as they come near the screen; the
    // cells made before stay the same cells in the same places, and any cell can be made at once.
    void appendedCellsAreMadeAsTheyComeNear()
    {
        Page page(100, 0, LazyGrid::Making::nearScreen);
        QTRY_VERIFY(page.first->builtCount() > 0);
        QApplication::processEvents();
        QList<QPointer<QWidget>> made;
        for (int i = 0; page.first->cell(i); ++i)
            made.append(page.first->cell(i));
        const int height = page.first->height();
        page.first->append(100);
        QCOMPARE(page.first->count(), 200);
        QTRY_COMPARE(page.first->height(), height + 100 * (Cells::estimate + 10));
        QCOMPARE(page.first->builtCount(), made.size());
        for (int i = 0; i < made.size(); ++i) {
            QCOMPARE(page.first->cell(i), made[i].data());
            QCOMPARE(made[i]->y(), i * (Cells::made + 10));
        }
        page.first->makeNow(150, 152);
        QVERIFY(page.first->cell(150) && page.first->cell(151) && !page.first->cell(152));
        QCOMPARE(page.first->cell(151)->y() - page.first->cell(150)->y(), Cells::made + 10);
        page.bar()->setValue(page.bar()->maximum());
        QTRY_VERIFY(page.first->cell(199));
        QTRY_VERIFY(page.madeAroundTheScreen());
        QVERIFY(!page.first->cell(120));
        for (const QPointer<QWidget>& cell : made)
            QVERIFY(cell);
    }

    void farCellsGoWhenEveryCellIsMade_data()
    {
        QTest::addColumn<bool>("atEnd");
        QTest::newRow("made at once, read at the top") << false;
        QTest::newRow("grown at the end, followed") << true;
    }

    // A grid that lets go of far cells does so also once every cell is made: cells made at once for a
    // reader at the top, or added and made one at a time at the end while the reader follows it. Those
    // near the screen stay, the rest keep their height, and nothing shown moves.
    void farCellsGoWhenEveryCellIsMade()
    {
        QFETCH(bool, atEnd);
        constexpr int cells = 300;
        Page page(atEnd ? 0 : cells, 0, LazyGrid::Making::nearScreen);
        page.first->releaseFarCells(0);
        if (!atEnd) {
            QTRY_VERIFY(page.first->builtCount() > 0);
            page.first->makeNow(0, cells);
        }
        for (int added = 0; atEnd && added < cells; ++added) {
            page.first->append(1);
            page.first->makeNow(size_t(added), size_t(added) + 1);
            QApplication::processEvents();
            page.bar()->setValue(page.bar()->maximum());
            QApplication::processEvents();
        }
        QTRY_VERIFY(!page.first->isMaking());
        const int kept = atEnd ? cells - 1 : 0;
        QTRY_VERIFY(!page.first->cell(atEnd ? 0 : cells - 1));
        QVERIFY(page.first->cell(kept));
        // Three screenfuls of 300 either side, the screen and its lead hold at most 32 rows of 40 and
        // 10 apart.
        QVERIFY2(page.first->builtCount() <= 32, qPrintable(QString::number(page.first->builtCount())));
        QCOMPARE(page.first->height(), cells * (Cells::made + 10) - 10);
        const QRect shown = page.shownAt(kept);
        QApplication::processEvents();
        QCOMPARE(page.shownAt(kept), shown);
    }

    // A whole list made for a picture keeps every cell, however far from a screen.
    void aWholeListMadeForAPictureStaysMade()
    {
        Page page(300, 0, LazyGrid::Making::nearScreen);
        page.first->releaseFarCells(0);
        page.first->makeAll();
        QTest::qWait(0);
        QApplication::processEvents();
        QCOMPARE(page.first->builtCount(), 300);
    }

    // Cells taken out leave the grid empty, with no height; they are handed over as they were, and
    // cells added after them are made anew.
    void takenCellsLeaveTheGridEmpty()
    {
        Page page(100, 0, LazyGrid::Making::nearScreen);
        QTRY_VERIFY(page.first->builtCount() > 0);
        const int built = page.first->builtCount();
        const std::vector<QWidget*> taken = page.first->takeCells();
        QCOMPARE(int(taken.size()), built);
        QCOMPARE(taken.front()->objectName(), "0");
        QCOMPARE(page.first->count(), 0);
        QCOMPARE(page.first->builtCount(), 0);
        QCOMPARE(page.first->cell(0), nullptr);
        QCOMPARE(page.first->heightForWidth(page.first->width()), 0);
        page.first->append(3);
        page.first->makeNow(0, 3);
        QCOMPARE(page.first->cell(0)->objectName(), "0");
        QVERIFY(page.first->cell(0) != taken.front());
        QCOMPARE(page.first->heightForWidth(page.first->width()), 3 * (Cells::made + 10) - 10);
        qDeleteAll(taken);
    }

    // Cells that say when they grow are measured once made and again only when named: a cell that
    // changes size without saying so keeps its place and height; named, it is measured alone, at
    // once, and what follows moves with it. Other grids measure every made cell again whenever one
    // asks.
    void cellsThatTellAreMeasuredOnlyWhenNamed_data()
    {
        QTest::addColumn<bool>("told");
        QTest::newRow("cells that tell") << true;
        QTest::newRow("other cells") << false;
    }

    void cellsThatTellAreMeasuredOnlyWhenNamed()
    {
        QFETCH(bool, told);
        Page page(10);
        if (told)
            page.first->measureWhenTold();
        QTRY_COMPARE(page.first->builtCount(), 10);
        QApplication::processEvents();
        const int measured = page.first->measuredCount();
        QWidget* grown = page.first->cell(2);
        const int below = page.first->cell(3)->y();
        const int marker = page.markerTop();
        grown->setFixedHeight(Cells::made + 25);
        QTest::qWait(0);
        QApplication::processEvents();
        if (told) {
            QCOMPARE(page.first->measuredCount(), measured);
            QCOMPARE(page.first->cell(3)->y(), below);
            page.first->remeasure(grown);
            QCOMPARE(page.first->cell(3)->y(), below + 25);
            QCOMPARE(page.markerTop(), marker + 25);
            QCOMPARE(page.first->measuredCount(), measured + 1);
        } else {
            QTRY_COMPARE(page.first->cell(3)->y(), below + 25);
            QVERIFY(page.first->measuredCount() >= measured + page.first->builtCount());
        }
        QCOMPARE(grown->height(), Cells::made + 25);
    }

    // Given a new width, cells that say when they grow are measured as they now stand at it: a
    // content made taller just before (as a text held to the new width is) counts at once, though the
    // layouts around it have not had a turn of the event loop to take it in.
    void aNewWidthMeasuresCellsAsTheyNowStand()
    {
        QWidget window;
        window.resize(400, 400);
        auto* grid = new Boxes(5);
        grid->setParent(&window);
        grid->setGeometry(0, 0, 400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, qv::test::stateTimeoutMs));
        QTRY_COMPARE(grid->builtCount(), 5);
        QApplication::processEvents();
        QCOMPARE(grid->cell(1)->y(), Cells::made + 10);
        const int measured = grid->measuredCount();
        for (int i = 0; i < grid->count(); ++i)
            grid->content(i)->setFixedHeight(Cells::made + 20);
        grid->resize(grid->width() - 50, grid->height());
        QCOMPARE(grid->cell(0)->height(), Cells::made + 20);
        QCOMPARE(grid->cell(1)->y(), Cells::made + 20 + 10);
        QCOMPARE(grid->measuredCount(), measured + 5);
    }

    // A long list of alike rows asked for its height at widths in turn, as nested layouts and a scroll
    // area with its bar and without ask: each row not made is estimated once at each width, and the
    // first row is measured once a width, not once for every row.
    void alikeRowsAreEstimatedOnceAWidth()
    {
        constexpr size_t rows = 20000;
        int firstAsked = 0;
        int othersAsked = 0;
        size_t extras = 0;
        std::unique_ptr<LazyRows> grid(LazyRows::alike(
            rows, 4, [&](size_t index) -> QWidget* { return new CountedRow(index == 0 ? &firstAsked : &othersAsked); },
            [&extras](size_t index, int width) {
                ++extras;
                return double(index % 3) * 2000 / std::max(width, 1);
            }));
        const int widths[] = {300, 400, 284, 400, 300, 284};
        std::map<int, int> heights;
        for (int round = 0; round < 10; ++round) {
            for (const int width : widths) {
                const int height = grid->heightForWidth(width);
                QCOMPARE(heights.try_emplace(width, height).first->second, height);
            }
        }
        QCOMPARE(heights.size(), size_t(3));
        QVERIFY2(firstAsked <= 2 * 10 * int(std::size(widths)), qPrintable(QString::number(firstAsked)));
        // Three widths, and the one it was made at (none yet).
        QVERIFY2(extras <= 4 * (rows + 1), qPrintable(QString::number(extras)));
        // Each row's own text still counts: made rows stand at their height, the others at the first's
        // and what their text adds.
        int expected = 4 * int(rows - 1);
        for (size_t i = 0; i < rows; ++i)
            expected += 30 + (i < LazyRows::madeAtOnce ? 0 : int(i % 3) * 5);
        QCOMPARE(heights.at(400), expected);
    }

    void columns_data()
    {
        QTest::addColumn<double>("minimumColumn");
        QTest::addColumn<int>("columns");
        QTest::newRow("one column") << 0.0 << 1;
        QTest::newRow("three of at least 120") << 120.0 << 3;
        QTest::newRow("wider than the grid") << 500.0 << 1;
    }

    void columns()
    {
        QFETCH(double, minimumColumn);
        QFETCH(int, columns);
        QScrollArea area;
        auto* grid = new Cells(7, LazyGrid::Making::inOrder, minimumColumn);
        area.setWidgetResizable(true);
        area.setWidget(grid);
        area.resize(400, 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area, qv::test::stateTimeoutMs));
        QTRY_COMPARE(grid->builtCount(), 7);
        QCOMPARE(grid->columnCount(), columns);
        const int width = (grid->width() - (columns - 1) * 10) / columns;
        QCOMPARE(grid->cell(columns - 1)->y(), 0);
        QVERIFY(qAbs(grid->cell(0)->width() - width) <= 1);
        QCOMPARE(grid->cell(columns % 7)->y(), columns < 7 ? Cells::made + 10 : 0);
    }
};

QV_TEST_CLASS(LazyGridTest)
#include "LazyGridTest.moc"
