/*
 * Pins down how a line chart over time windows turns numbers into positions, labels and ink. The
 * static functions are fed plain numbers, mostly through data rows, while the rest goes through
 * the painter() helper, which builds a painter and lays it out before a test reads a position. At
 * the helper's default size the plot is 500 by 200 points with its corner at (46, 12), and many
 * expected values follow from that. Layout has to come before positions are read, whereas progress
 * may change afterwards without a new layout. The last tests render into images or use the whole
 * chart widget with scratch settings.
 */
#include "TestRegistry.h"

#include "LongLabelRows.h"
#include "ScratchSettings.h"
#include "Snapshot.h"
#include "TwoDirections.h"

#include "ui/exhibits/ExhibitLineChart.h"
#include "ui/exhibits/ExhibitLinePainter.h"

#include <cmath>
#include <limits>

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace qv;

namespace {

// Labels run from 2025-03-01, padded to two digits so that they read as ISO dates. They stay real
// dates up to n = 31; zero gives an empty list.
TaxonomyWindows windows(int n)
{
    TaxonomyWindows w;
    for (int i = 0; i < n; ++i)
        w.labels << QStringLiteral("2025-03-%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    return w;
}

// A list of doubles cannot hold an empty optional, so NaN stands for a window without a value and
// becomes nullopt here. Infinity is passed on as a value, which the topValue test relies on.
SparseSeries series(std::initializer_list<double> values)
{
    SparseSeries out;
    for (const double v : values)
        out << (std::isnan(v) ? std::nullopt : std::optional<double>(v));
    return out;
}

ExhibitLine line(SparseSeries values)
{
    return {std::move(values), QColor(0xD9, 0xA3, 0x5F)};
}

// Recognised by std::isnan in series(), because NaN compares unequal even to itself.
constexpr double gap = std::numeric_limits<double>::quiet_NaN();

// Lays the painter out before returning it, so callers can read x(), y() and the labels at once.
// With the default size, five windows stand 125 points apart (500 / 4) and eleven stand 50 apart
// (500 / 10). The defaults mean a finished reveal, no given maximum, no bands and no marker.
ExhibitLinePainter painter(int n, std::vector<ExhibitLine> lines, double progress = 1,
    std::optional<double> maximum = std::nullopt, std::vector<ExhibitBand> bands = {},
    std::optional<ExhibitMarker> marker = std::nullopt, QSizeF size = QSizeF(558, 238))
{
    ExhibitLinePainter p(windows(n), std::move(lines), std::move(bands), std::move(marker), maximum, progress, false);
    p.layout(size);
    return p;
}

// Keeps the grid's own order, which starts at the bottom rule, so a row can compare the complete
// list of labels.
QStringList gridLabels(const std::vector<ExhibitLinePainter::GridRule>& grid)
{
    QStringList out;
    for (const auto& rule : grid)
        out << rule.label.text;
    return out;
}

} // namespace

// Qt Test runs the private slots one by one and calls the slot named with _data first to fill the
// rows for its partner. Q_OBJECT in a source file needs the .moc include at the end, or the
// class's meta-object code is not built.
class ExhibitLinePainterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void percentGrid_data()
    {
        QTest::addColumn<double>("top");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("four percent in steps of one") << 0.04 << QStringList {"0%", "1%", "2%", "3%", "4%"};
        QTest::newRow("under one percent gets a decimal")
            << 0.004 << QStringList {"0.0%", "0.1%", "0.2%", "0.3%", "0.4%"};
        // This is the top that topValue gives for a zero maximum. It equals 0.0001 percent, so
        // even the highest rule rounds to 0.0% at one decimal.
        QTest::newRow("nothing measured: six rules at 0.0%")
            << 0.000001 << QStringList {"0.0%", "0.0%", "0.0%", "0.0%", "0.0%", "0.0%"};
        // In doubles 3 * 0.1 is 0.30000000000000004, slightly more than 0.3, so a strict
        // comparison with the top would lose the 30% rule.
        QTest::newRow("a rule landing on the top within rounding is kept")
            << 0.3 << QStringList {"0%", "10%", "20%", "30%"};
    }
    void percentGrid()
    {
        QFETCH(double, top);
        QFETCH(QStringList, labels);
        const QRectF plot(46, 12, 500, 200);
        const auto grid = ExhibitLinePainter::rateGrid(top, plot);
        QCOMPARE(gridLabels(grid), labels);
        // The first rule is the baseline at y = 212. It has the stronger opacity factor, and its
        // label is anchored 7 points left of the plot, at x = 39.
        QCOMPARE(grid.front().y, plot.bottom());
        QCOMPARE(grid.front().opacityFactor, 2.0);
        // In a grid of one rule, front and back are the same rule, which keeps the baseline's 2.0.
        QCOMPARE(grid.back().opacityFactor, grid.size() > 1 ? 0.8 : 2.0);
        QCOMPARE(grid.front().label.anchor.x(), plot.left() - 7);
    }

    // The width sets how many labels are asked for, and they are spread evenly from the first
    // window to the last, rounding down. Six labels over ten windows fall at i * 9 / 5, that is 0,
    // 1.8, 3.6, 5.4, 7.2 and 9, giving 0, 1, 3, 5, 7, 9.
    void windowAxisLabels_data()
    {
        QTest::addColumn<int>("windows");
        QTest::addColumn<double>("plotWidth");
        QTest::addColumn<std::vector<int>>("shown");
        QTest::newRow("300 wide: first and last") << 10 << 300.0 << std::vector<int> {0, 9};
        QTest::newRow("480 wide: four") << 10 << 480.0 << std::vector<int> {0, 3, 6, 9};
        QTest::newRow("1000 wide: six") << 10 << 1000.0 << std::vector<int> {0, 1, 3, 5, 7, 9};
        // Six positions over three windows are i * 2 / 5, which round down to 0, 0, 0, 1, 1, 2;
        // repeated windows are named once.
        QTest::newRow("three windows, six asked: collapse") << 3 << 1000.0 << std::vector<int> {0, 1, 2};
        QTest::newRow("one window: none") << 1 << 1000.0 << std::vector<int> {};
    }
    void windowAxisLabels()
    {
        QFETCH(int, windows);
        QFETCH(double, plotWidth);
        QFETCH(std::vector<int>, shown);
        QCOMPARE(ExhibitLinePainter::axisWindows(windows, plotWidth), shown);
    }

    // Window labels, a band's caption and the marker's label can be a service's text of any length:
    // each is measured once, by its start, cut to the room its place leaves once, and shaped once
    // however often the chart is painted; each draws inside the chart.
    void longLabelsAreMeasuredByTheirStartOnce_data() { test::addLongLabelRows(); }
    void longLabelsAreMeasuredByTheirStartOnce()
    {
        QFETCH(QString, text);
        TaxonomyWindows named;
        // The ten windows, the band and the marker carry the same text, so one data row exercises
        // the three kinds of label together.
        for (int i = 0; i < 10; ++i)
            named.labels << text;
        const QSizeF size(558, 238);
        ExhibitLinePainter p(named, {line(series({0.1, 0.2, 0.3, 0.2, 0.1, 0.2, 0.3, 0.2, 0.1, 0.2}))},
            {{1, 8, QColor(0x8F, 0xCB, 0xD0, 40), text}}, ExhibitMarker {3, text}, std::nullopt, 1, false);
        p.layout(size);
        QCOMPARE(p.windowLabels().size(), size_t(4));

        // The transparent border catches ink that leaves the chart. Without it such ink would be
        // clipped at the image's edge and the pixel scan below could not find it.
        constexpr int margin = 300;
        QImage image((size + QSizeF(2 * margin, 2 * margin)).toSize(), QImage::Format_ARGB32_Premultiplied);
        // Painting repeatedly is what gives the counters below a meaning: they must still read 1
        // after three paints.
        for (int paint = 0; paint < 3; ++paint) {
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.translate(margin, margin);
            p.paint(painter);
        }
        test::saveSnapshot(image,
            QStringLiteral("exhibit-long-labels-%1")
                .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));

        // Collected after the paints, so the counts cover layout and painting together. The band's
        // caption and the marker's label are dereferenced, so both must exist even for long text.
        std::vector<ExhibitLinePainter::Text> texts = p.windowLabels();
        texts.push_back(*p.bandRects()[0].caption);
        texts.push_back(*p.markerLabel());
        for (const ExhibitLinePainter::Text& label : texts) {
            QCOMPARE(label.kept->measurings(), 1);
            QCOMPARE(label.kept->fittings(), 1);
            QCOMPARE(label.kept->shapings(), 1);
            QVERIFY(label.kept->drawn(label.text, ExhibitLinePainter::axisFont()).size()
                < 2 * VitrelUI::KeptLine::drawnLimit);
        }
        // The outer labels are aligned inwards, so their boxes must end at the plot's edges; half
        // a point is allowed for rounding.
        for (const ExhibitLinePainter::Text& label : p.windowLabels()) {
            const QRectF box = ExhibitLinePainter::textBox(label, ExhibitLinePainter::axisFont());
            QVERIFY(box.left() >= p.plot().left() - 0.5 && box.right() <= p.plot().right() + 0.5);
        }
        // The chart covers x from 300 to 857 and y from 300 to 537 in the image. A pixel with some
        // alpha outside that range fails and reports its place.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0)
                    QVERIFY2(x >= margin && x < margin + size.width() && y >= margin && y < margin + size.height(),
                        qPrintable(QStringLiteral("ink at %1, %2").arg(x).arg(y)));
    }

    // The first label starts at the plot's left edge and the last ends at its right edge, so
    // neither hangs over; those between are centred on their window. Labels sit 7 points under the
    // plot, here at y = 219.
    void windowAxisAnchorsAndShortLabels()
    {
        const QRectF plot(46, 12, 480, 200);
        std::vector<double> xs;
        for (int j = 0; j < 10; ++j)
            xs.push_back(plot.left() + j * plot.width() / 9);
        const auto labels = ExhibitLinePainter::windowAxis(plot, xs, windows(10).labels);
        QCOMPARE(labels.size(), size_t(4));
        QCOMPARE(labels.front().text, QStringLiteral("Mar 1 '25"));
        QVERIFY(labels.front().alignment & Qt::AlignLeft);
        QVERIFY(labels[1].alignment & Qt::AlignHCenter);
        QVERIFY(labels.back().alignment & Qt::AlignRight);
        QCOMPARE(labels.back().anchor, QPointF(plot.right(), plot.bottom() + 7));
    }

    // The position is progress times the last window's index, so 0.6 of five windows gives 0.6 * 4
    // = 2.4, between windows 2 and 3. At the end next stays on the last window instead of pointing
    // past it. Progress outside 0 to 1 is held to that range.
    void revealPosition_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<int>("windows");
        QTest::addColumn<double>("pos");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("next");
        QTest::newRow("half of five windows: exactly window 2") << 0.5 << 5 << 2.0 << 2 << 3;
        QTest::newRow("0.6 of five: 40% toward window 3") << 0.6 << 5 << 2.4 << 2 << 3;
        QTest::newRow("complete") << 1.0 << 5 << 4.0 << 4 << 4;
        QTest::newRow("beyond 1 is held") << 3.0 << 5 << 4.0 << 4 << 4;
        QTest::newRow("below 0 is held") << -1.0 << 5 << 0.0 << 0 << 1;
        QTest::newRow("not a number reads as 0") << std::numeric_limits<double>::quiet_NaN() << 5 << 0.0 << 0 << 1;
    }
    void revealPosition()
    {
        QFETCH(double, progress);
        QFETCH(int, windows);
        QFETCH(double, pos);
        QFETCH(int, base);
        QFETCH(int, next);
        const auto r = ExhibitLinePainter::revealAt(progress, windows);
        // An absolute tolerance is used because some rows expect 0, where the relative comparison
        // of QCOMPARE for doubles is of little use.
        QVERIFY(std::abs(r.pos - pos) < 1e-9);
        QCOMPARE(r.base, base);
        QCOMPARE(r.next, next);
    }

    // A given maximum counts when it is finite; otherwise the largest finite measured value is the
    // top. Zero is replaced by a tiny positive number, so that values can still be divided by the
    // top.
    void topValue_data()
    {
        QTest::addColumn<std::optional<double>>("maximum");
        QTest::addColumn<double>("top");
        QTest::newRow("largest measured value") << std::optional<double>() << 0.3;
        QTest::newRow("given maximum") << std::optional<double>(0.2) << 0.2;
        QTest::newRow("maximum not a number: measured values") << std::optional<double>(std::nan("")) << 0.3;
        QTest::newRow("infinite maximum: measured values")
            << std::optional<double>(std::numeric_limits<double>::infinity()) << 0.3;
        QTest::newRow("zero maximum: a hair above zero") << std::optional<double>(0.0) << 0.000001;
    }
    void topValue()
    {
        QFETCH(std::optional<double>, maximum);
        QFETCH(double, top);
        // The gap and the infinity must both be passed over, leaving 0.3 as the largest measured
        // value.
        const std::vector<ExhibitLine> lines {line(series({0.1, gap, 0.3, std::numeric_limits<double>::infinity()}))};
        QCOMPARE(ExhibitLinePainter::topValue(lines, maximum), top);
    }

    // 0.25 against a maximum of 0.2 would rise to 1.25 plot heights but is held at 1.08, which is
    // 216 points above the baseline and 16 above the plot's top. Negative values are held on the
    // baseline. The polyline must use the same limit as y().
    void valuesAboveTheMaximumRiseAtMostEightPercent()
    {
        const auto p = painter(3, {line(series({0.25, 0.25, 0.25}))}, 1, 0.2);
        const QRectF plot = p.plot();
        QVERIFY(std::abs(p.y(0.25) - (plot.bottom() - 1.08 * plot.height())) < 1e-9);
        QVERIFY(p.y(0.25) < plot.top());
        QCOMPARE(p.y(-0.1), plot.bottom());
        const auto& line = p.revealed(0).polylines();
        QCOMPARE(line.points.front().y(), p.y(0.25));
    }

    // Of 558 by 238 points the plot leaves 46 left, 12 right, 12 above and 26 below. Window 2 of
    // five is then at 46 + 2 * 125 = 296.
    void plotAndWindowPositions()
    {
        const auto p = painter(5, {line(series({0.1, 0.2, 0.3, 0.2, 0.1}))});
        QCOMPARE(p.plot(), QRectF(46, 12, 500, 200));
        QCOMPARE(p.x(0), 46.0);
        QCOMPARE(p.x(4), 546.0);
        QCOMPARE(p.x(2), 296.0);
    }

    void oneWindowOrNoneDrawsNothing_data()
    {
        QTest::addColumn<int>("windows");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
    }
    // The series does hold a value, so it is the number of windows that stops the drawing. A line
    // and a time axis need at least two.
    void oneWindowOrNoneDrawsNothing()
    {
        QFETCH(int, windows);
        const auto p = painter(windows, {line(series({0.1}))});
        QVERIFY(!p.drawsAnything());
        QVERIFY(p.grid().empty());
        QVERIFY(p.windowLabels().empty());
    }

    void gapsBreakTheLineAndAreNeverBridged()
    {
        // A gap at window 3 of 6: the line stops at window 2 and starts again at window 4.
        const auto p = painter(6, {line(series({0.1, 0.2, 0.3, gap, 0.2, 0.1}))});
        const auto& ghost = p.ghost(0).polylines();
        QCOMPARE(ghost.segmentCount(), 2);
        QCOMPARE(ghost.segmentSize(0), 3);
        // Points are counted within their own segment, so the first point of segment 1 is window
        // 4, not window 1.
        QCOMPARE(ghost.segment(0)[2].x(), p.x(2));
        QCOMPARE(ghost.segment(1)[0].x(), p.x(4));
    }

    // Windows 0 and 2 have no neighbour with a value, so a line cannot be drawn through them and
    // they are dropped. Windows 4 and 5 form a run of two and stay.
    void aLoneValueDrawsNoSegment()
    {
        const ChartSeries s = ExhibitLinePainter::chartSeries(series({0.1, gap, 0.2, gap, 0.3, 0.3}), 6, 0.3);
        QVERIFY(!s.hasValue(0));
        QVERIFY(!s.hasValue(2));
        QVERIFY(s.hasValue(4));
        QVERIFY(s.hasValue(5));
    }

    // Four values over two windows keep the first two, so no point is placed beyond the last
    // window.
    void valuesBeyondTheWindowsAreLeftOut()
    {
        QCOMPARE(ExhibitLinePainter::chartSeries(series({0.1, 0.2, 0.3, 0.4}), 2, 0.4).size(), 2);
    }

    // At progress 0 the ghost line is already visible while the revealed line is not. Setting 0.6
    // moves the reveal to position 2.4, so its end lies at 296 + 0.4 * 125 = 346 without another
    // call to layout().
    void revealFollowsProgressWithoutRelayout()
    {
        auto p = painter(5, {line(series({0.1, 0.2, 0.3, 0.2, 0.1}))}, 0);
        QVERIFY(!p.revealedShown());
        QVERIFY(p.ghost(0).isVisible());
        p.setProgress(0.6);
        QVERIFY(p.revealedShown());
        const auto end = p.revealed(0).lastRevealedPoint();
        QVERIFY(end);
        QVERIFY(std::abs(end->x() - (p.x(2) + 0.4 * (p.x(3) - p.x(2)))) < 1e-6);
    }

    // The marker stands at window 4. A reveal 0.0005 short of it counts as arrived, so rounding
    // cannot hold the marker back, while 0.01 short does not.
    void markerWaitsForTheReveal_data()
    {
        QTest::addColumn<double>("pos");
        QTest::addColumn<bool>("shown");
        QTest::newRow("within the tolerance") << 3.9995 << true;
        QTest::newRow("not yet") << 3.99 << false;
        QTest::newRow("reached") << 5.0 << true;
    }
    void markerWaitsForTheReveal()
    {
        QFETCH(double, pos);
        QFETCH(bool, shown);
        // Eleven windows have ten steps between them, so pos / 10 is the progress that brings the
        // reveal to pos.
        auto p = painter(11, {}, pos / 10, std::nullopt, {}, ExhibitMarker {4, QStringLiteral("Shift")});
        QCOMPARE(p.markerShown(), shown);
    }

    // The label goes to the side with more room. Window 2 at x = 146 is left of the middle at 296,
    // so its text starts 6 points to the right; window 8 at 446 has its text ending 6 points to
    // the left. Index 11 is one past the last of eleven windows and shows no marker.
    void markerLabelSidesWithThePlotMiddle()
    {
        const auto left = painter(11, {}, 1, std::nullopt, {}, ExhibitMarker {2, QStringLiteral("Shift")});
        QCOMPARE(left.markerLabel()->anchor, QPointF(*left.markerX() + 6, left.plot().top() + 2));
        QVERIFY(left.markerLabel()->alignment & Qt::AlignLeft);
        const auto right = painter(11, {}, 1, std::nullopt, {}, ExhibitMarker {8, QStringLiteral("Shift")});
        QCOMPARE(right.markerLabel()->anchor, QPointF(*right.markerX() - 6, right.plot().top() + 2));
        QVERIFY(right.markerLabel()->alignment & Qt::AlignRight);
        const auto outside = painter(11, {}, 1, std::nullopt, {}, ExhibitMarker {11, QStringLiteral("Shift")});
        QVERIFY(!outside.markerShown());
    }

    // Windows stand 50 points apart here. A reversed band collapses to 2 points at its start, so
    // it stays visible but has no caption; a band reaching from -3 to 40 is cut to windows 0 to
    // 10. Captions are shown in capitals and need more than the 50 points of the narrow band.
    void bands()
    {
        const auto p = painter(11, {}, 1, std::nullopt,
            {{5, 2, Qt::red, QStringLiteral("reversed")}, {0, 10, Qt::blue, QStringLiteral("wide")},
                {1, 2, Qt::green, QStringLiteral("narrow")}, {-3, 40, Qt::gray, std::nullopt}});
        const auto& rects = p.bandRects();
        QCOMPARE(rects[0].rect.left(), p.x(5));
        QCOMPARE(rects[0].rect.width(), 2.0);
        QVERIFY(!rects[0].caption);
        QCOMPARE(rects[1].caption->text, QStringLiteral("WIDE"));
        QCOMPARE(rects[1].caption->anchor, QPointF(p.x(0) + 5, p.plot().top() + 3));
        QVERIFY(!rects[2].caption); // 50 points wide
        QCOMPARE(rects[3].rect.left(), p.x(0));
        QCOMPARE(rects[3].rect.right(), p.x(10));
        QCOMPARE(rects[3].rect.height(), p.plot().height());
    }

    // The scratch settings are made before the chart, and the trend is expected to be on at the
    // start. The chart must follow a later change by itself, without being rebuilt by the test.
    void chartFollowsTheTrendSetting()
    {
        test::ScratchSettings scratch;
        SparseSeries run = series({0.1, 0.5, 0.1, 0.5, 0.1, 0.5, 0.1});
        ExhibitLineChart chart(windows(7), {line(run)});
        chart.resize(600, 220);
        QVERIFY(chart.smoothed());
        const double smoothedY = chart.painter().revealed(0).polylines().points[1].y();
        scratch.settings().setChartTrend(false);
        QVERIFY(!chart.smoothed());
        const double rawY = chart.painter().revealed(0).polylines().points[1].y();
        // The y axis points down, so a smaller y is a higher point.
        QVERIFY(rawY < smoothedY); // the raw 0.5 stands higher than its moving average

        scratch.settings().setChartTrend(true);
        // The longest run here is two values, too short for a moving average, so the chart stays
        // raw although the trend is on.
        ExhibitLineChart shortRuns(windows(7), {line(series({0.1, 0.5, gap, 0.1, 0.5, gap, 0.2}))});
        QVERIFY(!shortRuns.smoothed());
    }

    void paintsAtBothPixelRatios()
    {
        test::ScratchSettings scratch;
        // Progress 0.5 over 30 windows puts the reveal at 14.5, well past the marker at window 3.
        // The series covers ten windows and the rest have no value.
        auto p = painter(30, {line(series({0.1, 0.2, 0.3, 0.2, 0.1, 0.2, 0.3, 0.2, 0.1, 0.2}))}, 0.5, std::nullopt,
            {{2, 6, QColor(255, 255, 255, 30), QStringLiteral("Band")}}, ExhibitMarker {3, QStringLiteral("Shift")});
        for (const double ratio : {1.0, 2.0}) {
            QImage image((QSizeF(558, 238) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::black);
            QPainter painter(&image);
            p.draw(painter, QSizeF(558, 238));
            painter.end();
            // The painter works in logical points while pixelColor counts device pixels, hence the
            // multiplication by the ratio: x(3) lies at about 97.7 points, which is pixel 97 at
            // ratio 1 and 195 at ratio 2.
            QVERIFY(image.pixelColor(int(p.x(3) * ratio), int(p.plot().center().y() * ratio)) != QColor(Qt::black));
        }
    }
};

QV_TEST_CLASS(ExhibitLinePainterTest)
#include "ExhibitLinePainterTest.moc"
