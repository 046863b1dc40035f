#include "LongLabelRows.h"
#include "Snapshot.h"
#include "TestRegistry.h"
#include "TwoDirections.h"

#include "core/design/ChartTicks.h"
#include "core/design/NumberFormat.h"
#include "ui/design/Vitrel.h"
#include "ui/design/chart/ChartView.h"

#include <cmath>
#include <limits>
#include <optional>
#include <random>

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimeZone>

using namespace qv;

namespace {

constexpr double gap = ChartSeries::missing;

ChartSeries series(std::initializer_list<double> values, double x0 = 0, double step = 1)
{
    ChartSeries s;
    double x = x0;
    for (const double v : values) {
        s.append(x, v);
        x += step;
    }
    return s;
}

LineMark::Style style(const QColor& color = Vitrel::Palette::you)
{
    LineMark::Style s;
    s.color = color;
    return s;
}

double day(int y, int m, int d)
{
    return double(QDateTime(QDate(y, m, d), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch());
}

// Enough long, spiky lines for the scene to draw them in strips: solid and dashed, one wider, with gaps
// and lone values, and no axes.
void addManyLines(ChartScene& scene, bool interpolate)
{
    scene.yAxis().grid = false;
    scene.yAxis().labels = false;
    scene.xAxis().labels = false;
    scene.xAxis().baseline = false;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> noise(0, 1);
    for (int label = 0; label < 40; ++label) {
        for (int side = 0; side < 2; ++side) {
            ChartSeries s;
            for (int day = 0; day < 400; ++day) {
                const double roll = noise(random);
                const bool missing = roll > 0.95 || (day % 97 == 10 || day % 97 == 12);
                s.append(day, missing ? gap : 2 + label % 9 + noise(random) + (roll < 0.1 ? 30 * roll * 10 : 0));
            }
            LineMark::Style st = style(side ? Vitrel::Palette::them : Vitrel::Palette::you);
            st.width = label == 7 ? 1.7 : 0.9;
            st.opacity = 0.95;
            st.interpolateReveal = interpolate;
            if (side)
                st.dash = {6, 4};
            scene.addLine(std::move(s), st);
        }
    }
}

// The largest difference of a colour channel between two images of one size, and how many pixels differ.
std::pair<int, int> difference(const QImage& a, const QImage& b)
{
    int largest = 0, differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::max({std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                std::abs(qBlue(p[x]) - qBlue(q[x])), std::abs(qAlpha(p[x]) - qAlpha(q[x]))});
            differing += d > 0;
            largest = std::max(largest, d);
        }
    }
    return {largest, differing};
}

// The scene painted, and its marks painted one after another, on the same ground.
std::pair<QImage, QImage> sceneAndMarksAlone(ChartScene& scene, QSize size, double ratio)
{
    auto canvas = [&] {
        QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Vitrel::Palette::background);
        return image;
    };
    QImage whole = canvas(), alone = canvas();
    {
        QPainter painter(&whole);
        scene.paint(painter);
    }
    {
        QPainter painter(&alone);
        for (int m = 0; m < scene.markCount(); ++m)
            scene.mark(m).paint(painter);
    }
    return {whole, alone};
}

} // namespace

class ChartSceneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scalesFollowInsetsAndDomains()
    {
        ChartScene scene;
        scene.addLine(series({0, 5, 11.4}), style());
        scene.setSize(QSizeF(462, 234));
        QCOMPARE(scene.plot(), QRectF(44, 8, 400, 200));
        QCOMPARE(scene.xScale().map(0), 44.0);
        QCOMPARE(scene.xScale().map(2), 444.0);
        // The value axis starts at zero and is rounded up to its next tick (steps of 2 here).
        QCOMPARE(scene.yScale().domainMax, 12.0);
        QCOMPARE(scene.yScale().map(0), 208.0);
        QCOMPARE(scene.yScale().map(12), 8.0);
        QCOMPARE(scene.yTicks(), (std::vector<double> {0, 2, 4, 6, 8, 10, 12}));

        scene.yAxis().min = 0;
        scene.yAxis().max = 20;
        scene.relayout();
        QCOMPARE(scene.yScale().map(10), 108.0);
    }

    void tinySizesKeepAPlot()
    {
        ChartScene scene;
        scene.setSize(QSizeF(5, 5));
        QCOMPARE(scene.plot().size(), QSizeF(10, 10));
    }

    void dateAxisLabels_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<QString>("firstLabel");
        // The label of the first tick, centred on the plot's left edge, would hang off it and is left out.
        QTest::newRow("a short window names days, weekly") << day(2024, 3, 1) << day(2024, 3, 20) << "Mar 8";
        QTest::newRow("a long window names months") << day(2023, 1, 1) << day(2024, 12, 30) << "Jul \u201923";
    }
    void dateAxisLabels()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(QString, firstLabel);
        ChartScene scene;
        scene.xAxis().kind = ChartAxis::Kind::Date;
        scene.xAxis().intervals = 6;
        scene.addLine(series({1, 2}, from, to - from), style());
        scene.setSize(QSizeF(800, 300));
        QVERIFY(!scene.xTicks().empty());
        QCOMPARE(scene.xTicks().front(), from);
        const auto& labels = scene.labels();
        const auto first = std::find_if(
            labels.begin(), labels.end(), [](const ChartLabel& l) { return l.alignment & Qt::AlignHCenter; });
        QVERIFY(first != labels.end());
        QCOMPARE(first->text, firstLabel);
    }

    void gapsStayGaps()
    {
        ChartScene scene;
        auto& line = scene.addLine(series({1, 2, gap, gap, 3, 4, gap, 5}), style());
        auto& area = scene.addArea(series({1, 2, gap, gap, 3, 4, gap, 5}), AreaMark::Style {Vitrel::Palette::you});
        scene.setSize(QSizeF(400, 200));
        QCOMPARE(line.polylines().segmentCount(), 3);
        QCOMPARE(line.polylines().segmentSize(0), 2);
        QCOMPARE(line.polylines().segmentSize(2), 1); // a lone value is drawn as a dot
        QCOMPARE(area.areas().size(), size_t(2)); // and has no area
    }

    void centripetalCurvesAreLaidOutAsStepsInsideThePlot_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("2x") << 2.0;
    }
    void centripetalCurvesAreLaidOutAsStepsInsideThePlot()
    {
        QFETCH(double, ratio);
        ChartScene scene;
        scene.yAxis().min = 0;
        scene.yAxis().max = 10;
        LineMark::Style s = style();
        s.smoothed = true;
        s.centripetal = true;
        s.width = 2;
        // Steps from the floor to the ceiling and back, where the curve swings past the plot.
        auto& line = scene.addLine(series({0, 0, 10, 10, 0, 0, 10, gap, 5, 6}), s);
        scene.setSize(QSizeF(400, 200), ratio);
        const QRectF plot = scene.plot();
        const QRectF reach = plot.adjusted(-1.001, -1.001, 1.001, 1.001);
        const Polylines& lines = line.polylines();
        QVERIFY(lines.points.size() > 20); // fine steps, not the ten readings
        for (const QPointF& p : lines.points)
            QVERIFY2(reach.contains(p), qPrintable(QStringLiteral("%1, %2").arg(p.x()).arg(p.y())));
        for (size_t k = 1; k < lines.points.size(); ++k)
            QVERIFY(lines.points[k].x() >= lines.points[k - 1].x() - 1e-9);
        // Every reading lies on the line, and the gap stays a gap.
        for (int i = 0; i < line.series().size(); ++i) {
            if (!line.series().hasValue(i))
                continue;
            const QPointF at(
                scene.xScale().map(line.series().x[size_t(i)]), scene.yScale().map(line.series().y[size_t(i)]));
            QVERIFY(std::any_of(lines.points.begin(), lines.points.end(),
                [&](const QPointF& p) { return std::abs(p.x() - at.x()) < 1e-6 && std::abs(p.y() - at.y()) < 1e-6; }));
        }
        QVERIFY(lines.segmentCount() >= 2);
        const double gapX = scene.xScale().map(7);
        for (const QPointF& p : lines.points)
            QVERIFY(std::abs(p.x() - gapX) > 1e-6);
    }

    void allMissingDrawsNothing()
    {
        ChartScene scene;
        LineMark::Style s = style();
        s.endDot = true;
        auto& line = scene.addLine(series({gap, gap, gap}), s);
        scene.setSize(QSizeF(400, 200));
        QCOMPARE(line.polylines().segmentCount(), 0);
        QVERIFY(!line.lastRevealedPoint());
    }

    void longSeriesAreReducedPerColumn()
    {
        ChartSeries s;
        for (int i = 0; i < 100'000; ++i)
            s.append(i, (i * 7919) % 101);
        ChartScene scene;
        scene.setInsets({0, 0, 0, 0});
        auto& line = scene.addLine(std::move(s), style());
        scene.setSize(QSizeF(500, 200));
        QVERIFY(line.polylines().points.size() <= size_t(4 * 501));
        scene.setSize(QSizeF(500, 200), 2); // twice the device pixels, twice the columns
        QVERIFY(line.polylines().points.size() > size_t(4 * 501));
        QVERIFY(line.polylines().points.size() <= size_t(4 * 1001));
    }

    // A line or an area over far more points than the plot has columns maps only a few per column,
    // keeping the peak and the trough, and still answers a hover with the point of the whole series.
    void marksLayOutAFewPointsPerColumn_data()
    {
        QTest::addColumn<QString>("mark");
        QTest::addColumn<double>("ratio");
        for (const char* mark : {"straight line", "smoothed line", "area"}) {
            QTest::addRow("%s 1x", mark) << QString::fromLatin1(mark) << 1.0;
            QTest::addRow("%s 2x", mark) << QString::fromLatin1(mark) << 2.0;
        }
    }

    void marksLayOutAFewPointsPerColumn()
    {
        QFETCH(QString, mark);
        QFETCH(double, ratio);
        const int n = 300'000;
        auto whole = std::make_shared<ChartSeries>();
        for (int i = 0; i < n; ++i)
            whole->append(i, int((qint64(i) * 7919) % 101) + (i == 123'457 ? 400 : 0) - (i == 234'567 ? 300 : 0));
        ChartScene scene;
        scene.setInsets({0, 0, 0, 0});
        const SeriesSource source {std::shared_ptr<const ChartSeries>(whole)};
        int laidOut = 0;
        const Polylines* lines = nullptr;
        if (mark == QLatin1String("area")) {
            AreaMark::Style s;
            s.color = Vitrel::Palette::you;
            s.smoothed = true;
            s.centripetal = true;
            auto& area = scene.addArea(source, s);
            scene.setSize(QSizeF(400, 200), ratio);
            laidOut = area.laidOutPoints();
            QCOMPARE(area.source().shared().get(), whole.get());
        } else {
            LineMark::Style s = style();
            s.smoothed = mark == QLatin1String("smoothed line");
            s.centripetal = s.smoothed;
            auto& line = scene.addLine(source, s);
            scene.setSize(QSizeF(400, 200), ratio);
            laidOut = line.laidOutPoints();
            lines = &line.polylines();
            QCOMPARE(line.source().shared().get(), whole.get());
            const std::vector<ChartHit> hits = scene.hitsAt(200'000, 0.5);
            QCOMPARE(int(hits.size()), 1);
            QCOMPARE(hits[0].point, 200'000);
        }
        QVERIFY2(laidOut <= SeriesSource::reductionFactor * int(400 * ratio + 2), qPrintable(QString::number(laidOut)));
        const double peak = 400 + (123'457 * 7919) % 101, trough = -300 + (234'567 * 7919) % 101;
        QVERIFY(scene.yScale().domainMax >= peak);
        QCOMPARE(scene.yScale().domainMin, trough);
        if (lines && mark == QLatin1String("straight line")) {
            double top = 1e9, bottom = -1e9;
            for (const QPointF& p : lines->points) {
                top = std::min(top, p.y());
                bottom = std::max(bottom, p.y());
            }
            QCOMPARE(top, scene.yScale().map(peak));
            QCOMPARE(bottom, scene.yScale().map(trough));
        }
    }

    // A series no longer than the plot is wide is laid out point for point.
    void shortSeriesAreLaidOutWhole()
    {
        ChartSeries s;
        for (int i = 0; i < 1000; ++i)
            s.append(i, i % 7);
        ChartScene scene;
        auto& line = scene.addLine(s, style());
        scene.setSize(QSizeF(400, 200));
        QCOMPARE(line.laidOutPoints(), 1000);
        QCOMPARE(line.series().y, s.y);
    }

    void stripsPaintWhatTheLinesPaintAlone_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("reveal"); // the day shown up to; negative: all
        QTest::addColumn<bool>("interpolate");
        QTest::addRow("all, 1x") << 1.0 << -1.0 << false;
        QTest::addRow("all, 2x") << 2.0 << -1.0 << false;
        QTest::addRow("up to a value") << 1.0 << 200.0 << false;
        QTest::addRow("between values") << 2.0 << 200.5 << false;
        QTest::addRow("grown up to the cutoff") << 1.0 << 200.5 << true;
    }

    // Many long lines are drawn in strips of columns on several threads; the picture must be the one the
    // lines draw one after another on this thread.
    void stripsPaintWhatTheLinesPaintAlone()
    {
        QFETCH(double, ratio);
        QFETCH(double, reveal);
        QFETCH(bool, interpolate);
        if (QThread::idealThreadCount() < 2)
            QSKIP("one processor: the scene draws its lines whole");
        ChartScene scene;
        addManyLines(scene, interpolate);
        scene.setSize(QSizeF(600, 300), ratio);
        if (reveal >= 0)
            scene.setRevealX(reveal);
        QVERIFY(scene.plannedStrips() > 1);

        auto canvas = [&] {
            QImage image((QSizeF(600, 300) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Vitrel::Palette::background);
            return image;
        };
        QImage striped = canvas(), alone = canvas();
        {
            QPainter painter(&striped);
            scene.paint(painter);
        }
        {
            QPainter painter(&alone);
            for (int m = 0; m < scene.markCount(); ++m)
                scene.mark(m).paint(painter);
        }
        const QRgb ground = striped.pixel(0, 0);
        int inked = 0, differing = 0, largest = 0;
        for (int y = 0; y < striped.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(striped.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(alone.constScanLine(y));
            for (int x = 0; x < striped.width(); ++x) {
                inked += a[x] != ground;
                const int d = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                    std::abs(qBlue(a[x]) - qBlue(b[x]))});
                differing += d > 0;
                largest = std::max(largest, d);
            }
        }
        if (qEnvironmentVariableIsSet("QV_SNAPSHOT_DIR")) {
            const QString name
                = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
            striped.save(qEnvironmentVariable("QV_SNAPSHOT_DIR") + QStringLiteral("/chart-strips-%1.png").arg(name));
        }
        QVERIFY2(inked > striped.width() * striped.height() / 10, qPrintable(QString::number(inked)));
        // Within antialiasing rounding (the two take the same arithmetic, so in practice equal).
        QVERIFY2(largest <= 2, qPrintable(QStringLiteral("%1 pixels differ, by up to %2").arg(differing).arg(largest)));
        // Nothing drawn right of the reveal but what reaches over from its last segment.
        if (reveal >= 0) {
            const int right = int(std::ceil(
                (scene.xScale().map(reveal) + (interpolate ? 2 : scene.xScale().map(1) - scene.xScale().map(0) + 2))
                * ratio));
            for (int y = 0; y < striped.height(); ++y)
                for (int x = right; x < striped.width(); ++x)
                    QVERIFY2(striped.pixel(x, y) == ground, qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
        }
    }

    // Rows are mixed with 256-bit vectors where the processor has them and 128-bit ones otherwise; the
    // picture must not depend on which.
    void vectorWidthDoesNotChangeThePicture()
    {
        ChartScene scene;
        addManyLines(scene, false);
        scene.setSize(QSizeF(600, 300), 2);
        auto paint = [&] {
            QImage image(1200, 600, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            image.fill(Vitrel::Palette::background);
            QPainter painter(&image);
            scene.paint(painter);
            return image;
        };
        const bool wide = LineRaster::useWideVectors(true);
        const QImage wideImage = paint();
        LineRaster::useWideVectors(false);
        const QImage narrowImage = paint();
        LineRaster::useWideVectors(true);
        if (!wide)
            QSKIP("this processor has no 256-bit vectors");
        QVERIFY(wideImage == narrowImage);
    }

    void keptLinesPaintWhatTheLinesPaintAlone_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("endDots");
        QTest::addRow("1x") << 1.0 << false;
        QTest::addRow("2x") << 2.0 << false;
        QTest::addRow("end dots, 1x") << 1.0 << true;
        QTest::addRow("end dots, 2x") << 2.0 << true;
    }

    // A scene that keeps its finished lines lays the finished part down from a layer and draws only the
    // rest; through a playback (forwards, shown whole, back again, and after a new size) every frame must
    // be the one the lines draw one after another.
    void keptLinesPaintWhatTheLinesPaintAlone()
    {
        QFETCH(double, ratio);
        QFETCH(bool, endDots);
        ChartScene scene;
        scene.setKeepsFinishedLines(true);
        scene.yAxis().grid = false;
        scene.yAxis().labels = false;
        scene.xAxis().labels = false;
        scene.xAxis().baseline = false;
        std::mt19937 random(5);
        std::normal_distribution<double> noise(0, 2);
        for (int i = 0; i < 12; ++i) {
            ChartSeries s;
            for (int day = 0; day < 1200; ++day)
                s.append(day,
                    (day / 150) % 5 == 3 && day % 150 < 20 ? gap : 8 + 4 * std::sin(day / 40.0 + i) + noise(random));
            LineMark::Style st = style(i % 2 ? Vitrel::Palette::them : Vitrel::Palette::you);
            st.width = i == 3 ? 2.2 : 1.1;
            st.opacity = 0.9;
            st.endDot = endDots;
            st.endDotRing = Vitrel::Palette::background;
            st.cap = Qt::FlatCap;
            scene.addLine(std::move(s), st);
        }
        const double all = std::numeric_limits<double>::infinity();
        const QList<std::pair<QSize, double>> frames {{{600, 300}, 10}, {{600, 300}, 300.5}, {{600, 300}, 301},
            {{600, 300}, 302}, {{600, 300}, 905}, {{600, 300}, all}, {{600, 300}, 480}, {{600, 300}, -5},
            {{520, 280}, 700}, {{520, 280}, 701.5}};
        for (const auto& [size, reveal] : frames) {
            scene.setSize(QSizeF(size), ratio);
            scene.setRevealX(reveal);
            const auto [kept, alone] = sceneAndMarksAlone(scene, size, ratio);
            const auto [largest, differing] = difference(kept, alone);
            // Within the rounding of mixing the lines into a clear layer first (a few levels at most).
            QVERIFY2(largest <= 3,
                qPrintable(
                    QStringLiteral("at %1: %2 pixels differ, by up to %3").arg(reveal).arg(differing).arg(largest)));
            if (qEnvironmentVariableIsSet("QV_SNAPSHOT_DIR") && reveal == 905)
                kept.save(qEnvironmentVariable("QV_SNAPSHOT_DIR")
                    + QStringLiteral("/chart-kept-%1.png")
                          .arg(QString::fromLatin1(QTest::currentDataTag())
                                   .replace(QLatin1Char(' '), QLatin1Char('-'))
                                   .remove(QLatin1Char(','))));
        }
    }

    void areasFilledTogetherPaintWhatTheyPaintAlone_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPointF>("offset"); // where in a larger image the chart is painted too (none: null)
        QTest::addRow("1x") << 1.0 << true << QSize(640, 200) << QPointF();
        QTest::addRow("2x") << 2.0 << true << QSize(640, 200) << QPointF();
        QTest::addRow("2x, 128-bit rows") << 2.0 << false << QSize(640, 200) << QPointF();
        // Tall enough for the lines to be drawn in strips, in the areas' pass.
        QTest::addRow("tall, 1x") << 1.0 << true << QSize(1200, 800) << QPointF();
        QTest::addRow("tall, 2x") << 2.0 << true << QSize(800, 500) << QPointF();
        // Painted into a window's image where the chart sits in it.
        QTest::addRow("at an offset, 1x") << 1.0 << true << QSize(640, 200) << QPointF(37, 21);
        QTest::addRow("tall, at an offset, 1x") << 1.0 << true << QSize(1200, 800) << QPointF(37, 21);
        QTest::addRow("tall, at an offset, 2x") << 2.0 << true << QSize(800, 500) << QPointF(37, 21);
        QTest::addRow("tall, half a point in, 2x") << 2.0 << true << QSize(800, 500) << QPointF(10.5, 3.5);
        QTest::addRow("tall, at an offset, 2x, 128-bit rows") << 2.0 << false << QSize(800, 500) << QPointF(5, 130);
    }

    // Smoothed areas shown whole are filled together a strip of columns at a time, and long lines over
    // them in the same strips; the picture must be the one each mark paints on its own, in turn, and
    // the same again when painted a second time from the strips' pieces set up by the first.
    void areasFilledTogetherPaintWhatTheyPaintAlone()
    {
        QFETCH(double, ratio);
        QFETCH(bool, wide);
        QFETCH(QSize, size);
        QFETCH(QPointF, offset);
        const bool hadWide = LineRaster::useWideVectors(wide);
        ChartScene scene;
        scene.yAxis().grid = false;
        scene.yAxis().labels = false;
        scene.xAxis().labels = false;
        scene.xAxis().baseline = false;
        for (int side = 0; side < 2; ++side) {
            ChartSeries s;
            for (int day = 0; day < 365; ++day)
                s.append(day, 20 + (day * (side ? 29 : 13)) % 50 + side * 5);
            AreaMark::Style area;
            area.color = side ? Vitrel::Palette::them : Vitrel::Palette::you;
            area.topOpacity = 0.34;
            area.bottomOpacity = 0.02;
            area.smoothed = true;
            area.centripetal = true;
            scene.addArea(s, area);
        }
        for (int side = 0; side < 2; ++side) {
            ChartSeries s = static_cast<AreaMark&>(scene.mark(side)).series();
            LineMark::Style line = style(side ? Vitrel::Palette::them : Vitrel::Palette::you);
            line.smoothed = true;
            line.centripetal = true;
            line.width = 1.5;
            scene.addLine(std::move(s), line);
        }
        scene.setSize(QSizeF(size), ratio);
        const bool striped = size.height() > 200 && QThread::idealThreadCount() > 1;
        if (striped)
            QVERIFY(scene.plannedStrips() > 1);
        const auto [together, alone] = sceneAndMarksAlone(scene, size, ratio);
        const auto [again, aloneAgain] = sceneAndMarksAlone(scene, size, ratio);
        // Painted into a larger image at an offset, the chart is the same picture there (painted afresh
        // and again from its strips' pieces), and the rest of the image is left as it was.
        std::optional<QImage> window, windowAgain, expected;
        if (!offset.isNull()) {
            const QSize pixels = ((QSizeF(size) + QSizeF(120, 90)) * ratio).toSize();
            auto paintWindow = [&] {
                QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                image.fill(Vitrel::Palette::background);
                QPainter painter(&image);
                painter.translate(offset);
                scene.paint(painter);
                return image;
            };
            window = paintWindow();
            windowAgain = paintWindow();
            expected = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            expected->fill(Vitrel::Palette::background);
            QPainter painter(&*expected);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            QImage chart = together;
            chart.setDevicePixelRatio(1);
            painter.drawImage((offset * ratio).toPoint(), chart);
            painter.end();
            expected->setDevicePixelRatio(ratio);
        }
        LineRaster::useWideVectors(hadWide);
        if (window) {
            const auto [largestThere, differingThere] = difference(*window, *expected);
            QVERIFY2(largestThere == 0,
                qPrintable(QStringLiteral("at the offset, %1 pixels differ, by up to %2")
                               .arg(differingThere)
                               .arg(largestThere)));
            QVERIFY(*windowAgain == *window);
            if (qEnvironmentVariableIsSet("QV_SNAPSHOT_DIR"))
                window->save(qEnvironmentVariable("QV_SNAPSHOT_DIR")
                    + QStringLiteral("/chart-areas-%1.png")
                          .arg(QString::fromLatin1(QTest::currentDataTag())
                                   .replace(QLatin1Char(' '), QLatin1Char('-'))
                                   .remove(QLatin1Char(','))));
        }
        const auto [largest, differing] = difference(together, alone);
        QVERIFY2(largest == 0, qPrintable(QStringLiteral("%1 pixels differ, by up to %2").arg(differing).arg(largest)));
        QVERIFY(again == together);
        const QRgb ground = together.pixel(0, 0);
        int inked = 0;
        for (int y = 0; y < together.height(); ++y)
            for (int x = 0; x < together.width(); ++x)
                inked += together.pixel(x, y) != ground;
        QVERIFY2(inked > together.width() * together.height() / 4, qPrintable(QString::number(inked)));
    }

    // A value far outside the axis (a count below zero the axis leaves out) leaves the plot; the halo
    // image is made over the plot only, not as tall as the distance to that point.
    void glowStaysOverThePlot_data()
    {
        QTest::addColumn<double>("outside");
        QTest::addColumn<bool>("smoothed");
        QTest::addColumn<double>("ratio");
        QTest::newRow("far below") << -12345.5 << false << 1.0;
        QTest::newRow("far above, 2x") << 1e7 << false << 2.0;
        QTest::newRow("far below, smoothed") << -1e6 << true << 1.0;
        QTest::newRow("inside") << 5.0 << false << 1.0;
    }
    void glowStaysOverThePlot()
    {
        QFETCH(double, outside);
        QFETCH(bool, smoothed);
        QFETCH(double, ratio);
        ChartScene scene;
        scene.yAxis().min = 0;
        scene.yAxis().max = 10;
        LineMark::Style s = style();
        s.glow = true;
        s.glowBlur = 6;
        s.smoothed = smoothed;
        auto& line = scene.addLine(series({1, 4, outside, 6, 2, 8}), s);
        scene.setSize(QSizeF(480, 240), ratio);
        QImage image(QSize(480, 240) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::black);
        QPainter painter(&image);
        scene.paint(painter);
        painter.end();
        const double margin = s.width + 3 * s.glowBlur + 2;
        const QSizeF most = (scene.plot().size() + QSizeF(2 * margin, 2 * margin)) * ratio;
        QVERIFY(!line.glowSize().isEmpty());
        // Image sizes are rounded up to whole 128-pixel tiles.
        QVERIFY2(line.glowSize().height() <= (int(std::ceil(most.height())) + 127) / 128 * 128,
            qPrintable(QString::number(line.glowSize().height())));
        QVERIFY(line.glowSize().width() <= (int(std::ceil(most.width())) + 127) / 128 * 128);
    }

    void revealShowsPointsUpToTheCutoff()
    {
        ChartScene scene;
        auto& line = scene.addLine(series({1, 2, 3, 4, 5}), style());
        LineMark::Style grow = style();
        grow.interpolateReveal = true;
        auto& growing = scene.addLine(series({1, 2, 3, 4, 5}), grow);
        scene.setSize(QSizeF(462, 234));
        scene.setRevealX(2);
        QCOMPARE(line.lastRevealedPoint()->x(), scene.xScale().map(2)); // a point exactly at the cutoff shows
        scene.setRevealX(2.4);
        QCOMPARE(line.lastRevealedPoint()->x(), scene.xScale().map(2));
        QVERIFY(std::abs(growing.lastRevealedPoint()->x() - scene.xScale().map(2.4)) < 1e-9);
        QVERIFY(std::abs(growing.lastRevealedPoint()->y() - scene.yScale().map(3.4)) < 1e-9);
        scene.setRevealX(-1);
        QVERIFY(!line.lastRevealedPoint());
    }

    void smoothedCurvesStayAboveTheBaseline()
    {
        ChartScene scene;
        LineMark::Style s = style();
        s.smoothed = true;
        scene.yAxis().min = 0;
        scene.yAxis().max = 10;
        auto& line = scene.addLine(series({8, 0.2, 0, 0.3, 9, 0, 7}), s);
        scene.setSize(QSizeF(400, 200));
        QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        line.paint(painter);
        painter.end();
        const int below = int(std::ceil(scene.plot().bottom())) + 2;
        for (int y = below; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(qAlpha(image.pixel(x, y)), 0);
    }

    void hitsAreNearestHighestFirst()
    {
        ChartScene scene;
        scene.addLine(series({1, 5, 3}), style(), QStringLiteral("low"));
        scene.addLine(series({2, 9, gap}), style(Vitrel::Palette::them), QStringLiteral("high"));
        scene.addLine(series({2, 5, 3}), style(), QStringLiteral("tied"));
        auto& hidden = scene.addLine(series({100, 100, 100}), style(), QStringLiteral("hidden"));
        hidden.setVisible(false);
        scene.addLine(series({gap, gap, 4}), style(), QStringLiteral("far"));
        scene.setSize(QSizeF(400, 200));

        const auto hits = scene.hitsAt(1.2, 0.5);
        QCOMPARE(hits.size(), size_t(3));
        QCOMPARE(hits[0].label, QStringLiteral("high"));
        QCOMPARE(hits[0].y, 9.0);
        QCOMPARE(hits[0].color, Vitrel::Palette::them);
        QCOMPARE(hits[1].label, QStringLiteral("low")); // equal values keep the order of the lines
        QCOMPARE(hits[2].label, QStringLiteral("tied"));
        QCOMPARE(hits[1].point, 1);
        QVERIFY(scene.hitsAt(50, 0.5).empty());
    }

    void barsGrowFromTheirBase()
    {
        ChartScene scene;
        scene.yAxis().min = 0;
        scene.yAxis().max = 10;
        BarMark::Style s;
        s.color = Vitrel::Palette::you;
        s.width = 10;
        s.grow = 0.5;
        auto& bars = scene.addBars({{1, 10, 0, {}}, {2, 4, 0, {}}}, s);
        scene.setSize(QSizeF(462, 234));
        QCOMPARE(bars.rects().size(), size_t(2));
        QCOMPARE(bars.rects()[0].height(), 100.0); // half of the full 200-point bar
        QCOMPARE(bars.rects()[0].width(), 10.0);
        QCOMPARE(bars.rects()[0].bottom(), 208.0);
    }

    void rulesAndBandsSpanThePlot()
    {
        ChartScene scene;
        scene.xAxis().min = 0;
        scene.xAxis().max = 10;
        RuleMark::Style ruleStyle;
        ruleStyle.color = Vitrel::Palette::accent;
        BandMark::Style bandStyle;
        bandStyle.fill = Vitrel::Palette::accentSoft;
        auto& rule = scene.addRule(RuleMark::Orientation::Vertical, 5, ruleStyle);
        auto& band = scene.addBand(8, 20, bandStyle);
        scene.setSize(QSizeF(462, 234));
        QCOMPARE(rule.line(), QLineF(244, 8, 244, 208));
        RuleMark::Style playheadStyle;
        playheadStyle.color = Vitrel::Palette::accent;
        playheadStyle.followsReveal = true;
        auto& playhead = scene.addRule(RuleMark::Orientation::Vertical, 0, playheadStyle);
        scene.relayout();
        scene.setRevealX(2.5);
        QImage image(462, 234, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        playhead.paint(painter);
        painter.end();
        QVERIFY(qAlpha(image.pixel(144, 100)) > 0); // drawn at the reveal point, x 2.5
        QCOMPARE(qAlpha(image.pixel(44, 100)), 0);
        QCOMPARE(band.rect(), QRectF(QPointF(364, 8), QPointF(444, 208))); // held inside the plot
    }

    // Axis labels a formatter hands on and the labels of rules and bands can be a service's text of any
    // length: each is measured once, by its start, and shaped once however often the chart is painted;
    // an x label too wide for its place is left out, and the rest draw inside the chart.
    void longLabelsAreMeasuredByTheirStartOnce_data() { test::addLongLabelRows(); }
    void longLabelsAreMeasuredByTheirStartOnce()
    {
        QFETCH(QString, text);
        ChartScene scene;
        scene.xAxis().min = 0;
        scene.xAxis().max = 10;
        scene.xAxis().format = [text](double v) { return v > 3 && v < 7 ? text : Vitrel::formatNumber(v); };
        scene.yAxis().min = 0;
        scene.yAxis().max = 8;
        scene.yAxis().format = [text](double v) { return v == 4 ? text : Vitrel::formatNumber(v); };
        scene.addLine(series({1, 5, 3}, 0, 5), style());
        RuleMark::Style ruleStyle;
        ruleStyle.color = Vitrel::Palette::accent;
        ruleStyle.font = Vitrel::Typography::mono(10);
        ruleStyle.label = text;
        auto& rule = scene.addRule(RuleMark::Orientation::Vertical, 2, ruleStyle);
        BandMark::Style bandStyle;
        bandStyle.fill = Vitrel::Palette::accentSoft;
        bandStyle.font = Vitrel::Typography::mono(9);
        bandStyle.labelColor = Vitrel::Palette::textTertiary;
        bandStyle.label = text;
        auto& band = scene.addBand(6, 9, bandStyle);
        const QSizeF size(462, 234);
        scene.setSize(size);

        // Painted with room all round, to see where the labels reach.
        constexpr int margin = 300;
        QImage image((size + QSizeF(2 * margin, 2 * margin)).toSize(), QImage::Format_ARGB32_Premultiplied);
        for (int paint = 0; paint < 3; ++paint) {
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.translate(margin, margin);
            scene.paint(painter);
        }
        test::saveSnapshot(image,
            QStringLiteral("chart-long-labels-%1")
                .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));

        int longY = 0;
        for (const ChartLabel& label : scene.labels()) {
            QCOMPARE(label.kept->measurings(), 1);
            QVERIFY(label.kept->shapings() <= 1);
            const bool isY = label.alignment & Qt::AlignRight;
            QVERIFY(!(label.text == text && !isY));
            longY += label.text == text && isY;
        }
        QCOMPARE(longY, 1);
        for (const VitrelUI::KeptLine* line : {&rule.labelLine(), &band.labelLine()}) {
            QCOMPARE(line->measurings(), 1);
            QCOMPARE(line->fittings(), 1);
            QCOMPARE(line->shapings(), 1);
        }
        // A value label stands in its box left of the plot; everything else inside the chart, and the
        // rule's and band's labels inside the plot.
        const QRectF plot = scene.plot().translated(margin, margin);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) == 0)
                    continue;
                QVERIFY2(x >= plot.left() - 6 - 200 - 1 && x <= margin + size.width() && y >= margin - 12
                        && y <= margin + size.height(),
                    qPrintable(QStringLiteral("ink at %1, %2").arg(x).arg(y)));
                // (The line's pen reaches a few pixels past the plot's edge.)
                if (y >= plot.top() && y < plot.bottom() && x >= plot.left())
                    QVERIFY2(x <= plot.right() + 4, qPrintable(QStringLiteral("ink at %1, %2").arg(x).arg(y)));
            }
        }
    }

    // A chart moving frame by frame may paint straight into its window: the same picture, give or take
    // the rounding of a layer laid over (a few 255ths), nothing outside the part of the window being
    // painted, and its layer again once it holds still.
    void movingFramesPaintStraightIntoTheWindow()
    {
        struct Window
        {
            QWidget frame;
            ChartView* view = new ChartView(&frame);
            void show(int buckets)
            {
                view->scene().clear();
                ChartSeries you;
                for (int k = 0; k < buckets; ++k)
                    you.append(k, 20 + (k * 13) % 50);
                AreaMark::Style area;
                area.color = Vitrel::Palette::accent;
                area.topOpacity = 0.34;
                area.bottomOpacity = 0.02;
                area.smoothed = true;
                area.centripetal = true;
                view->scene().addArea(you, area);
                LineMark::Style line = style(Vitrel::Palette::accent);
                line.width = 1.5;
                line.smoothed = true;
                line.centripetal = true;
                view->scene().addLine(std::move(you), line);
                view->relayout();
            }
            QImage render(const QRegion& region = {})
            {
                QImage image(frame.size(), QImage::Format_ARGB32_Premultiplied);
                image.fill(Vitrel::Palette::background);
                frame.render(&image, region.boundingRect().topLeft(), region, QWidget::DrawChildren);
                return image;
            }
        };
        auto maxDifference = [](const QImage& a, const QImage& b) {
            int most = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    for (const int shift : {0, 8, 16, 24})
                        most = std::max(most,
                            std::abs(int((a.pixel(x, y) >> shift) & 0xff) - int((b.pixel(x, y) >> shift) & 0xff)));
            return most;
        };
        Window moving, layered;
        for (Window* w : {&moving, &layered}) {
            w->frame.resize(460, 240);
            w->view->setGeometry(30, 20, 400, 200);
        }
        moving.view->setPaintsMovingFramesDirectly(true);
        for (const int buckets : {10, 30, 60}) {
            moving.show(buckets);
            layered.show(buckets);
            const QImage straight = moving.render(), reference = layered.render();
            QVERIFY(maxDifference(straight, reference) <= 4);
        }
        // Only part of the window is painted: nothing is written beside it.
        moving.show(80);
        layered.show(80);
        const QRegion part(QRect(120, 60, 150, 90));
        const QImage partial = moving.render(part);
        for (int y = 0; y < partial.height(); ++y)
            for (int x = 0; x < partial.width(); ++x)
                if (!part.contains(QPoint(x, y)) && partial.pixel(x, y) != Vitrel::Palette::background.rgba())
                    QFAIL(qPrintable(QStringLiteral("written beside the painted part at %1, %2").arg(x).arg(y)));
        QVERIFY(maxDifference(partial, layered.render(part)) <= 4);
        // Holding still: the layer is drawn again, and the picture is the layered one exactly.
        QCOMPARE(moving.render(), layered.render());
    }

    void viewReportsHover()
    {
        ChartView view;
        view.scene().addLine(series({1, 2, 3}, 0, 50), style());
        view.resize(462, 234);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, qv::test::stateTimeoutMs));
        QSignalSpy hover(&view, &ChartView::hoverChanged);
        QTest::mouseMove(&view, QPoint(244, 100));
        QTRY_VERIFY(view.hoverX().has_value());
        QCOMPARE(*view.hoverX(), 50.0);
        QTest::mouseMove(&view, QPoint(2, 100)); // left of the plot: the start of the domain
        QTRY_COMPARE(*view.hoverX(), 0.0);
        QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(300, 100));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(300, 100));
        QVERIFY(!view.hoverX().has_value()); // the end of a press clears the read-out
        QVERIFY(hover.count() >= 3);
        const QImage image = view.grab().toImage();
        QCOMPARE(image.size(), QSize(462, 234));
    }
};

QV_TEST_CLASS(ChartSceneTest)
#include "ChartSceneTest.moc"
