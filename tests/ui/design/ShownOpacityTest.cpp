#include "TestRegistry.h"

#include "ui/design/ShownOpacity.h"

#include <functional>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace qv;
using namespace qv::VitrelUI;

namespace {

QWidget* filled(const QColor& colour, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    return widget;
}

// A black window holding a red panel (the faded widget) with a blue square drawn over its corner.
struct Panel
{
    QWidget window;
    QWidget* panel = nullptr;
    ShownOpacity* fade = nullptr;

    explicit Panel(double opacity)
    {
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::black);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        window.resize(200, 200);
        panel = filled(Qt::red, &window);
        panel->setGeometry(50, 50, 100, 100);
        filled(Qt::blue, panel)->setGeometry(0, 0, 50, 50);
        fade = new ShownOpacity(panel, opacity);
    }
};

} // namespace

class ShownOpacityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The widget and its children fade together, as one picture: where a child covers its parent only
    // the child shows through, never the parent under it.
    void fadesAWidgetAndItsChildrenAsOneLayer_data()
    {
        QTest::addColumn<double>("opacity");
        QTest::addColumn<int>("level");
        QTest::newRow("hidden") << 0.0 << 0;
        QTest::newRow("half-way") << 0.5 << 128;
        QTest::newRow("in place") << 1.0 << 255;
    }
    void fadesAWidgetAndItsChildrenAsOneLayer()
    {
        QFETCH(double, opacity);
        QFETCH(int, level);
        Panel panel(opacity);
        const QImage image = panel.window.grab().toImage();
        const QColor child = image.pixelColor(60, 60);
        const QColor parent = image.pixelColor(140, 140);
        QVERIFY2(std::abs(child.blue() - level) <= 1, qPrintable(child.name()));
        QCOMPARE(child.red(), 0);
        QVERIFY2(std::abs(parent.red() - level) <= 1, qPrintable(parent.name()));
        QCOMPARE(parent.blue(), 0);
        QCOMPARE(image.pixelColor(10, 10), QColor(Qt::black));
    }

    // A widget far taller than its window fades through a picture of what the window shows, wherever
    // it is scrolled, and paints none of its children that lie outside it.
    void drawsOnlyWhatTheWindowShows_data()
    {
        QTest::addColumn<int>("scrolledTo");
        QTest::newRow("top") << 0;
        QTest::newRow("middle") << 10000;
        QTest::newRow("end") << 100000;
    }
    void drawsOnlyWhatTheWindowShows()
    {
        QFETCH(int, scrolledTo);
        QScrollArea area;
        area.setFrameShape(QFrame::NoFrame);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.resize(200, 300);
        auto* page = filled(Qt::red, nullptr);
        page->setFixedSize(200, 20000);
        QList<QWidget*> rows;
        for (int y = 0; y < 20000; y += 100) {
            QWidget* row = filled(Qt::blue, page);
            row->setGeometry(0, y, 200, 50);
            rows << row;
        }
        area.setWidget(page);
        auto* fade = new ShownOpacity(page, 0.5);
        area.verticalScrollBar()->setValue(scrolledTo);

        int paintedOutside = 0;
        int paintedInside = 0;
        struct Counter : QObject
        {
            std::function<void(QWidget*)> painted;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    painted(static_cast<QWidget*>(watched));
                return false;
            }
        } counter;
        counter.painted = [&](QWidget* row) {
            const QRect onScreen(row->mapTo(&area, QPoint()), row->size());
            (onScreen.intersects(area.rect()) ? paintedInside : paintedOutside) += 1;
        };
        for (QWidget* row : rows)
            row->installEventFilter(&counter);

        area.grab();
        QCOMPARE(paintedOutside, 0);
        QVERIFY(paintedInside > 0);
        QVERIFY(fade->lastLayerPixels() > 0);
        QVERIFY(fade->lastLayerPixels() <= qint64(area.width()) * area.height());
    }
};

QV_TEST_CLASS(ShownOpacityTest)
#include "ShownOpacityTest.moc"
