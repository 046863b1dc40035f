#include "TestRegistry.h"

#include "ui/design/Plate.h"
#include "ui/design/Vitrel.h"

#include <cmath>

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QTest>

using namespace qv;
using VitrelUI::Plate;

namespace {

// `plate` rendered at `ratio` onto a transparent image, asked to paint `region` (all of it when empty)
// where it stands in the plate.
QImage rendered(Plate& plate, double ratio, const QRegion& region = {})
{
    QImage image(plate.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    plate.render(&image, region.boundingRect().topLeft(), region, QWidget::RenderFlags());
    return image;
}

// The pixels wholly inside `rect` (in the plate's points) of an image at `ratio`.
QRect devicePixels(const QRect& rect, double ratio)
{
    const int left = int(std::ceil(rect.left() * ratio));
    const int top = int(std::ceil(rect.top() * ratio));
    const int right = int(std::floor((rect.right() + 1) * ratio));
    const int bottom = int(std::floor((rect.bottom() + 1) * ratio));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

} // namespace

// A plate asked to paint part of itself paints there what a whole paint does, and works out no more of
// its outline than that part and its corners.
class PlateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aPartPaintsWhatTheWholeDoes_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QRect>("exposed");
        QTest::newRow("short, across its foot") << 120 << 1.0 << QRect(0, 70, 240, 50);
        QTest::newRow("tall, in the middle") << 6'000 << 1.0 << QRect(0, 3'000, 240, 40);
        QTest::newRow("tall, its head") << 6'000 << 1.0 << QRect(10, 0, 200, 30);
        QTest::newRow("tall, its last rows") << 6'000 << 1.0 << QRect(0, 5'995, 240, 5);
        QTest::newRow("tall at 2x, from its head down") << 6'000 << 2.0 << QRect(0, 12, 240, 300);
        QTest::newRow("tall at 2x, its foot") << 6'000 << 2.0 << QRect(0, 5'970, 240, 30);
        QTest::newRow("tall at 1.5x, in the middle") << 6'000 << 1.5 << QRect(0, 2'001, 240, 57);
    }

    void aPartPaintsWhatTheWholeDoes()
    {
        QFETCH(int, height);
        QFETCH(double, ratio);
        QFETCH(QRect, exposed);
        Plate plate(nullptr, Vitrel::Palette::surface, true, Vitrel::Palette::accent);
        plate.resize(240, height);
        const QImage whole = rendered(plate, ratio);
        const QImage part = rendered(plate, ratio, exposed);
        const QRect pixels = devicePixels(exposed, ratio);
        QCOMPARE(part.copy(pixels), whole.copy(pixels));

        // What the part paints reaches no further than the corner rows beyond it.
        QPicture picture;
        QPainter painter(&picture);
        plate.render(&painter, exposed.topLeft(), exposed, QWidget::RenderFlags());
        painter.end();
        const QRect reach = exposed.adjusted(0, -30, 0, 30);
        QVERIFY2(reach.contains(picture.boundingRect().adjusted(1, 1, -1, -1)),
            qPrintable(QStringLiteral("drew %1 rows from %2")
                           .arg(picture.boundingRect().height())
                           .arg(picture.boundingRect().top())));
    }
};

QV_TEST_CLASS(PlateTest)
#include "PlateTest.moc"
