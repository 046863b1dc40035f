/*
 * Runs a table of doubles through the number formatter and compares the exact text. The rows fix
 * comma grouping, at most three fraction digits without padding, and one placeholder for values
 * that are not finite.
 */
#include "TestRegistry.h"

#include "core/design/NumberFormat.h"

#include <limits>

#include <QTest>

using namespace qv;

class NumberFormatTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatNumber_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole number with grouping") << 1234.0 << "1,234";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative whole") << -42.0 << "-42";
        QTest::newRow("one fraction digit") << 2.5 << "2.5";
        QTest::newRow("three fraction digits at most") << 12.3456 << "12.346";
        QTest::newRow("grouped fraction") << 1284.5 << "1,284.5";
        QTest::newRow("tiny value rounds to zero") << 0.0004 << "0";
        // Rounding to three digits leaves zero, and the sign has to go with it: the result is "0",
        // not "-0".
        QTest::newRow("tiny negative value rounds to zero") << -0.0004 << "0";
        // Larger than a 32-bit integer holds, so whole numbers cannot be narrowed to int on the
        // way.
        QTest::newRow("large integral value") << 3e9 << "3,000,000,000";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "\u2014";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "\u2014";
        QTest::newRow("negative infinity") << -std::numeric_limits<double>::infinity() << "\u2014";
    }
    void formatNumber()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(Vitrel::formatNumber(value), expected);
    }
};

QV_TEST_CLASS(NumberFormatTest)
#include "NumberFormatTest.moc"
