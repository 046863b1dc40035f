/*
 * Checks the texts that ExhibitFormat prints for counts, percents, rates, durations, scores,
 * ratios, days, windows and confidence. A single table drives most printers through print(), with
 * rows grouped by the rounding rule they exercise. Before the tests, initTestCase tries to switch
 * the process to a locale with a decimal comma, so a printer that follows LC_NUMERIC would show
 * "2,5" where "2.5" is expected. If no such locale can be had, the tests still run under the
 * existing one, and only the check of the locale itself is skipped.
 */
#include "SeriesFixtures.h"
#include "TestRegistry.h"

#include "core/exhibits/ExhibitFormat.h"

#include <clocale>
#include <cstdio>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// A printer and its input, so one table can hold every printer.
enum class Printer { count, grouping, percent0, percent1, percent2, rate, minutes, score, ratio, byPercent, day };

// Maps a table row to the real call. The score, ratio and byPercent cases go through byUnit, so
// they also cover its choice of printer by unit.
QString print(Printer printer, Opt x)
{
    switch (printer) {
    case Printer::count:
        return ExhibitFormat::count(x);
    case Printer::grouping:
        // grouping takes a plain number and not an Opt, so an absent input is handed over as NaN
        // and expected to print the same dash.
        return ExhibitFormat::grouping(x.value_or(kNaN));
    case Printer::percent0:
        return ExhibitFormat::percent(x, 0);
    case Printer::percent1:
        return ExhibitFormat::percent(x, 1);
    case Printer::percent2:
        return ExhibitFormat::percent(x, 2);
    case Printer::rate:
        return ExhibitFormat::rate(x);
    case Printer::minutes:
        return ExhibitFormat::minutes(x);
    case Printer::score:
        return ExhibitFormat::byUnit(x, SignalUnit::score);
    case Printer::ratio:
        return ExhibitFormat::byUnit(x, SignalUnit::ratio);
    case Printer::byPercent:
        return ExhibitFormat::byUnit(x, SignalUnit::percent);
    case Printer::day:
        return ExhibitFormat::day(x);
    }
    // Reached only for a value outside the enumerators. The switch has no default, so compilers
    // can warn when a new printer is not handled.
    return {};
}

} // namespace

// Lets QtTest store a Printer in a table column. The macro has to stand at global scope, after the
// enum and before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(Printer)

// Every printer runs under a German LC_NUMERIC when one can be had: Qt applies the desktop's locale
// through setlocale, and the printers must not follow it.
class ExhibitFormatTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_locales;
    // A copy and not the pointer from setlocale, because a later setlocale call may overwrite the
    // string behind it.
    QByteArray m_originalLocale;
    // Stays false when no comma locale could be set; only commaLocaleIsInEffect reads it outside
    // the setup.
    bool m_commaLocale = false;

    // Systems spell the same locale differently, so several names are tried. A failed setlocale
    // returns null and changes nothing; the first success stays in effect for the whole process.
    bool trySetCommaLocale()
    {
        for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "de_DE" }) {
            if (std::setlocale(LC_NUMERIC, name))
                return true;
        }
        return false;
    }

private Q_SLOTS:
    // QtTest calls this once before the other tests. It tries the installed locales first and
    // compiles one only if none is found.
    void initTestCase()
    {
        // Passing nullptr only queries the current locale. This must happen before the first
        // attempt to change it, or the cleanup would restore the wrong one.
        m_originalLocale = std::setlocale(LC_NUMERIC, nullptr);
        m_commaLocale = trySetCommaLocale();
        if (m_commaLocale)
            return;
        // Build the locale for this process only; the system's own list stays untouched.
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        if (localedef.isEmpty() || !m_locales.isValid())
            return;
        QProcess process;
        process.start(localedef,
            { QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                m_locales.filePath(QStringLiteral("de_DE.UTF-8")) });
        // Gives up after 60 seconds, when the tool could not be started, or when it reports an
        // error. The flag then stays false and the tests go on without the comma locale.
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            return;
        // The C library looks for compiled locales in LOCPATH, so it must be set before the second
        // attempt. The temporary directory is a member, which keeps the files in place while the
        // tests run.
        qputenv("LOCPATH", QFile::encodeName(m_locales.path()));
        m_commaLocale = trySetCommaLocale();
    }

    // Locale and environment belong to the whole process, so they are put back for whatever runs
    // after this class.
    void cleanupTestCase()
    {
        std::setlocale(LC_NUMERIC, m_originalLocale.constData());
        qunsetenv("LOCPATH");
    }

    void commaLocaleIsInEffect()
    {
        // Skipping makes it visible in the test report that the printers ran without the comma
        // locale.
        if (!m_commaLocale)
            QSKIP("No locale with a decimal comma could be set up on this machine");
        char buffer[16];
        // snprintf follows LC_NUMERIC, so its "2,5" proves that the locale is really active and
        // that the printer tests below mean something.
        std::snprintf(buffer, sizeof buffer, "%.1f", 2.5);
        QCOMPARE(QByteArray(buffer), QByteArray("2,5"));
    }

    // Rounding differs by printer and by range, so many rows sit on exact halves, where the rules
    // give different texts.
    void printers_data()
    {
        QTest::addColumn<Printer>("printer");
        QTest::addColumn<Opt>("x");
        QTest::addColumn<QString>("expected");
        using P = Printer;

        // Rule 1: grouped counts round halves to even.
        QTest::newRow("count 10000 grouped") << P::count << Opt(10000) << "10,000";
        QTest::newRow("count 12345.4") << P::count << Opt(12345.4) << "12,345";
        QTest::newRow("count 12345.5 to even") << P::count << Opt(12345.5) << "12,346";
        // 12345.5 rounds up and 12346.5 rounds down to the same even 12,346; rounding away from
        // zero would print 12,347 here.
        QTest::newRow("count 12346.5 to even") << P::count << Opt(12346.5) << "12,346";
        QTest::newRow("count 10000.5 to even") << P::count << Opt(10000.5) << "10,000";
        QTest::newRow("count 1234567.5 to even") << P::count << Opt(1234567.5) << "1,234,568";
        QTest::newRow("count 1e9") << P::count << Opt(1e9) << "1,000,000,000";
        QTest::newRow("grouping 999") << P::grouping << Opt(999) << "999";
        // The same 2.5 prints as "3" through count, which uses grouping only for large values.
        QTest::newRow("grouping 2.5 to even") << P::grouping << Opt(2.5) << "2";
        QTest::newRow("grouping negative") << P::grouping << Opt(-1234567) << "-1,234,567";

        // Rule 2: the nearest whole number rounds halves away from zero.
        QTest::newRow("count 2.5 away") << P::count << Opt(2.5) << "3";
        QTest::newRow("count -2.5 away") << P::count << Opt(-2.5) << "-3";
        QTest::newRow("count 9999.4") << P::count << Opt(9999.4) << "9999";
        // The choice to group is made on the value before rounding: 9999.6 is below 10,000, so it
        // takes the ungrouped path and prints no comma even though it rounds to 10000.
        QTest::newRow("count 9999.6 ungrouped") << P::count << Opt(9999.6) << "10000";
        // The threshold looks at the signed value, so count leaves large negative numbers
        // ungrouped, although grouping itself can group them.
        QTest::newRow("count -12000 ungrouped") << P::count << Opt(-12000) << "-12000";
        // The result must not keep the sign as "-0".
        QTest::newRow("count -0.4 is 0") << P::count << Opt(-0.4) << "0";
        QTest::newRow("minutes 44.5 away") << P::minutes << Opt(44.5) << "45 min";
        // The unit is also chosen before rounding: 59.6 is under an hour, so it prints "60 min"
        // and not "1.0 hr".
        QTest::newRow("minutes 59.6") << P::minutes << Opt(59.6) << "60 min";
        // 3600 minutes divided by 1440 are 2.5 days. Days round halves away from zero, whereas the
        // hours further down round them to even.
        QTest::newRow("days 2.5 away") << P::minutes << Opt(3600) << "3 days";
        QTest::newRow("days 3.5 away") << P::minutes << Opt(5040) << "4 days";
        QTest::newRow("score 87.5 away") << P::score << Opt(87.5) << "88";
        QTest::newRow("score 86.5 away") << P::score << Opt(86.5) << "87";
        QTest::newRow("score 12000 never grouped") << P::score << Opt(12000) << "12000";

        // Rule 3: fixed fraction formats round the exact binary value, ties to even.
        QTest::newRow("ratio 0.125 tie to even") << P::ratio << Opt(0.125) << "0.12";
        QTest::newRow("ratio 0.375 tie to even") << P::ratio << Opt(0.375) << "0.38";
        // 2.675 has no exact binary form and is stored slightly below the half, so it prints 2.67
        // without being a tie.
        QTest::newRow("ratio 2.675 is below the tie") << P::ratio << Opt(2.675) << "2.67";
        QTest::newRow("ratio 2") << P::ratio << Opt(2) << "2.00";
        QTest::newRow("ratio 1.5") << P::ratio << Opt(1.5) << "1.50";
        // 75 / 60 = 1.25 hours, which is exact in binary and so a true tie; the even digit gives
        // 1.2.
        QTest::newRow("hours 1.25 tie to even") << P::minutes << Opt(75) << "1.2 hr";
        QTest::newRow("hours 1.75 tie to even") << P::minutes << Opt(105) << "1.8 hr";
        // From ten hours on no decimal is printed, so 750 / 60 = 12.5 becomes a tie between whole
        // hours and goes to 12.
        QTest::newRow("hours 12.5 tie to even") << P::minutes << Opt(750) << "12 hr";
        QTest::newRow("hours 13.5 tie to even") << P::minutes << Opt(810) << "14 hr";
        QTest::newRow("percent 12.5 tie to even") << P::percent0 << Opt(0.125) << "12%";
        QTest::newRow("percent 13.5 tie to even") << P::percent0 << Opt(0.135) << "14%";
        QTest::newRow("percent 1.25 one digit") << P::percent1 << Opt(0.0125) << "1.2%";
        // 0.00125 is 0.125 percent. Rates below 1% print two digits, which makes this a tie that
        // goes to 0.12.
        QTest::newRow("rate 0.125 percent") << P::rate << Opt(0.00125) << "0.12%";

        // The printers as written.
        QTest::newRow("percent one digit") << P::percent1 << Opt(0.4567) << "45.7%";
        QTest::newRow("percent two digits") << P::percent2 << Opt(0.4567) << "45.67%";
        QTest::newRow("byUnit percent") << P::byPercent << Opt(0.456) << "46%";
        QTest::newRow("rate below 1%") << P::rate << Opt(0.005) << "0.50%";
        QTest::newRow("rate 0.0099") << P::rate << Opt(0.0099) << "0.99%";
        // At exactly 0.01 the rate switches from two digits to one; 0.0099 in the row before still
        // has two.
        QTest::newRow("rate 0.01") << P::rate << Opt(0.01) << "1.0%";
        QTest::newRow("rate 0.25") << P::rate << Opt(0.25) << "25.0%";
        // The switch compares the signed value, so every negative rate is below 0.01 and gets two
        // digits.
        QTest::newRow("rate negative") << P::rate << Opt(-0.2) << "-20.00%";
        QTest::newRow("minutes 0.4") << P::minutes << Opt(0.4) << "<1 min";
        // A negative span falls under the same first test as a short one.
        QTest::newRow("minutes negative") << P::minutes << Opt(-5) << "<1 min";
        QTest::newRow("minutes 45") << P::minutes << Opt(45) << "45 min";
        QTest::newRow("minutes 60") << P::minutes << Opt(60) << "1.0 hr";
        QTest::newRow("minutes 150") << P::minutes << Opt(150) << "2.5 hr";
        QTest::newRow("minutes 600") << P::minutes << Opt(600) << "10 hr";
        // 2879 / 60 is about 47.98 hours and rounds to 48. One minute more reaches 2880, where the
        // text changes to days.
        QTest::newRow("minutes 2879") << P::minutes << Opt(2879) << "48 hr";
        QTest::newRow("minutes 2880") << P::minutes << Opt(2880) << "2 days";
        QTest::newRow("day") << P::day << Opt(1709596800000.0) << "Mar 5, 2024";
        QTest::newRow("day of 0") << P::day << Opt(0) << "Jan 1, 1970";
        // The last millisecond before midnight UTC still belongs to 5 March, whatever the local
        // time zone is.
        QTest::newRow("day late in the UTC day") << P::day << Opt(1709683199999.0) << "Mar 5, 2024";
        QTest::newRow("day in December") << P::day << Opt(1703980800000.0) << "Dec 31, 2023";

        // Missing, non-finite and huge inputs.
        const QString dash = QString::fromUtf16(u"\u2014");
        // Crosses eight printers with three unusable inputs, and each combination is expected to
        // print the em dash.
        for (const auto& [name, printer] : std::initializer_list<std::pair<const char*, P>> { { "count", P::count },
                 { "grouping", P::grouping }, { "percent", P::percent0 }, { "rate", P::rate },
                 { "minutes", P::minutes }, { "score", P::score }, { "ratio", P::ratio }, { "day", P::day } }) {
            QTest::addRow("%s absent", name) << printer << Opt() << dash;
            QTest::addRow("%s NaN", name) << printer << Opt(kNaN) << dash;
            QTest::addRow("%s infinity", name) << printer << Opt(-kInf) << dash;
        }
        // The value is negative on purpose: it takes the whole-number path, where -1e19 is outside
        // the 64-bit range. A positive one of this size would be grouped, as in the last row of
        // the table.
        QTest::newRow("count too large for an integer") << P::count << Opt(-1e19) << dash;
        QTest::newRow("score too large for an integer") << P::score << Opt(1e300) << dash;
        QTest::newRow("span too long for whole days") << P::minutes << Opt(1e300) << dash;
        // The input is finite, but multiplying it by 100 gives infinity, so the result has to be
        // checked after scaling too.
        QTest::newRow("percent overflowing to infinity") << P::percent0 << Opt(1e308) << dash;
        QTest::newRow("day beyond any calendar") << P::day << Opt(1e300) << dash;
        QTest::newRow("grouped count keeps every digit") << P::count << Opt(1e20) << "100,000,000,000,000,000,000";
    }

    void printers()
    {
        QFETCH(Printer, printer);
        QFETCH(Opt, x);
        QFETCH(QString, expected);
        QCOMPARE(print(printer, x), expected);
    }

    // A window label is either a day or a name. Each row gives the long text and the short text
    // for the same label.
    void windows_data()
    {
        QTest::addColumn<std::optional<QString>>("label");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("shortWindow");
        const QString dash = QString::fromUtf16(u"\u2014");
        QTest::newRow("a day") << std::optional<QString>("2024-03-05") << "Mar 5, 2024"
                               << "Mar 5 '24";
        QTest::newRow("a day with blanks") << std::optional<QString>("  2024-03-05\n") << "Mar 5, 2024"
                                           << "Mar 5 '24";
        // The short year keeps its leading zero: 2005 becomes '05 and not '5.
        QTest::newRow("year 2005") << std::optional<QString>("2005-11-20") << "Nov 20, 2005"
                                   << "Nov 20 '05";
        // A label that is no day is shown as it is, with underscores turned into spaces, and has
        // no separate short form.
        QTest::newRow("named window") << std::optional<QString>("late_night") << "late night"
                                      << "late night";
        QTest::newRow("generated window") << std::optional<QString>(" week_3 ") << "week 3"
                                          << "week 3";
        // Blank and absent labels behave alike, but the two printers differ: the long form shows a
        // dash and the short form stays empty.
        QTest::newRow("blanks") << std::optional<QString>("   ") << dash << "";
        QTest::newRow("absent") << std::optional<QString>() << dash << "";
    }

    void windows()
    {
        QFETCH(std::optional<QString>, label);
        QFETCH(QString, window);
        QFETCH(QString, shortWindow);
        QCOMPARE(ExhibitFormat::window(label), window);
        QCOMPARE(ExhibitFormat::shortWindow(label), shortWindow);
    }

    // One number feeds both functions: glyph looks at its sign, confidence at its size.
    void glyphsAndConfidence_data()
    {
        QTest::addColumn<Opt>("x");
        QTest::addColumn<QString>("glyph");
        QTest::addColumn<QString>("confidence");
        // A value this close to zero counts as no change and gets the two-way arrow instead of the
        // upward one.
        QTest::newRow("tiny") << Opt(1e-10) << QString::fromUtf16(u"\u2194") << "low confidence";
        // The confidence text uses the signed value, so a negative number falls into the lowest
        // band.
        QTest::newRow("negative") << Opt(-0.2) << QString::fromUtf16(u"\u2193") << "low confidence";
        QTest::newRow("0.49") << Opt(0.49) << QString::fromUtf16(u"\u2191") << "low confidence";
        // The lower bounds are inclusive: exactly 0.5 is already moderate, and exactly 0.75 is
        // high.
        QTest::newRow("0.5") << Opt(0.5) << QString::fromUtf16(u"\u2191") << "moderate confidence";
        QTest::newRow("0.75") << Opt(0.75) << QString::fromUtf16(u"\u2191") << "high confidence";
        // Infinity is treated like an absent value and not as a very high one.
        QTest::newRow("infinity") << Opt(kInf) << ""
                                  << "confidence not reported";
        QTest::newRow("NaN") << Opt(kNaN) << ""
                             << "confidence not reported";
        QTest::newRow("absent") << Opt() << ""
                                << "confidence not reported";
    }

    void glyphsAndConfidence()
    {
        QFETCH(Opt, x);
        QFETCH(QString, glyph);
        QFETCH(QString, confidence);
        QCOMPARE(ExhibitFormat::glyph(x), glyph);
        QCOMPARE(ExhibitFormat::confidence(x), confidence);
    }

    // Unit names must match exactly, including case and without surrounding blanks, so a misspelt
    // unit gives no unit instead of a near match.
    void unitsReadOnlyTheirOwnNames()
    {
        QCOMPARE(SignalUnit::fromRawValue(u"minutes"), std::optional<SignalUnit>(SignalUnit::minutes));
        QCOMPARE(SignalUnit::fromRawValue(u"ratio")->rawValue(), QStringLiteral("ratio"));
        QVERIFY(!SignalUnit::fromRawValue(u"Minutes"));
        QVERIFY(!SignalUnit::fromRawValue(u"percent "));
        // The same units pick the matching printer in byUnit: 12000 is grouped as a count, 0.25
        // becomes a percent as a rate, and 90 minutes print as 1.5 hours.
        QCOMPARE(ExhibitFormat::byUnit(12000, SignalUnit::count), QStringLiteral("12,000"));
        QCOMPARE(ExhibitFormat::byUnit(0.25, SignalUnit::rate), QStringLiteral("25.0%"));
        QCOMPARE(ExhibitFormat::byUnit(90, SignalUnit::minutes), QStringLiteral("1.5 hr"));
        // A negative digit count prints whole percents.
        QCOMPARE(ExhibitFormat::percent(0.4567, -1), QStringLiteral("46%"));
    }
};

QV_TEST_CLASS(ExhibitFormatTest)
#include "ExhibitFormatTest.moc"
