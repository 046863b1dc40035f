/*
 * Checks that a list of optional readings rounds and clamps what it is given, shares its points
 * between copies until a write, iterates in order, and sums and ranges over what is present.
 * Functions ending in _data fill a table, and Qt Test runs the function of the same name once per
 * row, where QFETCH picks the columns up by name and type.
 */
#include "TestRegistry.h"

#include "core/charts/SignalLine.h"

#include <cmath>
#include <limits>

#include <QTest>

using namespace qv;

namespace {

using Value = std::optional<double>;
using Range = std::optional<std::pair<double, double>>;

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();

} // namespace

// QTest::addColumn needs these types known to the meta-type system, so the declarations stand at
// global scope and before the first use in a column.
Q_DECLARE_METATYPE(Value)
Q_DECLARE_METATYPE(Range)
Q_DECLARE_METATYPE(SignalLine)

class SignalLineTest : public QObject
{
    Q_OBJECT

private slots:
    // A line keeps what the scene charts read, readings of two decimals from 0 to 100, exactly;
    // anything else as near as sixteen bits of hundredths hold it.
    void keepsReadingsOfTwoDecimals_data()
    {
        QTest::addColumn<Value>("given");
        QTest::addColumn<Value>("read");
        QTest::newRow("none") << Value() << Value();
        QTest::newRow("zero") << Value(0) << Value(0);
        QTest::newRow("two decimals") << Value(12.34) << Value(12.34);
        QTest::newRow("one decimal") << Value(87.5) << Value(87.5);
        QTest::newRow("a hundred") << Value(100) << Value(100);
        QTest::newRow("more decimals, to the nearer hundredth") << Value(33.3333) << Value(33.33);
        QTest::newRow("below zero, at zero") << Value(-4) << Value(0);
        // 655.34 is 65,534 hundredths, one below the largest sixteen-bit number.
        QTest::newRow("past what it holds, at its top") << Value(1e9) << Value(655.34);
        QTest::newRow("not a number, as none") << Value(notANumber) << Value();
        QTest::newRow("infinite, as none") << Value(infinite) << Value();
    }
    void keepsReadingsOfTwoDecimals()
    {
        QFETCH(Value, given);
        QFETCH(Value, read);
        SignalLine line {50, given, 50};
        // Optionals are compared with plain ==, without the tolerance QCOMPARE gives bare doubles,
        // so 12.34 has to come back as the very same double.
        QCOMPARE(line[1], read);
        line.append(given);
        QCOMPARE(line.at(3), read);
        line.set(0, given);
        QCOMPARE(line[0], read);
        QCOMPARE(line.has(0), read.has_value());
        // The untouched 50 shows that writing index 0 and appending at index 3 leave the
        // neighbours alone.
        QCOMPARE(line[2], Value(50));
        QCOMPARE(line.size(), 4);
        QCOMPARE(SignalLine(QList<Value> {given}).toList(), QList<Value> {read});
        // The right side is built from values already rounded, so storing a kept reading again
        // must not move it.
        QCOMPARE(SignalLine(3, given), SignalLine({read, read, read}));
    }

    // Copies share their points until one is written; the other keeps its own.
    void copiesSharePointsUntilWritten()
    {
        const SignalLine line(100'000, 42.0);
        SignalLine copy = line;
        QVERIFY(copy.sharesPointsWith(line));
        QCOMPARE(copy, line);
        copy.set(99'999, std::nullopt);
        QVERIFY(!copy.sharesPointsWith(line));
        QCOMPARE(line[99'999], Value(42));
        QCOMPARE(copy[99'999], Value());
        QVERIFY(copy != line);
        // Equal lines made apart are equal without sharing.
        QVERIFY(!SignalLine(3, 1.0).sharesPointsWith(SignalLine(3, 1.0)));
    }

    void readsInOrder()
    {
        const SignalLine line {1.5, std::nullopt, 3};
        QList<Value> read;
        for (const Value value : line)
            read.append(value);
        QCOMPARE(read, (QList<Value> {1.5, std::nullopt, 3}));
        QCOMPARE(std::count(line.cbegin(), line.cend(), std::nullopt), 1);
    }

    void sumsExactly()
    {
        const SignalLine line(300'000, 0.1);
        // Each 0.1 is 10 hundredths, so the sum is 3,000,000 hundredths, far more than sixteen
        // bits hold.
        QCOMPARE(line.sumOver(0, 300'000), 30'000.0);
        // The end index is exclusive: 1,234 and 1 hundredths make 12.35, and the missing third
        // value lies outside.
        QCOMPARE((SignalLine {12.34, 0.01, std::nullopt}).sumOver(0, 2), 12.35);
        QCOMPARE(line.sumOver(5, 5), 0.0);
    }

    void rangeOfThePresentValues_data()
    {
        QTest::addColumn<SignalLine>("line");
        QTest::addColumn<Range>("range");
        QTest::newRow("empty") << SignalLine() << Range();
        QTest::newRow("no value present") << SignalLine(5, std::nullopt) << Range();
        // Zero is a reading, unlike none, and a single value is both ends of the range.
        QTest::newRow("one value") << SignalLine {std::nullopt, 0} << Range({0, 0});
        QTest::newRow("gaps left out") << SignalLine {std::nullopt, 5, 3.25, std::nullopt, 90, std::nullopt}
                                       << Range({3.25, 90});
        QTest::newRow("the whole scale") << SignalLine {100, 0, 50} << Range({0, 100});
    }
    void rangeOfThePresentValues()
    {
        QFETCH(SignalLine, line);
        QFETCH(Range, range);
        QCOMPARE(line.range(), range);
    }
};

QV_TEST_CLASS(SignalLineTest)
#include "SignalLineTest.moc"
