/*
 * Checks the short texts that describe how long a conversation lasted and which months it covers.
 * Each row hands two optional dates to ConversationFormat and compares the exact string, with the
 * rows placed around the points where the unit changes. The default locale is fixed for the whole
 * class, because month names depend on it.
 */
#include "TestRegistry.h"

#include "core/library/ConversationFormat.h"

#include <QTest>

using namespace qv;

Q_DECLARE_METATYPE(std::optional<QDateTime>)

namespace {

// Builds a time in the local zone. The default of noon stays clear of the night hours in which
// clocks are usually changed, so day counts do not hinge on the zone of the machine.
QDateTime local(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

} // namespace

class ConversationFormatTest : public QObject
{
    Q_OBJECT

private slots:
    // The default locale belongs to the whole process, so the cleanup sets it back to the system's
    // for whatever runs next.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    void duration_data()
    {
        QTest::addColumn<std::optional<QDateTime>>("first");
        QTest::addColumn<std::optional<QDateTime>>("last");
        QTest::addColumn<QString>("expected");
        const QDateTime start = local(2023, 1, 10);
        QTest::newRow("same day") << std::optional(start) << std::optional(start.addSecs(3600)) << "1d";
        QTest::newRow("29 days") << std::optional(start) << std::optional(start.addDays(29)) << "29d";
        QTest::newRow("30 days") << std::optional(start) << std::optional(start.addDays(30)) << "1mo";
        // Months fit whole blocks of 30 days, rounded down: 59 / 30 gives 1 and 364 / 30 gives 12.
        // That is why "12mo" can appear just before "1.0y".
        QTest::newRow("59 days") << std::optional(start) << std::optional(start.addDays(59)) << "1mo";
        QTest::newRow("364 days") << std::optional(start) << std::optional(start.addDays(364)) << "12mo";
        QTest::newRow("365 days") << std::optional(start) << std::optional(start.addDays(365)) << "1.0y";
        // Years have one rounded decimal: 400 / 365 is about 1.096, shown as 1.1, and 912 / 365 is
        // about 2.499, shown as 2.5.
        QTest::newRow("400 days") << std::optional(start) << std::optional(start.addDays(400)) << "1.1y";
        QTest::newRow("912 days") << std::optional(start) << std::optional(start.addDays(912)) << "2.5y";
        // The result never drops below one day, even for dates in the wrong order.
        QTest::newRow("last before first") << std::optional(start) << std::optional(start.addDays(-40)) << "1d";
        // The dates are 30 calendar days apart, but only 29 days and 2 hours have passed. Full
        // days count, so this stays "29d" and does not become "1mo".
        QTest::newRow("a day not yet come round")
            << std::optional(local(2023, 1, 10, 23)) << std::optional(local(2023, 2, 9, 1)) << "29d";
        // A missing end on either side gives a lone em dash, not a guess from the other date.
        QTest::newRow("no first") << std::optional<QDateTime>() << std::optional(start) << "\u2014";
        QTest::newRow("no last") << std::optional(start) << std::optional<QDateTime>() << "\u2014";
    }

    void duration()
    {
        QFETCH(std::optional<QDateTime>, first);
        QFETCH(std::optional<QDateTime>, last);
        QFETCH(QString, expected);
        QCOMPARE(ConversationFormat::duration(first, last), expected);
    }

    void span_data()
    {
        QTest::addColumn<std::optional<QDateTime>>("first");
        QTest::addColumn<std::optional<QDateTime>>("last");
        QTest::addColumn<QString>("expected");
        QTest::newRow("range") << std::optional(local(2021, 3, 4)) << std::optional(local(2024, 1, 2))
                               << "Mar 2021 \u2013 Jan 2024";
        // A range within one month is not shortened; the month is printed on both sides of the en
        // dash.
        QTest::newRow("one month prints both") << std::optional(local(2024, 3, 1)) << std::optional(local(2024, 3, 9))
                                               << "Mar 2024 \u2013 Mar 2024";
        QTest::newRow("missing") << std::optional<QDateTime>() << std::optional(local(2024, 3, 9)) << "\u2014";
    }

    void span()
    {
        QFETCH(std::optional<QDateTime>, first);
        QFETCH(std::optional<QDateTime>, last);
        QFETCH(QString, expected);
        QCOMPARE(ConversationFormat::span(first, last), expected);
    }
};

QV_TEST_CLASS(ConversationFormatTest)
#include "ConversationFormatTest.moc"
