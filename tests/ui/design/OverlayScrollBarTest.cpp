/*
 * Checks a scroll bar that floats over a list's content instead of standing beside it. Each test
 * builds its own Rig, a shown list with the bar installed, then moves either the list's own
 * QScrollBar or the overlay and reads what the other did. The overlay fades over time, so a test
 * that needs its thumb waits for full visibility first.
 */
#include "TestRegistry.h"

#include "Snapshot.h"
#include "ui/design/OverlayScrollBar.h"

#include <QApplication>
#include <QCursor>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

using namespace qv;
using namespace qv::VitrelUI;

namespace {

// A list of `rows` rows in a 300 by 200 window, with the bar installed.
struct Rig
{
    QListWidget list;
    OverlayScrollBar* bar;

    explicit Rig(int rows)
    {
        for (int i = 0; i < rows; ++i)
            list.addItem(QStringLiteral("Conversation %1").arg(i));
        // Per pixel, the scroll value counts pixels of content. Per item it would count rows, and
        // the 400 set below would be cut to fewer than 200.
        list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        bar = OverlayScrollBar::install(&list);
        list.resize(300, 200);
        list.show();
        QVERIFY2(QTest::qWaitForWindowExposed(&list, qv::test::stateTimeoutMs), "shown");
        // Pending layout and range updates settle here, before a test measures anything.
        QCoreApplication::processEvents();
    }
};

} // namespace

class OverlayScrollBarTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void takesNoRoomAndShowsOnlyWhenThereIsMoreToSee_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("scrollable");
        QTest::newRow("a long list") << 200 << true;
        QTest::newRow("a list that fits") << 3 << false;
    }
    void takesNoRoomAndShowsOnlyWhenThereIsMoreToSee()
    {
        QFETCH(int, rows);
        QFETCH(bool, scrollable);
        Rig rig(rows);
        QCOMPARE(rig.list.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // Only the frame on both sides is taken from the list's width, so the bar covers content
        // rather than narrowing it.
        QCOMPARE(rig.list.viewport()->width(), rig.list.width() - 2 * rig.list.frameWidth());
        QCOMPARE(rig.bar->isScrollable(), scrollable);
        QCOMPARE(rig.bar->isVisible(), scrollable);
        QCOMPARE(rig.bar->geometry().right(), rig.list.viewport()->geometry().right());
        QCOMPARE(rig.bar->height(), rig.list.viewport()->height());
    }

    void showsWhileScrollingThenFades()
    {
        Rig rig(200);
        // A scrollable bar is a shown widget even at rest; visibility() is its fade level, from 0
        // to 1.
        QCOMPARE(rig.bar->visibility(), 0.0);
        rig.list.verticalScrollBar()->setValue(400);
        QTRY_COMPARE(rig.bar->visibility(), 1.0);
        test::saveSnapshot(rig.list.grab().toImage(), QStringLiteral("overlay-scroll-bar"));
        // The thumb follows the value: a third of the way down the content is a third down the track.
        const QRectF thumb = rig.bar->thumbRect();
        QVERIFY(thumb.top() > 3);
        QVERIFY(thumb.height() >= OverlayScrollBar::minimumThumb);
        // With the pointer elsewhere it fades a moment later.
        QCursor::setPos(rig.list.mapToGlobal(QPoint(-200, -200)));
        // Sent by hand, so the list hears that the pointer left even where moving the cursor
        // delivers no event.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&rig.list, &leave);
        QTRY_VERIFY_WITH_TIMEOUT(rig.bar->visibility() < 0.01, test::stateTimeoutMs);
    }

    void theThumbDragsAndTheTrackPages()
    {
        Rig rig(200);
        QScrollBar* value = rig.list.verticalScrollBar();
        // One pixel of scrolling wakes the bar yet leaves the thumb near the top, with room for
        // the 60 pixel drag.
        rig.list.verticalScrollBar()->setValue(1);
        QTRY_COMPARE(rig.bar->visibility(), 1.0);
        const QRectF thumb = rig.bar->thumbRect();
        const QPoint grip = thumb.center().toPoint();
        QTest::mousePress(rig.bar, Qt::LeftButton, Qt::NoModifier, grip);
        QTest::mouseMove(rig.bar, grip + QPoint(0, 60));
        QTest::mouseRelease(rig.bar, Qt::LeftButton, Qt::NoModifier, grip + QPoint(0, 60));
        // The content is far longer than the track, so 60 pixels of thumb travel must scroll more
        // than 100 pixels.
        QVERIFY(value->value() > 100);
        const int dragged = value->value();
        // Below the thumb, a click moves a page on.
        const QPoint below(grip.x(), rig.bar->height() - 4);
        QTest::mouseClick(rig.bar, Qt::LeftButton, Qt::NoModifier, below);
        // The last page may be a short one, hence the cap at the maximum.
        QCOMPARE(value->value(), std::min(value->maximum(), dragged + value->pageStep()));
    }
};

QV_TEST_CLASS(OverlayScrollBarTest)
#include "OverlayScrollBarTest.moc"
