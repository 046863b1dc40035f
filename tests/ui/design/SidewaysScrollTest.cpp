/*
 * Checks a row that scrolls sideways: when it takes a wheel turn and when it leaves it, which
 * edges show a fade, and whether a child it was asked to keep comes back into view after a resize.
 * Each case builds its own Rig, whose constructor shows the page and runs pending events before a
 * test touches the scroll bar. The tests then act through the bar, a wheel event or a new
 * geometry, and read back the bar's value, the event's acceptance or the children's places.
 */
#include "TestRegistry.h"

#include "ui/design/SidewaysScroll.h"

#include <QApplication>
#include <QBoxLayout>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

using namespace qv;
using namespace qv::VitrelUI;

namespace {

// A row of ten 80-point boxes (800 points) in a scroller `width` points wide, inside a page that
// counts the wheel turns the row passes on.
struct Rig
{
    QWidget page;
    SidewaysScroll* row;
    QList<QWidget*> boxes;
    int passedOn = 0;

    explicit Rig(int width)
    {
        page.resize(width, 40);
        row = new SidewaysScroll(Qt::black, &page);
        auto* content = new QWidget;
        auto* layout = new QHBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (int i = 0; i < 10; ++i) {
            auto* box = new QWidget;
            box->setFixedSize(80, 30);
            layout->addWidget(box);
            boxes.append(box);
        }
        // Sizes the content to its layout, 10 x 80 = 800 points wide, before the scroller takes
        // it.
        content->adjustSize();
        row->setWidget(content);
        row->setGeometry(0, 0, width, 30);
        page.show();
        QVERIFY2(QTest::qWaitForWindowExposed(&page, qv::test::stateTimeoutMs), "shown");
        // A scroll bar clamps a value to its range, so the range has to be settled before a test
        // calls setValue.
        QCoreApplication::processEvents();
    }

    QScrollBar* bar() const { return row->horizontalScrollBar(); }

    // One wheel turn over the row; whether the row took it.
    bool turn(QPoint angle)
    {
        // The pixel delta is left null, so the turn is carried by the angle alone.
        QWheelEvent event(QPointF(10, 10), row->mapToGlobal(QPointF(10, 10)), QPoint(), angle, Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers at once, so the acceptance read next is the row's final answer.
        QApplication::sendEvent(row->viewport(), &event);
        return event.isAccepted();
    }

    // Which of the two fades show: leading, trailing.
    std::pair<bool, bool> fades() const
    {
        bool leading = false, trailing = false;
        // The fades have no accessor here, so they are picked out among the row's direct children
        // as the shown ones of exactly the fade's width. One at x = 0 counts as leading, one
        // anywhere else as trailing.
        for (QWidget* child : row->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child == row->viewport() || child->isHidden() || child->width() != SidewaysScroll::fadeWidth)
                continue;
            (child->x() == 0 ? leading : trailing) = true;
        }
        return {leading, trailing};
    }
};

} // namespace

class SidewaysScrollTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wheel_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("start");
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("value");
        // One notch is 120 eighths of a degree: 30 points.
        QTest::newRow("a vertical wheel turns the row") << 300 << 0 << QPoint(0, -120) << true << 30;
        // The turn is positive, so the value falls by one notch: 100 - 30 = 70.
        QTest::newRow("a sideways wheel turns it too") << 300 << 100 << QPoint(120, 0) << true << 70;
        QTest::newRow("at the start, back is passed on") << 300 << 0 << QPoint(0, 120) << false << 0;
        // The last value is 800 - 300 = 500, so a further turn has nowhere to go.
        QTest::newRow("at the end, on is passed on") << 300 << 500 << QPoint(0, -120) << false << 500;
        QTest::newRow("nothing hidden, nothing taken") << 900 << 0 << QPoint(0, -120) << false << 0;
    }
    void wheel()
    {
        QFETCH(int, width);
        QFETCH(int, start);
        QFETCH(QPoint, angle);
        QFETCH(bool, taken);
        QFETCH(int, value);
        Rig rig(width);
        rig.bar()->setValue(start);
        QCOMPARE(rig.turn(angle), taken);
        QCOMPARE(rig.bar()->value(), value);
    }

    void fadesMarkTheHiddenSides_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("leading");
        QTest::addColumn<bool>("trailing");
        QTest::newRow("at the start") << 300 << 0 << false << true;
        QTest::newRow("in the middle") << 300 << 200 << true << true;
        QTest::newRow("at the end") << 300 << 500 << true << false;
        QTest::newRow("all of it in view") << 900 << 0 << false << false;
    }
    void fadesMarkTheHiddenSides()
    {
        QFETCH(int, width);
        QFETCH(int, value);
        QFETCH(bool, leading);
        QFETCH(bool, trailing);
        Rig rig(width);
        rig.bar()->setValue(value);
        QCOMPARE(rig.fades(), std::make_pair(leading, trailing));
    }

    void aKeptChildStaysInViewWhenTheRoomChanges()
    {
        // Box 8 covers 640 to 720 of the content, so a 300-point view holds it whole for bar
        // values from 420 to 640.
        Rig rig(300);
        rig.row->keepInView(rig.boxes[8]);
        const auto inView = [&rig](QWidget* box) {
            const QRect shown = QRect(box->mapTo(rig.row->viewport(), QPoint(0, 0)), box->size());
            return rig.row->viewport()->rect().contains(shown);
        };
        QVERIFY(inView(rig.boxes[8]));
        // Scrolling to 0 takes the box out of view, so the last check passes only if the resize
        // brings it back.
        rig.bar()->setValue(0);
        rig.row->setGeometry(0, 0, 200, 30);
        QCoreApplication::processEvents();
        QVERIFY(inView(rig.boxes[8]));
    }
};

QV_TEST_CLASS(SidewaysScrollTest)
#include "SidewaysScrollTest.moc"
