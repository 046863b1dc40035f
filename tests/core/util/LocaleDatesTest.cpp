/*
 * Checks that dates come out in each locale's own order with a short month, using one fixed moment
 * for every locale. The data function lists locales with their expected strings, and Qt Test runs
 * the test function once per row. Each run compares the date alone, the date with time, and then
 * inspects the pattern itself.
 */
#include "TestRegistry.h"

#include "core/util/LocaleDates.h"

#include <QTest>

using namespace qv;

class LocaleDatesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theLocalesOwnOrderWithAShortMonth_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("dayAndTime");
        QTest::newRow("US English") << QLocale(QLocale::English, QLocale::UnitedStates) << "Mar 4, 2024"
                                    << "Mar 4, 2024, 3:05 PM";
        QTest::newRow("British English") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "4 Mar 2024"
                                         << "4 Mar 2024, 15:05";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "4. M\u00E4rz 2024"
                                << "4. M\u00E4rz 2024, 15:05";
        QTest::newRow("Spanish keeps its words") << QLocale(QLocale::Spanish, QLocale::Spain) << "4 de mar de 2024"
                                                 << "4 de mar de 2024, 15:05";
        QTest::newRow("Japanese, no weekday")
            << QLocale(QLocale::Japanese, QLocale::Japan) << "2024\u5E743\u67084\u65E5"
            << "2024\u5E743\u67084\u65E5, 15:05";
        QTest::newRow("Hungarian, weekday last")
            << QLocale(QLocale::Hungarian, QLocale::Hungary) << "2024. m\u00E1rc. 4."
            << "2024. m\u00E1rc. 4., 15:05";
    }

    void theLocalesOwnOrderWithAShortMonth()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, day);
        QFETCH(QString, dayAndTime);
        // Day 4 and month 3 differ, so a swapped order shows up, and hour 15 separates a 12-hour
        // clock (3:05 PM) from a 24-hour one (15:05).
        const QDateTime at(QDate(2024, 3, 4), QTime(15, 5));
        QCOMPARE(LocaleDates::day(at.date(), locale), day);
        QCOMPARE(LocaleDates::dayAndTime(at, locale), dayAndTime);
        // Qt patterns write weekday names as ddd or dddd, so this one search rules out both.
        QVERIFY(!LocaleDates::abbreviatedPattern(locale).contains(QStringLiteral("ddd")));
    }
};

QV_TEST_CLASS(LocaleDatesTest)
#include "LocaleDatesTest.moc"
