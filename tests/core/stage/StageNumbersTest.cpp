/*
 * Checks how StageNumbers writes counts, percentages and days in the user's locale, and whole
 * numbers for sentences without any locale. One table drives the three locale-aware functions,
 * with `form` choosing which one gets the value. A value that cannot be shown gives a dash there,
 * while plainWhole() gives no value.
 */
#include "DefaultLocale.h"
#include "TestRegistry.h"

#include "core/stage/StageNumbers.h"

#include <cmath>

#include <QTest>

using namespace qv;
using test::DefaultLocale;

class StageNumbersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void inTheUsersLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("form");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        const QLocale us = DefaultLocale::usEnglish();
        const QLocale de = DefaultLocale::german();
        QTest::newRow("count, US English") << us << "count" << 1204.0 << "1,204";
        QTest::newRow("count, German") << de << "count" << 1204.0 << "1.204";
        // 12040.5 goes up to 12041; rounding to even would give 12.040.
        QTest::newRow("count rounds half away from zero") << de << "count" << 12040.5 << "12.041";
        QTest::newRow("count no message can reach") << de << "count" << 1e300 << "\u2014";
        QTest::newRow("percent, US English") << us << "percent" << 62.0 << "62%";
        QTest::newRow("percent, German") << de << "percent" << 61.6 << "62%";
        // Unlike count(), percent() takes a half to the even neighbour, so 62.5 becomes 62 and not
        // 63.
        QTest::newRow("percent rounds half to even") << de << "percent" << 62.5 << "62%";
        QTest::newRow("percent, grouped") << de << "percent" << 1234.4 << "1.234%";
        // -0.2 rounds to zero and must not keep its sign as "-0%".
        QTest::newRow("percent a hair below zero") << us << "percent" << -0.2 << "0%";
        QTest::newRow("percent not finite") << us << "percent" << double(NAN) << "\u2014";
        QTest::newRow("day, US English") << us << "day" << 1709596800000.0 << "Mar 5, 2024";
        QTest::newRow("day, German") << de << "day" << 1709596800000.0 << "5. M\u00E4rz 2024";
        // One millisecond before midnight UTC is still March 4, wherever the test runs.
        QTest::newRow("day is the UTC day") << us << "day" << 1709596800000.0 - 1 << "Mar 4, 2024";
        QTest::newRow("day without a calendar") << us << "day" << 1e300 << "\u2014";
    }

    void inTheUsersLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, form);
        QFETCH(double, value);
        QFETCH(QString, text);
        // The calls below take no locale, so it reaches them through this object. It needs a name
        // to live until the end of the slot.
        const DefaultLocale user(locale);
        if (form == u"count")
            QCOMPARE(StageNumbers::count(value), text);
        else if (form == u"percent")
            QCOMPARE(StageNumbers::percent(value), text);
        else
            QCOMPARE(StageNumbers::day(value), text);
    }

    void wholeNumbersInSentencesStayPlain()
    {
        // German would write 1.205, so the plain "1205" shows that the locale is left out. Halves
        // go away from zero here: -2.5 becomes -3.
        const DefaultLocale user(DefaultLocale::german());
        QCOMPARE(StageNumbers::plainWhole(1204.5), std::optional<QString>(QStringLiteral("1205")));
        QCOMPARE(StageNumbers::plainWhole(-2.5), std::optional<QString>(QStringLiteral("-3")));
        QCOMPARE(StageNumbers::plainWhole(1e300), std::optional<QString>());
    }
};

QV_TEST_CLASS(StageNumbersTest)
#include "StageNumbersTest.moc"
