/*
 * Checks the calculations behind the signal-lab chart: plot area, grid and date labels, hover
 * tooltip, line runs and line looks, phase bands and turning-point marks. Inputs are built in code
 * with lineOf and geometry on a scale of whole days from 1 January 2024, so the expected numbers
 * can be worked out by hand. init and cleanup put an English default locale around the tests,
 * because the expected texts hold English month names and a grouping comma.
 */
#include "LabFixtures.h"
#include "TestRegistry.h"

#include "core/signallab/SignalLabChartMath.h"

#include <clocale>

#include <QTest>
#include <QTimeZone>

using namespace qv;
using namespace qv::test;
namespace M = qv::SignalLabChartMath;

namespace {

// In milliseconds like kJan1, so that kJan1 + n * kDay is midnight UTC n days later.
constexpr double kDay = SignalLabData::day;
const double kJan1 = utcMs(QDate(2024, 1, 1));

// Value i falls on day i, with i as its count and 10 as its denominator, so day 1 reads "1/10
// msgs". A missing value still gets a point, a count and a denominator, which keeps the three
// lists in step.
SignalLabMath::Line lineOf(QList<std::optional<double>> values, quint32 color = 0x52D6E6, QString name = "Line")
{
    SignalLabMath::Line line;
    line.name = std::move(name);
    line.tone.color = color;
    for (qsizetype i = 0; i < values.size(); ++i) {
        line.points.append({kJan1 + double(i) * kDay, values[i], int(i)});
        line.counts.append(qint64(i));
        line.denominators.append(10);
    }
    return line;
}

// With a plot 1000 wide, a window of 100 days gives 10 units to a day, which keeps distances easy
// to check.
M::Geometry geometry(double min, double max, double yMax = 10)
{
    M::Geometry g;
    g.plot = M::plotRect(QSizeF(1062, 334)); // a 1000 × 300 plot
    g.min = min;
    g.max = max;
    g.yMax = yMax;
    return g;
}

} // namespace

class SignalLabChartMathTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init before and cleanup after each test function. The default QLocale belongs
    // to the whole process, so it is put back to the C locale for whatever runs next.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void plotNeverFallsBelowTen()
    {
        // The margins take 62 from the width and 34 from the height: 44 on the left and 18 on the
        // right, 8 above and 26 below.
        QCOMPARE(M::plotRect(QSizeF(1062, 334)), QRectF(44, 8, 1000, 300));
        // Here the margins are larger than the widget, 20 - 62 = -42 across, so both sides are
        // held at 10 and the rectangle stays valid.
        QCOMPARE(M::plotRect(QSizeF(20, 20)), QRectF(44, 8, 10, 10));
    }

    // The five labels stand at 0, 1/4, 1/2, 3/4 and all of the ceiling, and the ceiling is 1.14
    // times the largest value: 10 gives 11.4, in steps of 2.85. With nothing to draw it is 0.5;
    // its quarter points 0.125 and 0.375 lie exactly halfway at two digits and go to the even
    // neighbour, 0.12 and 0.38.
    void gridLabels_data()
    {
        QTest::addColumn<double>("largest");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("nothing to draw: the ceiling is 0.5")
            << 0.0 << QStringList {"0%", "0.12%", "0.25%", "0.38%", "0.5%"};
        QTest::newRow("a largest value of 10") << 10.0 << QStringList {"0%", "2.85%", "5.7%", "8.55%", "11.4%"};
        QTest::newRow("grouping above a thousand") << 1000.0 << QStringList {"0%", "285%", "570%", "855%", "1,140%"};
    }
    void gridLabels()
    {
        QFETCH(double, largest);
        QFETCH(QStringList, labels);
        // The missing second value must not disturb the search for the largest one.
        const double ceiling = M::yMax({lineOf({largest, std::nullopt})});
        QStringList got;
        for (const M::Label& label : M::gridLabels(geometry(kJan1, kJan1 + 30 * kDay, ceiling)))
            got.append(label.text);
        QCOMPARE(got, labels);
    }

    void printfIgnoresTheProcessLocale()
    {
        const char* before = std::setlocale(LC_NUMERIC, nullptr);
        // Copied at once, because a later setlocale call may overwrite the string the earlier one
        // returned.
        const QByteArray saved = before ? QByteArray(before) : QByteArray("C");
        // A failed setlocale leaves the locale as it was, so there is nothing to restore when the
        // test is skipped.
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
            QSKIP("no locale with a decimal comma is installed");
        QCOMPARE(M::printfC("%.2g%%", 0.125), QStringLiteral("0.12%"));
        QCOMPARE(M::printfC("%.1f%%", 12.34), QStringLiteral("12.3%"));
        std::setlocale(LC_NUMERIC, saved.constData());
    }

    // The target is a wish and not a limit. Six days give seven daily ticks with both ends
    // counted; 30 days give 1, 8, 15, 22 and 29 January; 730 days end on 31 December 2025, which
    // leaves January and July of two years.
    void ticks_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::newRow("a week, daily") << 6 << 6 << 7 << QStringLiteral("2024-01-01");
        QTest::newRow("30 days, weekly") << 30 << 6 << 5 << QStringLiteral("2024-01-01");
        QTest::newRow("two years, half-yearly from January") << 730 << 6 << 4 << QStringLiteral("2024-01-01");
    }
    void ticks()
    {
        QFETCH(int, days);
        QFETCH(int, target);
        QFETCH(int, count);
        QFETCH(QString, first);
        const QList<double> got = M::ticks(kJan1, kJan1 + days * kDay, target);
        QCOMPARE(got.size(), count);
        QCOMPARE(
            QDateTime::fromMSecsSinceEpoch(qint64(got.front()), QTimeZone::utc()).date().toString(Qt::ISODate), first);
    }

    // The two windows differ by one day, which pins the switch from month and day to month and
    // year.
    void dateLabelsUseMonthsFrom75Days()
    {
        const QList<M::Label> short_ = M::dateLabels(geometry(kJan1, kJan1 + 74 * kDay), false);
        // Jan 1 sits on the plot's left edge, too close to fit its label.
        QVERIFY(!short_.isEmpty());
        QCOMPARE(short_.front().text, QStringLiteral("Jan 15"));
        const QList<M::Label> long_ = M::dateLabels(geometry(kJan1, kJan1 + 75 * kDay), false);
        QVERIFY(!long_.isEmpty());
        // Still day ticks (they are computed on the last instant), in the month pattern.
        QCOMPARE(long_.front().text, QStringLiteral("Jan \u201924"));
    }

    // The first two rows close in on the reach in a 30-day window: 2.9 days away is a hit, 3 days
    // is not. The third shows that the reach grows with the window, as 3.5 days is a hit at 600.
    void tooltip_data()
    {
        QTest::addColumn<int>("windowDays");
        QTest::addColumn<double>("hoverDays");
        QTest::addColumn<bool>("hit");
        QTest::newRow("30-day window, 2.9 days away") << 30 << 2.9 << true;
        QTest::newRow("30-day window, 3 days away") << 30 << 3.0 << false;
        QTest::newRow("600-day window, 3.5 days away") << 600 << 3.5 << true;
    }
    void tooltip()
    {
        QFETCH(int, windowDays);
        QFETCH(double, hoverDays);
        QFETCH(bool, hit);
        // The only point lies on kJan1, so hoverDays is the distance to it.
        const SignalLabMath::Line line = lineOf({5.0});
        const auto hits = M::hits({line}, kJan1 + hoverDays * kDay, kJan1, kJan1 + windowDays * kDay);
        QCOMPARE(!hits.isEmpty(), hit);
    }

    void tooltipRows()
    {
        QList<SignalLabMath::Line> lines;
        // On day 1 each line reads 0.5 except L3, which reads 0.5 + 11.84 = 12.34. On day 0 all
        // are missing.
        for (int i = 0; i < 12; ++i)
            lines.append(lineOf({std::nullopt, 0.5 + (i == 3 ? 11.84 : 0)}, 0x112233, QStringLiteral("L%1").arg(i)));
        const M::Tooltip raw = M::tooltip(lines, kJan1 + kDay, kJan1, kJan1 + 30 * kDay, false);
        QCOMPARE(raw.header, QStringLiteral("Jan 2, 2024"));
        // Twelve lines are hit but ten rows are kept, and the footer tells of the other two. The
        // largest value comes first, and among the equal ones L0 leads, as in the input.
        QCOMPARE(raw.rows.size(), 10);
        QCOMPARE(raw.rows[0].name, QStringLiteral("L3"));
        // The number of decimals depends on the size of the value: 12.34 is shown with one, 0.5
        // with two.
        QCOMPARE(raw.rows[0].value, QStringLiteral("12.3%"));
        QCOMPARE(raw.rows[1].name, QStringLiteral("L0"));
        QCOMPARE(raw.rows[1].value, QStringLiteral("0.50%"));
        QCOMPARE(raw.rows[1].counts, QStringLiteral("1/10 msgs"));
        QCOMPARE(raw.footer, QStringLiteral("+2 more lines"));

        // The last argument asks for the trend form, which marks the header and leaves out the
        // counts.
        const M::Tooltip trend = M::tooltip(lines.mid(0, 1), kJan1 + kDay, kJan1, kJan1 + 30 * kDay, true);
        QCOMPARE(trend.header, QStringLiteral("Jan 2, 2024 \u00B7 trend"));
        QVERIFY(trend.rows[0].counts.isEmpty());
        QVERIFY(trend.footer.isEmpty());

        // Without a value near the pointer the header still names the hovered day, here nine days
        // after the only, missing point.
        const M::Tooltip none = M::tooltip({lineOf({std::nullopt})}, kJan1 + 9 * kDay, kJan1, kJan1 + 30 * kDay, false);
        QCOMPARE(none.header, QStringLiteral("Jan 10, 2024"));
        QCOMPARE(none.footer, QStringLiteral("No messages this day"));
    }

    // To the right the box starts 16 past the pointer: 100 + 16 = 116. Flipped, it starts 316
    // before it: 900 - 316 = 584. The same shift from 200 would give -116, so the left limit of 8
    // takes over.
    void tooltipPlacement_data()
    {
        QTest::addColumn<double>("px");
        QTest::addColumn<double>("width");
        QTest::addColumn<QPointF>("origin");
        QTest::newRow("room on the right") << 100.0 << 1000.0 << QPointF(116, 8);
        QTest::newRow("flips to the left") << 900.0 << 1000.0 << QPointF(584, 8);
        QTest::newRow("never closer than 8 to the left edge") << 200.0 << 400.0 << QPointF(8, 8);
    }
    void tooltipPlacement()
    {
        QFETCH(double, px);
        QFETCH(double, width);
        QFETCH(QPointF, origin);
        QCOMPARE(M::tooltipOrigin(px, width), origin);
    }

    void segmentsBreakAtGapsAndStopAtTheCutoff_data()
    {
        QTest::addColumn<QList<std::optional<double>>>("values");
        QTest::addColumn<bool>("live");
        QTest::addColumn<double>("cutoffDays");
        QTest::addColumn<QList<int>>("sizes");
        using V = QList<std::optional<double>>;
        QTest::newRow("all missing: nothing") << V {std::nullopt, std::nullopt} << false << 0.0 << QList<int> {};
        // Two missing values in a row make one break, and the lone last point still forms a run.
        // The cutoff of day 0 has no effect because live is false.
        QTest::newRow("a gap splits") << V {1.0, 2.0, std::nullopt, std::nullopt, 3.0} << false << 0.0
                                      << QList<int> {2, 1};
        // A cutoff at day 2 keeps days 0, 1 and 2 and drops day 3.
        QTest::newRow("the cutoff's own point is shown") << V {1.0, 2.0, 3.0, 4.0} << true << 2.0 << QList<int> {3};
    }
    void segmentsBreakAtGapsAndStopAtTheCutoff()
    {
        QFETCH(QList<std::optional<double>>, values);
        QFETCH(bool, live);
        QFETCH(double, cutoffDays);
        QFETCH(QList<int>, sizes);
        const auto runs
            = M::segments(lineOf(values), geometry(kJan1, kJan1 + 10 * kDay), kJan1 + cutoffDays * kDay, live);
        QList<int> got;
        for (const auto& run : runs)
            got.append(int(run.size()));
        QCOMPARE(got, sizes);
    }

    // More lines mean a lighter drawing. Areas go between 4 and 5 lines, the dots shrink between 5
    // and 7 and disappear between 11 and 25, and the width falls in three steps from 2.0 to 0.9.
    void lineLookByCount_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("dot");
        QTest::addColumn<bool>("areas");
        QTest::addColumn<bool>("dots");
        QTest::newRow("4 lines") << 4 << 2.0 << 3.5 << true << true;
        QTest::newRow("5 lines") << 5 << 1.6 << 3.5 << false << true;
        QTest::newRow("7 lines") << 7 << 1.6 << 2.5 << false << true;
        QTest::newRow("11 lines") << 11 << 1.2 << 2.5 << false << true;
        QTest::newRow("25 lines") << 25 << 1.2 << 2.5 << false << false;
        QTest::newRow("31 lines") << 31 << 0.9 << 2.5 << false << false;
    }
    void lineLookByCount()
    {
        QFETCH(int, n);
        QFETCH(double, width);
        QFETCH(double, dot);
        QFETCH(bool, areas);
        QFETCH(bool, dots);
        const M::LineLook look = M::lineLook(n);
        QCOMPARE(look.baseWidth, width);
        QCOMPARE(look.focusedWidth, width + 1.2);
        QCOMPARE(look.dotRadius, dot);
        QCOMPARE(look.areas, areas);
        // Glows have no column of their own, as they are expected exactly where areas are.
        QCOMPARE(look.glows, areas);
        QCOMPARE(look.endDots, dots);
    }

    void stageRevealAndReadout()
    {
        SignalLabMath::WindowRange range {kJan1, kJan1 + 31 * kDay, {}};
        QVERIFY(M::isLive(18));
        QVERIFY(!M::isLive(19));
        // Half of the 31-day window is 15.5 days. When the stage is not live the progress is
        // ignored and the cutoff is the end of the window.
        QCOMPARE(M::cutoff(range, 0.5, true), kJan1 + 15.5 * kDay);
        QCOMPARE(M::cutoff(range, 0.5, false), range.max);
        // The window ends at midnight on 1 February, yet once the reveal is complete the readout
        // has to say January.
        QCOMPARE(M::monthText(M::readoutTime(range, std::nullopt, 1, true, range.max)), QStringLiteral("Jan 2024"));
        // A hovered time wins over the reveal; without one, a reveal still under way returns the
        // last argument unchanged.
        QCOMPARE(M::readoutTime(range, 7.0, 0.3, true, 1), 7.0);
        QCOMPARE(M::readoutTime(range, std::nullopt, 0.3, true, 123), 123.0);
        // Only the first ten characters are compared, so the span after the dot is left open. The
        // word stays "lines" even for one.
        QCOMPARE(M::readoutSpan(1, range).left(10), QStringLiteral("1 lines \u00B7 "));
    }

    void bandsAndTurns()
    {
        const M::Geometry g = geometry(kJan1, kJan1 + 100 * kDay);
        const QList<SignalLabMath::Phase> phases {
            {0, "Early period", kJan1, kJan1 + 50 * kDay}, {1, "Strain", kJan1 + 50 * kDay, kJan1 + 100 * kDay}};
        const auto live = M::phaseBands(phases, g, kJan1 + 60 * kDay, true, false);
        QCOMPARE(live.size(), 2);
        // The second phase runs to day 100, but its band is cut at the live cutoff on day 60.
        QCOMPARE(live[1].hi, kJan1 + 60 * kDay);
        QVERIFY(live[1].shaded);
        // The number in the label is the phase's zero-based index plus one, and the name is put in
        // capitals.
        QCOMPARE(live[0].label, QStringLiteral("P1  EARLY PERIOD"));

        const QList<SignalLabData::TurningPoint> turns {
            {kJan1 + 10 * kDay, SignalLabData::TurningPoint::Direction::strain},
            {kJan1 + 15 * kDay, SignalLabData::TurningPoint::Direction::recovery},
            {kJan1 + 19.5 * kDay, SignalLabData::TurningPoint::Direction::strain}};
        // At 10 units to a day the turns stand at 100, 150 and 195 from the plot's left edge. The
        // second is 50 from the first and loses its label. The third is only 45 from the second
        // but 95 from the first, the last one labelled, so it keeps its own. With the cutoff on
        // day 12 only the first has been passed.
        const auto marks = M::turnMarks(turns, g, kJan1 + 12 * kDay, false);
        QCOMPARE(marks.size(), 3);
        QVERIFY(marks[0].labelled && marks[0].passed);
        QVERIFY2(!marks[1].labelled, "too close to the first");
        QVERIFY2(marks[2].labelled, "measured against the last labelled one");
        QVERIFY(!marks[2].passed);
    }
};

QV_TEST_CLASS(SignalLabChartMathTest)
#include "SignalLabChartMathTest.moc"
