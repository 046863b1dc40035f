/*
 * Checks the calendar arithmetic that turns day texts into UTC milliseconds and back. dayMs reads
 * a strict yyyy-mm-dd shape but lets month and day overflow, utcMidnightMs does the same carry on
 * plain numbers, isoDay prints the day of a timestamp, and parse accepts a day or a full date-time
 * with a zone. Fixed tables cover the edge cases, and Qt's own UTC calendar serves as the
 * reference for the wider sweeps.
 */
#include "SeriesFixtures.h"
#include "TestRegistry.h"

#include "core/exhibits/ExhibitDates.h"

#include <QDateTime>
#include <QTest>

using namespace qv;
using namespace qv::test;

// The tables state expected milliseconds as literals, so those results do not depend on the time
// zone of the machine or on Qt's parser.
class ExhibitDatesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dayMs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Opt>("expected");
        QTest::newRow("a day") << "2024-03-05" << Opt(1709596800000.0);
        // Spaces and tabs around the day are dropped, whereas the line break further down makes
        // dayMs refuse the text.
        QTest::newRow("leading space, trailing tab") << " 2024-03-05\t" << Opt(1709596800000.0);
        QTest::newRow("epoch") << "1970-01-01" << Opt(0.0);
        QTest::newRow("before the epoch") << "1969-12-31" << Opt(-86400000.0);
        QTest::newRow("leap day") << "2024-02-29" << Opt(1709164800000.0);
        // One day past 29 February 2024, so the result is 1 March: 1709164800000 + 86400000 =
        // 1709251200000.
        QTest::newRow("30 February carries into March") << "2024-02-30" << Opt(1709251200000.0);
        QTest::newRow("month 13 is next January") << "2023-13-01" << Opt(1704067200000.0);
        // Day 0 steps back one day from 1 March and gives the same value as the leap day row.
        QTest::newRow("day 00 is the last of the month before") << "2024-03-00" << Opt(1709164800000.0);
        QTest::newRow("month 00 is last December") << "2024-00-01" << Opt(1701388800000.0);
        QTest::newRow("unpadded month and day") << "2024-3-5" << Opt();
        QTest::newRow("date-time") << "2024-03-05T00:00:00Z" << Opt();
        QTest::newRow("two-digit year") << "24-03-05" << Opt();
        QTest::newRow("trailing line break") << "2024-03-05\n" << Opt();
        // Only ASCII digits count. These characters are digits in Unicode, so a check by Unicode
        // category would let them through.
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf16(u"\u0662\u0660\u0662\u0664-03-05") << Opt();
        QTest::newRow("slashes") << "2024/03/05" << Opt();
        QTest::newRow("extra piece") << "2024-03-05-01" << Opt();
        QTest::newRow("empty") << "" << Opt();
    }

    void dayMs()
    {
        QFETCH(QString, text);
        QFETCH(Opt, expected);
        const Opt got = ExhibitDates::dayMs(text);
        QVERIFY2(near(got, expected), qPrintable(describe(got)));
    }

    // Month and day run past both ends of their ranges, and the years include 1900 and 2100, which
    // are not leap years, as well as 2000, which is.
    void lenientCarryMatchesTheCalendar()
    {
        // Day overflow and underflow over a few years agree with Qt's own UTC arithmetic.
        for (int year : { 1899, 1900, 1999, 2000, 2023, 2024, 2100 }) {
            for (int month = 0; month <= 14; ++month) {
                for (int day : { -1, 0, 1, 28, 29, 30, 31, 32, 61 }) {
                    // Months are carried first, then days. Starting from 1 January keeps addMonths
                    // from clamping the day. For 2024, month 14, day 61, this gives 1 February
                    // 2025 plus 60 days, which is 2 April 2025.
                    const QDate base = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
                    const double expected = double(QDateTime(base, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
                    QCOMPARE(ExhibitDates::utcMidnightMs(year, month, day), expected);
                }
            }
        }
    }

    // Extreme arguments give NaN instead of a wrapped result. The last case, 200,000,000 days or
    // about 1.7e16 ms, would still fit a 64-bit integer, so it tests a limit on the date range and
    // not integer overflow.
    void hugeDateArgumentsAreRefused()
    {
        QVERIFY(std::isnan(ExhibitDates::utcMidnightMs(INT64_MAX, 1, 1)));
        QVERIFY(std::isnan(ExhibitDates::utcMidnightMs(2024, INT64_MIN, 1)));
        QVERIFY(std::isnan(ExhibitDates::utcMidnightMs(2024, 1, 200000000)));
    }

    void isoDay_data()
    {
        QTest::addColumn<double>("ms");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a day") << 1709596800000.0 << "2024-03-05";
        QTest::newRow("epoch") << 0.0 << "1970-01-01";
        QTest::newRow("late in the day") << 1709683199999.0 << "2024-03-05";
        // The day has to be found by rounding down. Truncating toward zero would put -1 ms on 1
        // January 1970.
        QTest::newRow("one ms before the epoch") << -1.0 << "1969-12-31";
        QTest::newRow("year 10000") << 253402300800000.0 << "10000-01-01";
        // Input without a usable day prints the epoch day, so the text alone does not tell it from
        // a real 1970-01-01.
        QTest::newRow("NaN has no day") << kNaN << "1970-01-01";
        QTest::newRow("infinity has no day") << kInf << "1970-01-01";
        QTest::newRow("beyond any calendar") << 1e300 << "1970-01-01";
    }

    void isoDay()
    {
        QFETCH(double, ms);
        QFETCH(QString, expected);
        QCOMPARE(ExhibitDates::isoDay(ms), expected);
    }

    void roundTripsEveryDayOfFourHundredYears()
    {
        // 146,097 days are 400 Gregorian years, so the loop runs from 1570 to the end of 2769. It
        // steps by 7 and checks one day per week.
        for (qint64 day = -146097; day < 146097 * 2; day += 7) {
            const double ms = double(day) * 86400000.0;
            const QString text = ExhibitDates::isoDay(ms);
            if (text.size() != 10)
                continue; // years before 1000 print with fewer leading digits than dayMs reads
            QCOMPARE(ExhibitDates::dayMs(text), Opt(ms));
            // Compares with Qt as well, because the round trip alone would miss an error that
            // isoDay and dayMs share.
            QCOMPARE(text, QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC).date().toString(Qt::ISODate));
        }
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Opt>("expected");
        QTest::newRow("a day") << "2024-03-05" << Opt(1709596800000.0);
        // Line breaks are trimmed here, although dayMs by itself refuses a trailing one.
        QTest::newRow("a day with line breaks around") << "\n2024-03-05\n" << Opt(1709596800000.0);
        QTest::newRow("UTC date-time") << "2024-03-05T12:00:00Z" << Opt(1709640000000.0);
        // The offset is subtracted: 12:00 at +01:00 is 11:00 UTC, and the fraction adds 500 ms.
        QTest::newRow("fraction and offset") << "2024-03-05T12:00:00.500+01:00" << Opt(1709636400500.0);
        QTest::newRow("fraction in UTC") << "2024-05-01T12:30:00.250Z" << Opt(1714566600250.0);
        // A negative offset moves the instant later, to 14:30 UTC.
        QTest::newRow("negative offset") << "2024-03-05T12:00:00-02:30" << Opt(1709649000000.0);
        QTest::newRow("prose date") << "March 5, 2024" << Opt();
        QTest::newRow("spaces") << "   " << Opt();
        // Without a zone the text names no definite instant, so it is refused instead of being
        // read in local time.
        QTest::newRow("no zone") << "2024-03-05T12:00:00" << Opt();
        QTest::newRow("offset without colon") << "2024-03-05T12:00:00+0100" << Opt();
        QTest::newRow("lower-case t") << "2024-03-05t12:00:00Z" << Opt();
        QTest::newRow("hour 24") << "2024-03-05T24:00:00Z" << Opt();
        // A date-time must name a real calendar day; the carry that dayMs applies to 30 February
        // does not apply here.
        QTest::newRow("31 April") << "2024-04-31T12:00:00Z" << Opt();
        QTest::newRow("empty fraction") << "2024-03-05T12:00:00.Z" << Opt();
        QTest::newRow("trailing text") << "2024-03-05T12:00:00Zx" << Opt();
        QTest::newRow("epoch seconds as text") << "1700000000" << Opt();
    }

    // Passes 0 as the tolerance, so the fractions of 500 and 250 ms must come out exactly.
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(Opt, expected);
        const Opt got = ExhibitDates::parse(text);
        QVERIFY2(near(got, expected, 0), qPrintable(describe(got)));
    }
};

QV_TEST_CLASS(ExhibitDatesTest)
#include "ExhibitDatesTest.moc"
