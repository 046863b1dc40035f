#include "TestRegistry.h"

#include "Snapshot.h"
#include "StandInService.h"
#include "core/api/QuorvelAPI.h"
#include "ui/design/DarkAppearance.h"
#include "ui/shell/MainWindow.h"

#include <QApplication>
#include <QImage>
#include <QTest>

using namespace qv;

class MainWindowTest : public QObject
{
    Q_OBJECT

    // The window's start-up asks a local stand-in, which says nobody is signed in.
    test::StandInService service;
    // Stays below service, whose baseUrl() it reads while the members are being built.
    QuorvelAPI api {service.baseUrl()};

    RootView::Environment environment()
    {
        service.on("GET", QStringLiteral("/auth/session"), test::StandInReply::json(200, R"({"authenticated":false})"));
        service.on("POST", QStringLiteral("/analytics/cinematic"), test::StandInReply::json(204, {}));
        RootView::Environment env;
        env.api = &api;
        return env;
    }

private Q_SLOTS:
    void initTestCase() { applyDarkAppearance(*qApp); }

    void opensWithTitleAndSizes()
    {
        MainWindow window(environment());
        QCOMPARE(window.windowTitle(), QStringLiteral("Quorvel"));
        QCOMPARE(window.minimumSize(), QSize(960, 620));
        QCOMPARE(window.size(), QSize(1100, 720));
        QVERIFY(window.rootArea() != nullptr);
    }

    void drawsDark()
    {
        MainWindow window(environment());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, qv::test::stateTimeoutMs));
        const QImage image = window.grab().toImage();
        QCOMPARE(image.size(), QSize(1100, 720));
        // lightness() runs from 0 to 255, so a value under 60 is a dark pixel.
        QVERIFY(image.pixelColor(10, 10).lightness() < 60);
        test::saveSnapshot(image, QStringLiteral("main-window"));
        // Let the start-up finish before the window goes.
        QTRY_VERIFY(window.rootView()->model().screen() == RootModel::Screen::signIn);
    }
};

QV_TEST_CLASS(MainWindowTest)
#include "MainWindowTest.moc"
