#include "TestRegistry.h"

#include "ui/design/DarkAppearance.h"
#include "ui/shell/MainWindow.h"

#include <QApplication>
#include <QImage>
#include <QTest>

using namespace qv;

class MainWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyDarkAppearance(*qApp); }

    void opensWithTitleAndSizes()
    {
        MainWindow window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Quorvel"));
        QCOMPARE(window.minimumSize(), QSize(960, 620));
        QCOMPARE(window.size(), QSize(1100, 720));
        QVERIFY(window.rootArea() != nullptr);
    }

    void drawsDark()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage image = window.grab().toImage();
        QCOMPARE(image.size(), QSize(1100, 720));
        QVERIFY(image.pixelColor(10, 10).lightness() < 60);
        if (const QString out = qEnvironmentVariable("QV_SNAPSHOT_DIR"); !out.isEmpty())
            image.save(out + QStringLiteral("/main-window.png"));
    }
};

QV_TEST_CLASS(MainWindowTest)
#include "MainWindowTest.moc"
