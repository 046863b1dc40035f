/*
 * Checks the geometry that RibbonPainter works out for a playback, and in a few places the pixels
 * it draws. Most tests build a small playback from the fixtures, turn it into a Frame through
 * frameOf() and compare lines, heads, grid, axis and bands with values worked out by hand; the
 * static helpers for domain, grid, axis labels, smoothing and head value are also called directly.
 * Expected heights go through frame.y(), so the tests do not depend on the margins of the plot.
 * Axis texts depend on the default locale, which is set once before the first test and held until
 * the last has run.
 */
#include "TestRegistry.h"

#include "ChartsFixtures.h"
#include "DefaultLocale.h"
#include "Snapshot.h"
#include "ui/charts/RibbonPainter.h"
#include "ui/design/Vitrel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace qv;
using namespace qv::test;

using Owner = SignalRibbon::Owner;
using Domain = RibbonPainter::Domain;

namespace {

// An empty optional, standing for a missing reading in the value lists below.
const std::optional<double> gap;

// Lays out a frame 300 high without painting it. The default width of 800 and raw readings suit
// the tests that don't vary them.
RibbonPainter::Frame frameOf(const SceneSignalPlayback& p, double progress, double width = 800, bool trend = false)
{
    return RibbonPainter(p, progress, trend).layout(QSizeF(width, 300));
}

} // namespace

// Qt Test runs the private slots as tests, and a slot with a _data twin once for each row of that
// twin. Since the class has Q_OBJECT and is defined in a .cpp file, its moc file is included at
// the end.
class RibbonPainterTest : public QObject
{
    Q_OBJECT

private:
    // The texts below are written in US English unless a test says otherwise.
    std::unique_ptr<DefaultLocale> m_locale;

private Q_SLOTS:
    // Qt Test calls this once before the first test; the member keeps the locale in force after
    // the function returns.
    void initTestCase() { m_locale = std::make_unique<DefaultLocale>(DefaultLocale::usEnglish()); }
    void cleanupTestCase() { m_locale.reset(); }

    // A reply of 200,000 readings lays out a few points per column of the plot, keeping the highest
    // and lowest reading; a series shorter than the plot is laid out point for point.
    void longRibbonsLayOutAFewPointsPerColumn_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("cut");
        QTest::newRow("200,000 readings") << 200000 << true;
        QTest::newRow("fewer than the columns") << 300 << false;
    }
    void longRibbonsLayOutAFewPointsPerColumn()
    {
        QFETCH(int, points);
        QFETCH(bool, cut);
        // The wave stays between 30 and 70, so the 97 and the 3 set below are the single highest
        // and lowest readings. Thinning that took, say, every hundredth reading would most likely
        // lose them.
        Values values = wave(points, 50, 20);
        values[points / 3] = 97.0;
        values[2 * points / 3] = 3.0;
        // Undated points are spread by position, so the readings fall evenly over the columns.
        const auto p = playback(points, {ribbon(Owner::you, values)}, false);
        const RibbonPainter::Frame frame = frameOf(p, 1.0, 800);
        QCOMPARE(frame.ribbons.size(), size_t(1));
        qsizetype laidOut = 0;
        double lowest = 1e9, highest = -1e9;
        // The faint line covers the whole series and the strong one the part passed, which at
        // progress 1 is the whole series too, so both are counted together.
        for (const auto& ribbon : {frame.ribbons[0].faint, frame.ribbons[0].strong}) {
            for (const QPolygonF& line : ribbon) {
                laidOut += line.size();
                for (const QPointF& point : line) {
                    lowest = std::min(lowest, point.y());
                    highest = std::max(highest, point.y());
                }
            }
        }
        // The limit grows with the plot's width and not with the readings: for a plot 742 wide it
        // is 16 * 744 = 11,904 points, against 400,000 if both lines kept every reading. The short
        // series must instead give about 600 points, 300 for each line, with one either way
        // allowed.
        if (cut)
            QVERIFY2(laidOut <= 2 * 4 * 2 * qsizetype(frame.plot.width() + 2), qPrintable(QString::number(laidOut)));
        else
            QVERIFY(laidOut >= 2 * qsizetype(points) - 1 && laidOut <= 2 * qsizetype(points) + 1);
        // Heights grow downwards, so the greatest y belongs to the lowest reading, 3, and the
        // smallest y to the highest, 97.
        QCOMPARE(highest, frame.y(3.0));
        QCOMPARE(lowest, frame.y(97.0));
    }

    // A reply of 200,000 readings is walked once per size: the layout every frame starts from keeps
    // no value per reading, only the points the plot's columns keep, and a frame made from it still
    // puts the head on the trend's (or the reading's) value at the progress.
    void longSeriesFramesFollowTheKeptPoints_data()
    {
        QTest::addColumn<bool>("trend");
        QTest::newRow("readings") << false;
        QTest::newRow("trend") << true;
    }
    void longSeriesFramesFollowTheKeptPoints()
    {
        QFETCH(bool, trend);
        const int points = 200000;
        // Readings 100,000 to 100,039 are missing, which splits the series in its middle. Progress
        // 0.36 stands for the middle point (see progressInksThePrefix), so at 0.5 the head is
        // already past the gap and has readings on both sides.
        Values values = wave(points, 50, 20);
        for (int k = points / 2; k < points / 2 + 40; ++k)
            values[k] = gap;
        const auto p = playback(points, {ribbon(Owner::you, values)}, false);
        const RibbonPainter painter(p, 0.5, trend);
        // still() does the part that does not depend on progress, and layout(still) below makes a
        // frame from it. The empty values list shows that the frame has to manage with the kept
        // points.
        const RibbonPainter::Still still = painter.still(QSizeF(800, 300));
        QCOMPARE(still.tracks.size(), size_t(1));
        const RibbonPainter::Track& track = still.tracks[0];
        QVERIFY(track.values.isEmpty());
        // The same limit as for the faint and strong lines together in the test above, here
        // applied to the kept points of one track.
        const size_t most = 2 * 4 * 2 * size_t(still.frame.plot.width() + 2);
        QVERIFY2(track.kept.size() <= most, qPrintable(QString::number(track.kept.size())));

        const RibbonPainter::Frame frame = painter.layout(still);
        qsizetype strong = 0;
        for (const QPolygonF& line : frame.ribbons[0].strong)
            strong += line.size();
        QVERIFY(strong > 0 && size_t(strong) <= most);
        // The head lies between points i and j at fraction f, so its value is v[i] + f * (v[j] -
        // v[i]). It is worked out here from the full series, smoothed or raw, and must agree with
        // the frame although that holds just the kept points.
        const RibbonPainter::ProgressPoint& at = frame.progress;
        const Values drawn = trend ? RibbonPainter::smoothed(SignalLine(values)) : values;
        const double expected = *drawn[at.i] + at.f * (*drawn[at.j] - *drawn[at.i]);
        QVERIFY(frame.ribbons[0].head.has_value());
        QVERIFY(std::abs(frame.ribbons[0].head->y() - frame.y(expected)) < 1e-6);
        // The strong line reaches the point the progress has passed last.
        QVERIFY(std::abs(frame.ribbons[0].strong.back().back().x() - at.headX) < 1e-9);
    }

    // Points arrive in any order: they are drawn as the same points in order of time would be, pixel
    // for pixel, and a long series still keeps only a few points per column.
    void pointsOutOfOrderDrawAsInOrder_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("order");
        // The 40 points fit in the plot's columns, while 20,000 are far more than the columns can
        // hold, so sorting is checked both with and without thinning.
        for (const int points : {40, 20000}) {
            for (const char* order : {"reversed", "shuffled", "zigzag"})
                QTest::addRow("%s, %d points", order, points) << points << QString::fromLatin1(order);
        }
    }
    void pointsOutOfOrderDrawAsInOrder()
    {
        QFETCH(int, points);
        QFETCH(QString, order);
        auto inOrder = playback(
            points, {ribbon(Owner::you, wave(points, 50, 20)), ribbon(Owner::them, wave(points, 40, 25, 3))});
        // Two readings at one instant keep their order.
        inOrder.timestamps[points / 2] = inOrder.timestamps[points / 2 - 1];
        inOrder.ribbons[0].values.set(points / 4, gap);
        // Holds, for each place in the given order, the index of the point in time order. Zigzag
        // gives 0, 39, 1, 38 and so on for 40 points and ends with 19, 20, so it needs no swap to
        // keep the pair in order.
        std::vector<int> at(static_cast<size_t>(points));
        std::iota(at.begin(), at.end(), 0);
        if (order == u"reversed") {
            // Reversed, but for the two points at one instant, which keep their order.
            std::reverse(at.begin(), at.end());
            // For 40 points, reversing puts 20 at place 19 and 19 at place 20; the swap turns the
            // stretch 21, 20, 19, 18 into 21, 19, 20, 18.
            std::swap(at[size_t(points - points / 2)], at[size_t(points - points / 2 - 1)]);
        } else if (order == u"shuffled") {
            // The generator starts from a fixed seed, so a failing order can be repeated.
            std::shuffle(at.begin(), at.end(), std::mt19937(5));
            const auto first = std::find(at.begin(), at.end(), points / 2 - 1);
            const auto second = std::find(at.begin(), at.end(), points / 2);
            // If point 20 landed ahead of point 19, the two trade places and the rest of the
            // shuffle stays as it is.
            if (first > second)
                std::iter_swap(first, second);
        } else {
            // From the first point to the last, the second to the one before the last, and so on.
            for (int k = 0; k < points; ++k)
                at[size_t(k)] = k % 2 ? points - 1 - k / 2 : k / 2;
        }
        // Copying first keeps the ids, owners, title and other fields, so the two playbacks differ
        // in the order of their points and in nothing else.
        SceneSignalPlayback given = inOrder;
        given.timestamps.clear();
        for (SignalRibbon& r : given.ribbons)
            r.values.clear();
        // Timestamps and the values of both ribbons are taken in the same order, so each reading
        // stays with its own time.
        for (const int k : at) {
            given.timestamps.append(inOrder.timestamps[k]);
            for (qsizetype r = 0; r < given.ribbons.size(); ++r)
                given.ribbons[r].values.append(inOrder.ribbons[r].values[k]);
        }
        // Guards against an order that changes nothing, with which the comparisons below would
        // prove nothing.
        QVERIFY(!(given == inOrder));
        QCOMPARE(given.inTimeOrder(), inOrder);

        const QSizeF size(400, 200);
        for (const double progress : {0.0, 0.3, 1.0}) {
            const RibbonPainter::Frame expected = frameOf(inOrder, progress, size.width());
            const RibbonPainter::Frame frame = frameOf(given, progress, size.width());
            // Exact comparison is meant here: once sorted, both playbacks go through the same
            // arithmetic, so even the last bit has to agree.
            QCOMPARE(frame.xs, expected.xs);
            for (size_t r = 0; r < frame.ribbons.size(); ++r) {
                QCOMPARE(frame.ribbons[r].faint, expected.ribbons[r].faint);
                QCOMPARE(frame.ribbons[r].strong, expected.ribbons[r].strong);
                QCOMPARE(frame.ribbons[r].head, expected.ribbons[r].head);
                qsizetype laidOut = 0;
                for (const QPolygonF& line : frame.ribbons[r].faint)
                    laidOut += line.size();
                QVERIFY2(
                    laidOut <= 2 * 4 * 2 * qsizetype(frame.plot.width() + 2), qPrintable(QString::number(laidOut)));
            }
            QImage drawn(size.toSize(), QImage::Format_ARGB32_Premultiplied), wanted = drawn;
            // Each painter lives for one pass of the loop, so it has finished with its image
            // before the two are compared.
            for (auto [image, p] : {std::pair {&drawn, &given}, std::pair {&wanted, &inOrder}}) {
                image->fill(Vitrel::Palette::background);
                QPainter painter(image);
                RibbonPainter(*p, progress, false).draw(painter, size);
            }
            QCOMPARE(drawn, wanted);
            // One snapshot for each order and size is enough; 0.3 shows both the inked part and
            // the part still to come.
            if (progress == 0.3)
                saveSnapshot(drawn, QStringLiteral("ribbon-%1-%2").arg(order).arg(points));
        }
    }

    void axisDatesInTheUsersLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("US English") << DefaultLocale::usEnglish() << "Jan 1, 2024"
                                    << "Jan 11, 2024";
        QTest::newRow("German") << DefaultLocale::german() << "1. Jan. 2024"
                                << "11. Jan. 2024";
    }
    void axisDatesInTheUsersLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, first);
        QFETCH(QString, last);
        // Replaces the US English default for this row and ends with the function.
        const DefaultLocale user(locale);
        auto p = playback(3, {ribbon(Owner::you, {10, 20, 30})});
        // Days 0, 1 and 10 after January 1 make the last label January 11.
        p.timestamps = {utcDay(0), utcDay(1), utcDay(10)};
        const auto frame = frameOf(p, 1);
        QCOMPARE(frame.axis.front().text, first);
        QCOMPARE(frame.axis.back().text, last);
        // The grid keeps its plain whole percentages.
        QVERIFY(!frame.grid.empty());
        QVERIFY(frame.grid.front().label.endsWith(u'%'));
    }

    void domainFollowsTheProfile_data()
    {
        QTest::addColumn<SceneSignalPlayback>("playback");
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");

        // The second ribbon runs opposite to the first, so both span the same range from a to b.
        const auto pair = [](double a, double b) {
            return QList<SignalRibbon> {ribbon(Owner::you, {a, b}), ribbon(Owner::them, {b, a})};
        };
        QTest::newRow("no reading at all") << playback(2, {ribbon(Owner::you, {gap, gap})}) << 0.0 << 100.0;
        // A flat series still gets a range: 18 on either side of 50. Around 3 the same span would
        // start at -15, so it is cut at 0 and ends at 21.
        QTest::newRow("flat at 50") << playback(2, pair(50, 50)) << 32.0 << 68.0;
        QTest::newRow("flat at 3 is clamped") << playback(2, pair(3, 3)) << 0.0 << 21.0;
        // Readings from 40 to 60 get 5 more on each side. For 49 to 51 that would be 44 to 56,
        // just 12 wide, and the expected range is 18 wide around the centre, 41 to 59.
        QTest::newRow("standard 40 to 60") << playback(2, pair(40, 60)) << 35.0 << 65.0;
        QTest::newRow("standard 49 to 51 widens") << playback(2, pair(49, 51)) << 41.0 << 59.0;
        QTest::newRow("gaps left out")
            << playback(2, {ribbon(Owner::you, {gap, 40}), ribbon(Owner::them, {60, gap})}) << 35.0 << 65.0;
        // The contrast profile accepts a tighter range: 4 to 18 is 14 wide around the centre 11.
        auto contrast = playback(2, pair(10, 12));
        contrast.profile = SceneSignalPlayback::Profile::taxonomyContrast;
        QTest::newRow("contrast 10 to 12") << contrast << 4.0 << 18.0;
        // Four ribbons with the same readings as the two above get a range 16 wide instead of 18.
        auto four = playback(2, pair(49, 51) + pair(49, 51));
        QTest::newRow("four ribbons 49 to 51") << four << 42.0 << 58.0;
        // Adding 5 to 99 would pass the top of the scale, so the range ends at 100 while the lower
        // end keeps its full margin.
        QTest::newRow("high values stop at 100") << playback(2, pair(80, 99)) << 75.0 << 100.0;
    }
    void domainFollowsTheProfile()
    {
        QFETCH(SceneSignalPlayback, playback);
        QFETCH(double, lo);
        QFETCH(double, hi);
        const Domain d = RibbonPainter::domain(playback);
        QCOMPARE(d.lo, lo);
        QCOMPARE(d.hi, hi);
    }

    void gridStepsAndLabels_data()
    {
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("whole scale steps by 20")
            << 0.0 << 100.0 << QStringList {"0%", "20%", "40%", "60%", "80%", "100%"};
        // Ends that are not multiples of the step get no line: from 32 to 68 the lines are at 40,
        // 50 and 60.
        QTest::newRow("32 to 68 steps by 10") << 32.0 << 68.0 << QStringList {"40%", "50%", "60%"};
        QTest::newRow("4 to 18 steps by 5") << 4.0 << 18.0 << QStringList {"5%", "10%", "15%"};
        QTest::newRow("41 to 59 steps by 5") << 41.0 << 59.0 << QStringList {"45%", "50%", "55%"};
        // The values are 0, 0.5, 1 and 1.5. Rounding halves to even would turn 0.5 into 0%, so the
        // doubled 1% tells the two ways apart.
        QTest::newRow("halves round away from zero") << 0.0 << 1.5 << QStringList {"0%", "1%", "1%", "2%"};
    }
    void gridStepsAndLabels()
    {
        QFETCH(double, lo);
        QFETCH(double, hi);
        QFETCH(QStringList, labels);
        QStringList shown;
        for (const double v : RibbonPainter::gridValues({lo, hi}))
            shown.append(RibbonPainter::percentLabel(v));
        QCOMPARE(shown, labels);
    }

    void gridLinesSitOnTheDomain()
    {
        // Without readings the domain falls back to 0 to 100, which gives six lines in steps of
        // 20. The grid and the playhead are laid out all the same, but the ribbon has neither line
        // nor head.
        const auto frame = frameOf(playback(2, {ribbon(Owner::you, {gap, gap})}), 0.5);
        QCOMPARE(int(frame.grid.size()), 6);
        QCOMPARE(frame.grid.front().label, QStringLiteral("0%"));
        QCOMPARE(frame.grid.front().y, frame.plot.bottom());
        QCOMPARE(frame.grid.back().label, QStringLiteral("100%"));
        QCOMPARE(frame.grid.back().y, frame.plot.top());
        QVERIFY(frame.playheadX.has_value());
        QVERIFY(frame.ribbons.front().faint.empty());
        QVERIFY(!frame.ribbons.front().head);
    }

    void axisLabelsByPlotWidth_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<double>("plotWidth");
        QTest::addColumn<QList<int>>("indices");
        QTest::newRow("290 wide: first and last") << 10 << 290.0 << QList<int> {0, 9};
        // The labels are spread evenly and fractions are cut off: three labels over the last index
        // 9 fall on 0, 4.5 and 9, which gives 0, 4, 9. Five fall on 0, 2.25, 4.5, 6.75 and 9,
        // which gives 0, 2, 4, 6, 9.
        QTest::newRow("460 wide: three") << 10 << 460.0 << QList<int> {0, 4, 9};
        QTest::newRow("800 wide: five") << 10 << 800.0 << QList<int> {0, 2, 4, 6, 9};
        QTest::newRow("very wide stays at five") << 10 << 3000.0 << QList<int> {0, 2, 4, 6, 9};
        // Five labels over three points would name some points twice; each index is expected once.
        QTest::newRow("three points, five asked") << 3 << 800.0 << QList<int> {0, 1, 2};
        QTest::newRow("narrow still labels two") << 5 << 40.0 << QList<int> {0, 4};
    }
    void axisLabelsByPlotWidth()
    {
        QFETCH(int, points);
        QFETCH(double, plotWidth);
        QFETCH(QList<int>, indices);
        const std::vector<int> got = RibbonPainter::axisLabelIndices(points, plotWidth);
        QCOMPARE(QList<int>(got.begin(), got.end()), indices);
    }

    void xMapsByDateOrByPosition_data()
    {
        QTest::addColumn<bool>("allDated");
        QTest::addColumn<QList<double>>("fractions");
        QTest::addColumn<QString>("firstLabel");
        QTest::addColumn<QString>("lastLabel");
        QTest::newRow("every point dated: by time") << true << QList<double> {0, 0.1, 1} << "Jan 1, 2024"
                                                    << "Jan 11, 2024";
        QTest::newRow("one point undated: by position") << false << QList<double> {0, 0.5, 1} << "Reading 1"
                                                        << "Reading 3";
    }
    void xMapsByDateOrByPosition()
    {
        QFETCH(bool, allDated);
        QFETCH(QList<double>, fractions);
        QFETCH(QString, firstLabel);
        QFETCH(QString, lastLabel);
        auto p = playback(3, {ribbon(Owner::you, {10, 20, 30})});
        // The steps are uneven on purpose: by time, the middle point sits at a tenth of the width,
        // and by position at a half, so the two mappings can't be mistaken for each other.
        p.timestamps = {utcDay(0), utcDay(1), utcDay(10)};
        // One missing date is enough to place all points by position, since the others could not
        // be set against it on a time scale.
        if (!allDated)
            p.timestamps[1] = std::nullopt;
        SignalBand band {QStringLiteral("Rupture"), utcDay(2), utcDay(8), SignalBand::Tone::risk};
        p.bands = {band};
        const auto frame = frameOf(p, 1);
        QCOMPARE(int(frame.xs.size()), 3);
        for (int k = 0; k < 3; ++k)
            QCOMPARE(frame.xs[size_t(k)], frame.plot.left() + frame.plot.width() * fractions[k]);
        QCOMPARE(frame.axis.front().text, firstLabel);
        QCOMPARE(frame.axis.back().text, lastLabel);
        QVERIFY(frame.axis.front().anchor & Qt::AlignLeft);
        QVERIFY(frame.axis.back().anchor & Qt::AlignRight);
        // A band is given by dates, so it has no place on an axis of positions and is left out.
        QCOMPARE(frame.bands.size(), size_t(allDated ? 1 : 0));
    }

    void bandsCarryLabelsOnlyWhenWide_data()
    {
        QTest::addColumn<int>("endDay");
        QTest::addColumn<QString>("label");
        // A plot 742 wide over 100 days: 60 pt is about 8 days, 120 pt about 16.
        QTest::newRow("60 pt: tinted, unlabelled") << 8 << QString();
        QTest::newRow("120 pt: labelled in capitals") << 16 << QStringLiteral("FIRST SIX MONTHS");
    }
    void bandsCarryLabelsOnlyWhenWide()
    {
        QFETCH(int, endDay);
        QFETCH(QString, label);
        auto p = playback(101, {ribbon(Owner::you, constant(101, 40))});
        // The second band ends before it starts and must be dropped, which leaves one. The colour
        // check below shows that the one kept is the strength band.
        p.bands = {{QStringLiteral("First six months"), utcDay(0), utcDay(endDay), SignalBand::Tone::strength},
            {QStringLiteral("Backwards"), utcDay(9), utcDay(3), SignalBand::Tone::risk}};
        const auto frame = frameOf(p, 1);
        QCOMPARE(int(frame.bands.size()), 1);
        QCOMPARE(frame.bands.front().label, label);
        QCOMPARE(frame.bands.front().color, Vitrel::Palette::positive);
    }

    void progressInksThePrefix_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<int>("strongPoints");
        QTest::addColumn<double>("headFraction"); // of the plot width; negative: no head
        QTest::addColumn<bool>("playhead");
        // The inking is complete at 0.72, so 0.36 is half of it: over five points that is position
        // 0.5 * 4 = 2, with points 0, 1 and 2 inked and the head in the middle. The playhead shows
        // just while the line is moving, so it is absent at 0 and from 0.72 on.
        QTest::newRow("progress 0: faint only") << 0.0 << 0 << -1.0 << false;
        QTest::newRow("progress 0.36: halfway") << 0.36 << 3 << 0.5 << true;
        QTest::newRow("progress 0.72: complete") << 0.72 << 5 << 1.0 << false;
        QTest::newRow("past the movement") << 1.0 << 5 << 1.0 << false;
    }
    void progressInksThePrefix()
    {
        QFETCH(double, progress);
        QFETCH(int, strongPoints);
        QFETCH(double, headFraction);
        QFETCH(bool, playhead);
        const auto p
            = playback(5, {ribbon(Owner::you, {10, 20, 30, 40, 50}), ribbon(Owner::them, {50, 40, 30, 20, 10})});
        const auto frame = frameOf(p, progress);
        QCOMPARE(frame.playheadX.has_value(), playhead);
        for (const auto& r : frame.ribbons) {
            // The faint line holds all five points whatever the progress.
            QCOMPARE(int(r.faint.size()), 1);
            QCOMPARE(int(r.faint.front().size()), 5);
            int strong = 0;
            for (const QPolygonF& line : r.strong)
                strong += int(line.size());
            QCOMPARE(strong, strongPoints);
            QCOMPARE(r.head.has_value(), headFraction >= 0);
            if (r.head)
                QCOMPARE(r.head->x(), frame.plot.left() + frame.plot.width() * headFraction);
        }
        // The second ribbon belongs to them and is dashed, the first to you and is solid.
        QVERIFY(frame.ribbons[1].dashed);
        QVERIFY(!frame.ribbons[0].dashed);
    }

    void partialTailGrowsToTheHead()
    {
        // ink 0.5 over 4 points: pos 1.5, between points 1 and 2.
        const auto p = playback(4, {ribbon(Owner::you, {10, 20, 40, 50})});
        // The strong line has points 0 and 1 and a tail that ends at the head. Halfway between 20
        // and 40 the value is 30, so the tail and the head must both be at that height.
        const auto frame = frameOf(p, 0.36);
        const auto& r = frame.ribbons.front();
        QCOMPARE(int(r.strong.size()), 1);
        const QPolygonF& line = r.strong.front();
        QCOMPARE(int(line.size()), 3);
        QCOMPARE(line.back().x(), frame.progress.headX);
        QCOMPARE(line.back().y(), frame.y(30));
        QCOMPARE(r.head->y(), frame.y(30));
    }

    void gapsBreakLinesAndHeads_data()
    {
        QTest::addColumn<Values>("values");
        QTest::addColumn<double>("progress");
        QTest::addColumn<int>("faintRuns");
        QTest::addColumn<bool>("head");
        QTest::addColumn<double>("headValue");
        // Five points: progress 0.36 puts the head at pos 2 exactly (f 0).
        QTest::newRow("a gap splits the faint line") << Values {10, 20, gap, 40, 50} << 1.0 << 2 << true << 50.0;
        // Each of the three readings stands alone between gaps, and a line needs two points. The
        // head still appears, on the last reading, 50.
        QTest::newRow("a lone value draws no line") << Values {10, gap, 30, gap, 50} << 1.0 << 0 << true << 50.0;
        // The head falls exactly on the missing point 2. With f at 0 the next reading has no share
        // in it, so no head is shown, while both faint runs remain.
        QTest::newRow("missing at the head, f 0: no head") << Values {10, 20, gap, 40, 50} << 0.36 << 2 << false << 0.0;
    }
    void gapsBreakLinesAndHeads()
    {
        QFETCH(Values, values);
        QFETCH(double, progress);
        QFETCH(int, faintRuns);
        QFETCH(bool, head);
        QFETCH(double, headValue);
        const auto frame = frameOf(playback(5, {ribbon(Owner::you, values)}), progress);
        const auto& r = frame.ribbons.front();
        QCOMPARE(int(r.faint.size()), faintRuns);
        QCOMPARE(r.head.has_value(), head);
        if (head)
            QCOMPARE(r.head->y(), frame.y(headValue));
    }

    void headAcrossAGap_data()
    {
        QTest::addColumn<double>("f");
        QTest::addColumn<bool>("head");
        QTest::newRow("f at most a half: none") << 0.5 << false;
        QTest::newRow("past a half: on the next value") << 0.75 << true;
    }
    void headAcrossAGap()
    {
        QFETCH(double, f);
        QFETCH(bool, head);
        // The position is filled in by hand, between the missing point 1 and the reading 30 at
        // point 2, so that f can be set directly without a playback.
        RibbonPainter::ProgressPoint at;
        at.i = 1;
        at.j = 2;
        at.f = f;
        const auto value = RibbonPainter::headValue(Values {10, gap, 30}, at);
        QCOMPARE(value.has_value(), head);
        if (head)
            QCOMPARE(*value, 30.0);
        // With the gap on the far side, the head holds the last reading, 10, at both values of f:
        // it waits there instead of sliding towards a value that doesn't exist.
        at.i = 0;
        at.j = 1;
        QCOMPARE(RibbonPainter::headValue(Values {10, gap, 30}, at), std::optional<double>(10));
    }

    void trendSmoothsLongRunsOnly()
    {
        // Even indices hold 20 and odd ones 10, so a mean shows which neighbours went into it.
        Values values;
        for (int i = 0; i < 100; ++i)
            values.append(i % 2 ? 10.0 : 20.0);
        // Radius 2 for 100 values: inside the run each value is the mean of five.
        values[50] = gap;
        // The 99s start just past the gap at 50. If the window of point 49 reached across it, the
        // 99 at point 51 would raise that mean well above the expected 40 / 3.
        for (int i = 51; i < 55; ++i)
            values[i] = 99.0;
        values[55] = gap;
        const Values smooth = RibbonPainter::smoothed(SignalLine(values));
        QCOMPARE(smooth.size(), values.size());
        QCOMPARE(*smooth[0], (20.0 + 10 + 20) / 3); // cut at the start of the run
        QCOMPARE(*smooth[10], (20.0 + 10 + 20 + 10 + 20) / 5);
        QCOMPARE(*smooth[49], (10.0 + 20 + 10) / 3); // cut at the gap
        // A missing reading stays missing; smoothing must not fill the gap from its neighbours.
        QVERIFY(!smooth[50]);
        for (int i = 51; i < 55; ++i)
            QCOMPARE(*smooth[i], 99.0); // a run of four stays raw
        QVERIFY(!smooth[55]);
    }

    void fewerThanTwoPointsDrawNothing()
    {
        // One point gives no width to draw across, so the layout reports a blank frame.
        const auto frame = frameOf(playback(1, {ribbon(Owner::you, {40})}), 1);
        QVERIFY(frame.blank);
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        RibbonPainter(playback(1, {ribbon(Owner::you, {40})}), 1, false).draw(painter, image.size());
        // Closes the painter so that the drawing is finished before the pixels are read.
        painter.end();
        // Looks at every seventh pixel in both directions, enough to catch a grid or label without
        // testing 120,000 pixels one by one.
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                QCOMPARE(qAlpha(image.pixel(x, y)), 0);
    }

    void paletteByOwnerAndPair()
    {
        // The first pair takes the colour of its owner. The higher pair indexes checked here, 1
        // for you and 3 for them, take other palette colours, so ribbons of one owner can be told
        // apart.
        QCOMPARE(RibbonPalette::color(ribbon(Owner::you, {}, 0)), Vitrel::Palette::you);
        QCOMPARE(RibbonPalette::color(ribbon(Owner::you, {}, 1)), Vitrel::Palette::caution);
        QCOMPARE(RibbonPalette::color(ribbon(Owner::them, {}, 0)), Vitrel::Palette::them);
        QCOMPARE(RibbonPalette::color(ribbon(Owner::them, {}, 3)), Vitrel::Palette::positive);
    }
};

QV_TEST_CLASS(RibbonPainterTest)
#include "RibbonPainterTest.moc"
