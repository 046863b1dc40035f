#include "TestRegistry.h"

#include "CountedCell.h"

#include "ui/stage/AdaptiveGrid.h"

#include <algorithm>

#include <QBoxLayout>
#include <QTest>

using namespace qv;
using namespace qv::test;

class AdaptiveGridTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Cells added to a grid on screen go after the ones before, each measured a few times rather
    // than once for every cell added after it, and stand where a layout of the whole grid puts them.
    void cellsAddedOnScreenGoAfterTheOthers()
    {
        QWidget page;
        page.setAttribute(Qt::WA_DontShowOnScreen);
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(0, 0, 0, 0);
        // Two columns of 211 at 440 points, 18 apart; rows 16 apart.
        auto* grid = new AdaptiveGrid(200, 18, 16);
        column->addWidget(grid);
        column->addStretch(1);
        page.resize(440, 300);
        page.show();
        constexpr int count = 600;
        const auto heightOf = [](int i) { return 30 + i % 4 * 7; };
        int measured = 0;
        QList<QWidget*> cells;
        for (int i = 0; i < count; ++i) {
            cells.append(new CountedCell(measured, heightOf(i)));
            grid->addItem(cells.last());
        }
        QCoreApplication::processEvents();
        column->activate();
        QCOMPARE(grid->count(), count);
        QVERIFY2(measured <= 10 * count, qPrintable(QStringLiteral("measured %1 times").arg(measured)));
        QCOMPARE(grid->width(), 440);
        int top = 0;
        for (int i = 0; i < count; i += 2) {
            QCOMPARE(cells[i]->geometry(), QRect(0, top, 211, heightOf(i)));
            QCOMPARE(cells[i + 1]->geometry(), QRect(229, top, 211, heightOf(i + 1)));
            top += std::max(heightOf(i), heightOf(i + 1)) + 16;
        }
        QCOMPARE(grid->heightForWidth(440), top - 16);
    }
};

QV_TEST_CLASS(AdaptiveGridTest)
#include "AdaptiveGridTest.moc"
