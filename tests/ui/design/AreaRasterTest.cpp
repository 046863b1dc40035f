/*
 * Compares faster-path drawing helpers with the plain painting they stand in for. The area fill
 * and the one-colour blur are each run on one image while the ordinary route runs on a twin, and
 * the two are compared pixel by pixel within a tolerance. The other tests cover the clip of the
 * fill, the painters it refuses, and pooled images, which have to come back clear. Each painter
 * that draws for a comparison lives in an inner block, so it has ended before the pixels are read.
 */
#include "TestRegistry.h"

#include "ui/design/chart/AreaRaster.h"
#include "ui/design/chart/Blur.h"
#include "ui/design/chart/ImagePool.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

using namespace qv;

namespace {

// Takes a logical size and allocates the device pixels: 200 by 120 at ratio 2 becomes 400 by 240.
// With the ratio set on the image, painters still work in logical coordinates.
QImage canvas(QSize logical, double ratio)
{
    QImage image((QSizeF(logical) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(11, 11, 13));
    return image;
}

// The largest difference of any channel between two images of one size.
int largestDifference(const QImage& a, const QImage& b)
{
    // Walks the size of the first image, so both must be equally large. Alpha counts here, unlike
    // in pixelsApart.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

// Pixels whose channels differ by more than `by`.
int pixelsApart(const QImage& a, const QImage& b, int by)
{
    // A pixel counts once however many channels differ, and a difference of exactly `by` does not
    // count.
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > by || std::abs(qGreen(p) - qGreen(q)) > by
                || std::abs(qBlue(p) - qBlue(q)) > by)
                ++count;
        }
    return count;
}

} // namespace

class AreaRasterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fillsAsThePainterDoes_data()
    {
        QTest::addColumn<QList<QPointF>>("line");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("base");
        QTest::newRow("a flat top on whole pixels") << QList<QPointF> {{20, 30}, {180, 30}} << 1.0 << 110.0;
        // The fractional ends give partly covered columns on both sides.
        QTest::newRow("a slope") << QList<QPointF> {{10.5, 100}, {190.25, 12.7}} << 1.0 << 110.0;
        // Segments as narrow as one pixel rise or fall by up to 80, so a single column holds a
        // long stretch of edge.
        QTest::newRow("a spiky line") << QList<QPointF> {{10, 60}, {13, 15}, {16, 95}, {40, 20}, {41, 70}, {150, 40}}
                                      << 1.0 << 110.0;
        QTest::newRow("a spiky line at 2x")
            << QList<QPointF> {{10, 60}, {13, 15}, {16, 95}, {40, 20}, {41, 70}, {150, 40}} << 2.0 << 110.0;
        // The baseline at 40 lies above the line, so the area hangs from it instead of standing on
        // it.
        QTest::newRow("a line below its baseline") << QList<QPointF> {{20, 90}, {100, 100}, {180, 70}} << 1.0 << 40.0;
    }
    void fillsAsThePainterDoes()
    {
        QFETCH(QList<QPointF>, line);
        QFETCH(double, ratio);
        QFETCH(double, base);
        // The raster below gets the same two colours and the same ends, 10 and 110; change both
        // together or the comparison means nothing.
        QLinearGradient gradient(0, 10, 0, 110);
        gradient.setColorAt(0, QColor(239, 192, 141, 87));
        gradient.setColorAt(1, QColor(239, 192, 141, 5));

        QImage painted = canvas(QSize(200, 120), ratio);
        {
            QPainterPath area(line.front());
            for (const QPointF& p : line)
                area.lineTo(p);
            // Closes the line into an area by way of the baseline. The raster takes only the line
            // and the baseline and has to arrive at the same shape.
            area.lineTo(line.back().x(), base);
            area.lineTo(line.front().x(), base);
            area.closeSubpath();
            QPainter painter(&painted);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(area, gradient);
        }
        QImage rastered = canvas(QSize(200, 120), ratio);
        {
            QPainter painter(&rastered);
            auto raster = AreaRaster::on(painter);
            QVERIFY(raster);
            raster->setGradient(qRgba(239, 192, 141, 87), 10, qRgba(239, 192, 141, 5), 110);
            raster->fill(line.constData(), int(line.size()), base);
        }
        // Inside the same colour to a step or two; only edge pixels may be sampled a little apart.
        QVERIFY2(largestDifference(painted, rastered) <= 24,
            qPrintable(QString::number(largestDifference(painted, rastered))));
        // The limit grows with the number of pixels: 400 of 24,000 at ratio 1 and 1,600 of 96,000
        // at ratio 2, one in sixty both times.
        QVERIFY2(pixelsApart(painted, rastered, 3) < painted.width() * ratio * 2,
            qPrintable(QString::number(pixelsApart(painted, rastered, 3))));
    }

    void keepsInsideItsClip()
    {
        QImage image = canvas(QSize(100, 100), 1);
        // Shares its pixels with the image until the painter writes, when QImage makes the image a
        // copy of its own.
        const QImage untouched = image;
        {
            QPainter painter(&image);
            auto raster = AreaRaster::on(painter);
            QVERIFY(raster);
            // Opaque white at both ends, so each pixel that is filled is sure to differ from the
            // dark canvas.
            raster->setGradient(qRgba(255, 255, 255, 255), 0, qRgba(255, 255, 255, 255), 100);
            raster->setClip(QRectF(20, 20, 60, 60));
            const QList<QPointF> line {{0, 5}, {100, 5}};
            raster->fill(line.constData(), int(line.size()), 95);
        }
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const bool inside = x >= 20 && x < 80 && y >= 20 && y < 80;
                // Checks both directions: pixels inside the clip must have changed and those
                // outside must not. The far edges are exclusive, so column 79 is filled and column
                // 80 is not.
                QCOMPARE(image.pixel(x, y) == untouched.pixel(x, y), !inside);
            }
    }

    void paintersThatClipOrFadeAreRefused()
    {
        QImage image = canvas(QSize(50, 50), 1);
        QPainter painter(&image);
        QVERIFY(AreaRaster::on(painter));
        painter.setOpacity(0.5);
        QVERIFY(!AreaRaster::on(painter));
        // Opacity goes back to 1 first, so that the next refusal can only come from the clip.
        painter.setOpacity(1);
        painter.setClipRect(QRect(0, 0, 10, 10));
        QVERIFY(!AreaRaster::on(painter));
    }

    void coverageBlurMatchesTheFullBlur_data()
    {
        QTest::addColumn<double>("radius");
        QTest::newRow("3") << 3.0;
        QTest::newRow("6 at 2x") << 6.0;
    }
    void coverageBlurMatchesTheFullBlur()
    {
        QFETCH(double, radius);
        // A glow: one colour, stroked antialiased.
        QImage glow(120, 60, QImage::Format_ARGB32_Premultiplied);
        glow.fill(Qt::transparent);
        {
            QPainter painter(&glow);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(QColor(103, 232, 249), 2.4));
            painter.drawLine(QPointF(5, 50), QPointF(60, 8));
            painter.drawLine(QPointF(60, 8), QPointF(115, 40));
        }
        // Copied before either blur, as both work in place and need the same start.
        QImage full = glow;
        blurImage(full, radius);
        // The colour is passed separately and has to be the one the pen used, because this blur is
        // meant for an image of one colour.
        blurCoverage(glow, radius, qRgb(103, 232, 249));
        QVERIFY2(largestDifference(full, glow) <= 3, qPrintable(QString::number(largestDifference(full, glow))));
    }

    void pooledImagesComeBackClear()
    {
        QImage first = ImagePool::take(QSize(64, 32), 2);
        QCOMPARE(first.size(), QSize(64, 32));
        QCOMPARE(first.devicePixelRatio(), 2.0);
        first.fill(Qt::red);
        // constBits() does not detach, so this is the address of the pooled memory itself. It is
        // only compared later, never read through.
        const uchar* bytes = first.constBits();
        ImagePool::recycle(std::move(first));
        const QImage again = ImagePool::take(QSize(64, 32), 1);
        QCOMPARE(again.constBits(), bytes); // the same memory, handed out again
        // The ratio was 2 and the fill red when the image was returned, so neither may survive
        // into the next use.
        QCOMPARE(again.devicePixelRatio(), 1.0);
        for (int y = 0; y < again.height(); ++y)
            for (int x = 0; x < again.width(); ++x)
                QCOMPARE(again.pixel(x, y), qRgba(0, 0, 0, 0));
    }
};

QV_TEST_CLASS(AreaRasterTest)
#include "AreaRasterTest.moc"
