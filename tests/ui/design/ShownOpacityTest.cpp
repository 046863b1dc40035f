#include "TestRegistry.h"

#include "ui/design/ShownOpacity.h"

#include <cmath>
#include <functional>

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace qv;
using namespace qv::VitrelUI;

namespace {

// A widget that paints itself in one colour, whatever the style and palette.
class Filled : public QWidget
{
public:
    Filled(const QColor& colour, QWidget* parent)
        : QWidget(parent)
        , colour_(colour)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

private:
    QColor colour_;
};

QWidget* filled(const QColor& colour, QWidget* parent)
{
    return new Filled(colour, parent);
}

// A black window holding a red panel (the faded widget) with a blue square drawn over its corner.
struct Panel
{
    Filled window {Qt::black, nullptr};
    QWidget* panel = nullptr;
    ShownOpacity* fade = nullptr;

    explicit Panel(double opacity)
    {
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
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("level");
        QTest::newRow("hidden") << 0.0 << 1.0 << 0;
        QTest::newRow("half-way") << 0.5 << 1.0 << 128;
        QTest::newRow("half-way at 2x") << 0.5 << 2.0 << 128;
        QTest::newRow("half-way at 1.5x") << 0.5 << 1.5 << 128;
    }
    void fadesAWidgetAndItsChildrenAsOneLayer()
    {
        QFETCH(double, opacity);
        QFETCH(double, ratio);
        QFETCH(int, level);
        Panel panel(opacity);
        QPixmap picture(panel.window.size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::white);
        panel.window.render(&picture);
        const QImage image = picture.toImage();
        const auto at = [&](int x, int y) { return image.pixelColor(int(x * ratio), int(y * ratio)); };
        const QColor child = at(60, 60);
        const QColor parent = at(140, 140);
        QVERIFY2(std::abs(child.blue() - level) <= 1, qPrintable(child.name()));
        QCOMPARE(child.red(), 0);
        QVERIFY2(std::abs(parent.red() - level) <= 1, qPrintable(parent.name()));
        QCOMPARE(parent.blue(), 0);
        // The panel's last pixels, at any scale, are drawn like the rest.
        const QColor edge = image.pixelColor(int(std::ceil(150 * ratio)) - 1, int(std::ceil(150 * ratio)) - 1);
        QVERIFY2(std::abs(edge.red() - level) <= 1, qPrintable(edge.name()));
        QCOMPARE(at(10, 10), QColor(Qt::black));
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
