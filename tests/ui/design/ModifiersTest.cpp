/*
 * Checks the design system's frames, page gutter, entrance animation and scene stack. Painted
 * shapes are tested through their path elements or by sampling chosen pixels. Animations are
 * tested by their state right after the change and then by polling until they settle. The
 * reduce-motion switch is set through a static call and outlives a test function, so the motion
 * tests set it before they create their widgets.
 */
#include "TestRegistry.h"

#include "DesignTestSupport.h"
#include "ScratchSettings.h"

#include "core/design/MotionSettings.h"
#include "ui/design/ChromeFrame.h"
#include "ui/design/Entrance.h"
#include "ui/design/SceneStack.h"
#include "ui/design/VitrelPaint.h"

#include <QTest>

using namespace qv;
using namespace qv::VitrelUI;

class ModifiersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registrationTick_data()
    {
        QTest::addColumn<int>("corner");
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("bend");
        QTest::addColumn<QPointF>("end");
        const QRectF r(10, 20, 9, 9);
        // Only the top leading tick bends at its own corner; the other three share one path, from
        // (10, 29) through (19, 29) to (19, 20).
        QTest::newRow("top leading runs along the left and top")
            << int(VitrelPaint::Corner::TopLeading) << r.bottomLeft() << r.topLeft() << r.topRight();
        QTest::newRow("top trailing draws the bottom-right L")
            << int(VitrelPaint::Corner::TopTrailing) << r.bottomLeft() << r.bottomRight() << r.topRight();
        QTest::newRow("bottom leading draws the bottom-right L")
            << int(VitrelPaint::Corner::BottomLeading) << r.bottomLeft() << r.bottomRight() << r.topRight();
        QTest::newRow("bottom trailing") << int(VitrelPaint::Corner::BottomTrailing) << r.bottomLeft()
                                         << r.bottomRight() << r.topRight();
    }
    void registrationTick()
    {
        QFETCH(int, corner);
        QFETCH(QPointF, start);
        QFETCH(QPointF, bend);
        QFETCH(QPointF, end);
        const QPainterPath path = VitrelPaint::registrationTick(QRectF(10, 20, 9, 9), VitrelPaint::Corner(corner));
        QCOMPARE(path.elementCount(), 3);
        QCOMPARE(QPointF(path.elementAt(0)), start);
        QCOMPARE(QPointF(path.elementAt(1)), bend);
        QCOMPARE(QPointF(path.elementAt(2)), end);
    }

    void cardDefaults()
    {
        CardFrame card(new QWidget);
        card.resize(200, 100);
        const QImage image = test::renderTransparent(card);
        QCOMPARE(image.pixelColor(100, 50).name(), Vitrel::Palette::surface.name());
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0); // outside the 22-point rounding
        QVERIFY(image.pixelColor(100, 0) != image.pixelColor(100, 50)); // the border lies inside the edge
    }

    void plateFrameIsTickedByDefault()
    {
        PlateFrame plate(new QWidget);
        plate.resize(200, 100);
        const QImage image = test::renderTransparent(plate);
        QVERIFY(qAlpha(image.pixel(1, 4)) > 0);
        // At a 16-point rounding, pixel (1, 4) lies about 18.5 points from the centre of the
        // corner's arc, so the body does not reach it. The last argument turns the ticks off,
        // which must leave that pixel clear.
        PlateFrame plain(new QWidget, Vitrel::Palette::surface, 16, false);
        plain.resize(200, 100);
        QCOMPARE(qAlpha(test::renderTransparent(plain).pixel(1, 4)), 0);
    }

    void pageGutter_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("gutter");
        // The gutter grows more slowly than the page: 20 of 300 is about 7 percent, 31 of 600
        // about 5, and 60 of 2000 only 3.
        QTest::newRow("narrow") << 300 << 20;
        QTest::newRow("middle") << 600 << 31;
        QTest::newRow("wide") << 2000 << 60;
    }
    void pageGutter()
    {
        QFETCH(int, width);
        QFETCH(int, gutter);
        GutteredPage page(new QWidget);
        page.resize(width, 100);
        test::layOutAndGrab(page, width);
        QCOMPARE(page.layout()->contentsMargins(), QMargins(gutter, 0, gutter, 0));
    }

    void entranceRisesIntoPlace()
    {
        Vitrel::Motion::setReduceMotion(false);
        QWidget target;
        auto* entrance = new Entrance(&target, 2);
        // Nothing has been shown yet: the start state is fully transparent and 14 points out of
        // place.
        QCOMPARE(entrance->opacity(), 0.0);
        QCOMPARE(entrance->offset(), 14.0);
        entrance->setShown(true);
        // The QTRY macros run the event loop and retry until the condition holds or time runs out,
        // which lets the animation advance.
        QTRY_VERIFY(entrance->opacity() > 0.999);
        QTRY_VERIFY(std::abs(entrance->offset()) < 0.05);
    }

    void reducedEntranceOnlyFades()
    {
        Vitrel::Motion::setReduceMotion(true);
        QWidget target;
        auto* entrance = new Entrance(&target, 8);
        entrance->setShown(true);
        // Read before the event loop runs again, so a displacement at the start of the fade would
        // be caught.
        QCOMPARE(entrance->offset(), 0.0); // not displaced while it fades in
        QTRY_COMPARE(entrance->opacity(), 1.0);
        Vitrel::Motion::setReduceMotion(false);
    }

    void sceneStackChangesAtOnceAndAnimatesThePicture_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::newRow("slide and fade") << false;
        QTest::newRow("reduced motion cross-fades") << true;
    }
    void sceneStackChangesAtOnceAndAnimatesThePicture()
    {
        QFETCH(bool, reduced);
        Vitrel::Motion::setReduceMotion(reduced);
        SceneStack stack;
        auto* first = new QWidget;
        auto* second = new QWidget;
        stack.addWidget(first);
        stack.addWidget(second);
        stack.resize(300, 200);
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack, qv::test::stateTimeoutMs));
        // No events are processed between this call and the two checks after it, so they see the
        // very start of the transition.
        stack.showScene(1);
        QCOMPARE(stack.currentWidget(), second); // the scene itself changes at once
        QVERIFY(stack.isTransitioning());
        QTRY_VERIFY(!stack.isTransitioning());
        stack.showScene(7); // out of range: nothing happens
        QCOMPARE(stack.currentIndex(), 1);
        Vitrel::Motion::setReduceMotion(false);
    }

private:
    // As a member it is constructed before the first test function runs and lives until the last
    // has finished.
    test::ScratchSettings settings_;
};

QV_TEST_CLASS(ModifiersTest)
#include "ModifiersTest.moc"
