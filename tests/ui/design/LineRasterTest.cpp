/*
 * Exercises LineRaster by drawing onto images and then reading device pixels back. A raster comes
 * from an active painter through on(), which yields no value when the painter's state or the image
 * format does not qualify. The tests draw in logical points on a canvas of a given density, let
 * the painter go out of scope, and convert expected positions with the same ratio. One test goes
 * through ChartScene instead, to check that missing values still break a long series.
 */
#include "TestRegistry.h"

#include "ui/design/Vitrel.h"
#include "ui/design/chart/ChartScene.h"
#include "ui/design/chart/LineRaster.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace qv;

namespace {

// A 40 by 80 canvas at ratio 2 holds 80 by 160 pixels. The device pixel ratio makes QPainter scale
// its coordinates, but pixel(), width() and height() stay in device pixels, so the tests multiply
// by the ratio themselves.
QImage canvas(QSize logical, double ratio, QColor fill)
{
    QImage image((QSizeF(logical) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(fill);
    return image;
}

// The device rows of column x whose pixel differs from `ground`.
std::vector<int> touchedRows(const QImage& image, int x, QRgb ground)
{
    // x is a device column, and the match is exact, so even faint antialiasing counts as touched.
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(x, y) != ground)
            rows.push_back(y);
    return rows;
}

} // namespace

class LineRasterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void spanCoversExactlyItsRows_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");
        QTest::addRow("thin 1x") << 1.0 << 0.9 << 10.0 << 50.0;
        QTest::addRow("thin 2x") << 2.0 << 0.9 << 10.0 << 50.0;
        QTest::addRow("lead 1x, upwards") << 1.0 << 1.7 << 60.0 << 21.0;
        QTest::addRow("lead 2x, upwards") << 2.0 << 1.7 << 60.0 << 21.0;
    }

    void spanCoversExactlyItsRows()
    {
        QFETCH(double, ratio);
        QFETCH(double, width);
        QFETCH(double, top);
        QFETCH(double, bottom);
        QImage image = canvas(QSize(40, 80), ratio, Qt::transparent);
        {
            QPainter painter(&image);
            auto raster = LineRaster::on(painter);
            QVERIFY(raster.has_value());
            raster->setPen(qRgb(250, 200, 120), width, {}, true);
            raster->drawLine(QPointF(20, top), QPointF(20, bottom));
        }
        // At 2x every logical row is two device rows; the cap reaches half the width past each end.
        const double reach = width / 2 * ratio;
        // For the thin 1x row, reach is 0.45 and the span runs from 9.55 to 50.45. Rows 0 to 8 and
        // 51 onwards must be empty, rows 11 to 48 must be inked, and rows 9, 10, 49 and 50 at the
        // partly covered ends are left open.
        const double from = std::min(top, bottom) * ratio - reach, to = std::max(top, bottom) * ratio + reach;
        const int centre = int(20 * ratio);
        for (int y = 0; y < image.height(); ++y) {
            // The line is centred on the edge between two pixel columns, so each gets about half
            // its width: 0.9 points at 1x gives 0.45 coverage, just above the 0.4 demanded below.
            const QRgb left = image.pixel(centre - 1, y), right = image.pixel(centre, y);
            const int alpha = std::max(qAlpha(left), qAlpha(right));
            if (y + 1 <= from || y >= to)
                QVERIFY2(alpha == 0, qPrintable(QStringLiteral("row %1 is outside the span").arg(y)));
            else if (y >= from + 1 && y + 1 <= to - 1)
                QVERIFY2(alpha >= 0.4 * 255, qPrintable(QStringLiteral("row %1 is inside the span").arg(y)));
            // Premultiplied: no channel above the alpha.
            QVERIFY(qRed(left) <= qAlpha(left) && qRed(right) <= qAlpha(right));
        }
        // The line covers its width across the row, centred on the pixel edge at x = 20, and nothing more.
        const int middle = int((from + to) / 2);
        // Coverage summed along one row equals the line width in device pixels, however the
        // columns share it: 1.7 points at 2x should add up to 3.4, within 0.19.
        double across = 0;
        for (int x = 0; x < image.width(); ++x)
            across += qAlpha(image.pixel(x, middle)) / 255.0;
        QVERIFY2(std::abs(across - width * ratio) <= 0.05 * width * ratio + 0.02, qPrintable(QString::number(across)));
        // Rounding reach up and adding one leaves a margin for antialiasing: a reach of 0.45 makes
        // outer 2, so columns 17 and 22 must be clear.
        const int outer = int(std::ceil(reach)) + 1;
        QCOMPARE(qAlpha(image.pixel(centre - 1 - outer, middle)), 0);
        QCOMPARE(qAlpha(image.pixel(centre + outer, middle)), 0);
    }

    void dashesLeaveTheirOffLengths_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addRow("1x") << 1.0;
        QTest::addRow("2x") << 2.0;
    }

    void dashesLeaveTheirOffLengths()
    {
        QFETCH(double, ratio);
        QImage image = canvas(QSize(20, 120), ratio, Qt::black);
        {
            QPainter painter(&image);
            auto raster = LineRaster::on(painter);
            QVERIFY(raster.has_value());
            raster->setPen(qRgb(255, 255, 255), 0.9, {6, 4}, false);
            raster->drawLine(QPointF(10.5, 10), QPointF(10.5, 110));
        }
        // Ten dashes of six points with four-point gaps between them.
        const auto rows = touchedRows(image, int(10.5 * ratio), qRgb(0, 0, 0));
        // The pattern repeats every 10 points over a length of 100, so 60 points are inked. The
        // last dash runs from 100 to 106 and the line ends in a gap, which makes row 105 the last
        // at 1x and row 211 at 2x. A cap on the dashes would add rows.
        QCOMPARE(int(rows.size()), int(60 * ratio));
        QCOMPARE(rows.front(), int(10 * ratio));
        QCOMPARE(rows.back(), int(106 * ratio) - 1);
        QVERIFY(image.pixel(int(10.5 * ratio), int(17 * ratio)) == qRgb(0, 0, 0)); // inside the first gap
    }

    // A long series takes the fast path; a missing value must still break it, at either density.
    void gapColumnsStayUntouched_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("dashed");
        QTest::addRow("solid 1x") << 1.0 << false;
        QTest::addRow("solid 2x") << 2.0 << false;
        QTest::addRow("dashed 1x") << 1.0 << true;
        QTest::addRow("dashed 2x") << 2.0 << true;
    }

    void gapColumnsStayUntouched()
    {
        QFETCH(double, ratio);
        QFETCH(bool, dashed);
        ChartScene scene;
        // With grid, labels and baseline off, a pixel that differs from the background can be put
        // down to the line.
        scene.yAxis().grid = false;
        scene.yAxis().labels = false;
        scene.xAxis().labels = false;
        scene.xAxis().baseline = false;
        ChartSeries series;
        // Indices 300 to 319 are missing, so 299 and 320 are the drawn points on either side of
        // the gap; the other values cycle from 4 to 7.
        for (int i = 0; i < 600; ++i)
            series.append(i, i >= 300 && i < 320 ? ChartSeries::missing : 4 + (i % 7) * 0.5);
        LineMark::Style style;
        style.color = Vitrel::Palette::you;
        style.width = 0.9;
        style.opacity = 0.95;
        if (dashed)
            style.dash = {6, 4};
        scene.addLine(std::move(series), style);
        scene.setSize(QSizeF(662, 240), ratio);
        QImage image = canvas(QSize(662, 240), ratio, Vitrel::Palette::background);
        const QRgb ground = image.pixel(0, 0);
        {
            QPainter painter(&image);
            scene.paint(painter);
        }
        // map() gives a logical x, which the ratio turns into a device column. The line's width
        // may spill past its end points, so the stretch that must be empty is narrowed by reach on
        // both sides: 2 columns at 1x, 3 at 2x.
        const double lastBefore = scene.xScale().map(299) * ratio, firstAfter = scene.xScale().map(320) * ratio;
        const int reach = int(std::ceil(0.9 * ratio)) + 1;
        for (int x = int(lastBefore) + reach; x < int(firstAfter) - reach; ++x)
            QVERIFY2(touchedRows(image, x, ground).empty(), qPrintable(QStringLiteral("column %1").arg(x)));
        // A dashed line may have an off length in this very column, so only the solid rows must
        // show ink here; the sums below cover the dashed ones.
        QVERIFY(!touchedRows(image, int(lastBefore) - 1, ground).empty() || dashed);
        // Both sides of the gap are drawn.
        int leftInk = 0, rightInk = 0;
        for (int x = 0; x < int(lastBefore); ++x)
            leftInk += int(touchedRows(image, x, ground).size());
        for (int x = int(firstAfter); x < image.width(); ++x)
            rightInk += int(touchedRows(image, x, ground).size());
        QVERIFY(leftInk > 0 && rightInk > 0);
    }

    void onlyPlainImagePaintersQualify()
    {
        QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        QVERIFY(LineRaster::on(painter).has_value());
        // Each obstacle is undone before the next is set, so a refusal has a single cause; opacity
        // comes last on this painter.
        painter.setClipRect(0, 0, 10, 10);
        QVERIFY(!LineRaster::on(painter).has_value()); // the painter strokes clipped lines itself
        painter.setClipping(false);
        painter.rotate(10);
        QVERIFY(!LineRaster::on(painter).has_value());
        painter.resetTransform();
        painter.setOpacity(0.5);
        QVERIFY(!LineRaster::on(painter).has_value());
        painter.end();
        // A fresh painter in its default state, so only the pixel format can cause this refusal.
        QImage packed(20, 20, QImage::Format_RGB888);
        packed.fill(Qt::black);
        QPainter other(&packed);
        QVERIFY(!LineRaster::on(other).has_value());
    }

    void translucentPolylinesLayTheirColourOnce_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("dashed");
        QTest::newRow("1x") << 1.0 << false;
        QTest::newRow("2x") << 2.0 << false;
        QTest::newRow("1x dashed") << 1.0 << true;
    }
    void translucentPolylinesLayTheirColourOnce()
    {
        QFETCH(double, ratio);
        QFETCH(bool, dashed);
        // A zigzag of short pieces, whose joins overlap: a painter strokes it as one outline, so no
        // pixel gets more than the pen's own opacity.
        QPolygonF zigzag;
        for (int k = 0; k <= 60; ++k)
            zigzag << QPointF(10 + k * 3, 40 + ((k % 2) ? 12 : -12) + (k % 5));
        const QList<qreal> dash = dashed ? QList<qreal> {6, 4} : QList<qreal>();
        QImage image = canvas(QSize(200, 80), ratio, Qt::black);
        {
            QPainter painter(&image);
            auto raster = LineRaster::on(painter);
            QVERIFY(raster);
            raster->drawTranslucentPolylines(&zigzag, 1, qRgba(255, 255, 255, 102), 1.7, dash, false);
        }
        QImage stroked = canvas(QSize(200, 80), ratio, Qt::black);
        {
            QPainter painter(&stroked);
            painter.setRenderHint(QPainter::Antialiasing);
            QPen pen(QColor(255, 255, 255, 102), 1.7, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
            // QPen measures dashes in multiples of its width, so dividing by 1.7 gives the same 6
            // and 4 points that the raster takes directly.
            if (dashed)
                pen.setDashPattern({6 / 1.7, 4 / 1.7});
            painter.setPen(pen);
            painter.drawPolyline(zigzag);
        }
        int brightest = 0;
        qint64 ink = 0, strokedInk = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // White on black makes the red channel a direct measure of the opacity laid down.
                brightest = std::max(brightest, qRed(image.pixel(x, y)));
                ink += qRed(image.pixel(x, y));
                strokedInk += qRed(stroked.pixel(x, y));
            }
        // Alpha 102 laid once on black gives about 102; a second coat at an overlap would give 102
        // + 102 * 153 / 255, about 163. The bound leaves one step for rounding.
        QVERIFY2(brightest <= 103, qPrintable(QString::number(brightest)));
        // About as much ink as the painter's stroke.
        QVERIFY2(std::abs(double(ink - strokedInk)) < 0.12 * double(strokedInk),
            qPrintable(QStringLiteral("%1 against %2").arg(ink).arg(strokedInk)));

        // The scratch it works in is left clear: the same drawing again gives the same picture.
        QImage again = canvas(QSize(200, 80), ratio, Qt::black);
        {
            QPainter painter(&again);
            LineRaster::on(painter)->drawTranslucentPolylines(&zigzag, 1, qRgba(255, 255, 255, 102), 1.7, dash, false);
        }
        QCOMPARE(again, image);
    }
};

QV_TEST_CLASS(LineRasterTest)
#include "LineRasterTest.moc"
