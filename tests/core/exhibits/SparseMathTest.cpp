/*
 * Checks the arithmetic on series whose slots may be absent: means, half-against-half trends,
 * clamping, smoothing, stable sorting and equality of per-person pairs. Qt Test runs the slot
 * ending in _data first to fill a table, then calls the slot of the same name once per row, where
 * QFETCH reads the columns back by name and type, so the two must agree on both. Absent, NaN and
 * infinite input is mixed into the rows because a gap must not be taken for a zero.
 */
#include "SeriesFixtures.h"
#include "TestRegistry.h"

#include "core/exhibits/CinematicSmoothing.h"
#include "core/exhibits/ParticipantPair.h"
#include "core/exhibits/SparseMath.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

// Makes Trajectory known to Qt's meta-type system, because trajectory_data() stores it in a table
// column and QFETCH takes it back by that type. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(qv::Trajectory)

class SparseMathTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mean_data()
    {
        QTest::addColumn<S>("series");
        QTest::addColumn<Opt>("expected");
        QTest::newRow("gaps and NaN skipped") << S { none, 2.0, kNaN, 4.0 } << Opt(3);
        QTest::newRow("infinity skipped") << S { kInf, 1.0, -kInf } << Opt(1);
        QTest::newRow("empty") << S {} << Opt();
        QTest::newRow("only absent") << S { none } << Opt();
        QTest::newRow("only NaN") << S { kNaN, kNaN } << Opt();
    }

    void mean()
    {
        QFETCH(S, series);
        QFETCH(Opt, expected);
        QVERIFY2(near(SparseMath::mean(series), expected), qPrintable(describe(SparseMath::mean(series))));
    }

    void definedDropsGapsAndNonFinite()
    {
        const auto values = SparseMath::defined(S { 1.0, none, kNaN, 2.0, kInf, 3.0 });
        QCOMPARE(values, std::vector<double>({ 1, 2, 3 }));
    }

    // The early half is the first n/2 slots, the late half the rest, and the relative delta
    // divides by the mean of the whole series. For 1, 2, 3, 4 the halves average 1.5 and 3.5, so
    // the delta is 2 and 2 / 2.5 gives 0.8.
    void trajectory_data()
    {
        QTest::addColumn<S>("series");
        QTest::addColumn<Trajectory>("expected");
        QTest::newRow("four rising") << S { 1.0, 2.0, 3.0, 4.0 } << Trajectory { 1.5, 3.5, 2.0, 0.8 };
        QTest::newRow("one slot is both halves") << S { 5.0 } << Trajectory { 5.0, 5.0, 0.0, 0.0 };
        QTest::newRow("empty") << S {} << Trajectory {};
        // A half without values has no mean, so both deltas stay absent.
        QTest::newRow("empty first half") << S { none, none, 3.0, 4.0 } << Trajectory { none, 3.5, none, none };
        // The series mean is -0.5, which cannot serve as a divisor here, so the relative delta
        // repeats the plain delta of 2.
        QTest::newRow("mean not positive keeps raw delta")
            << S { -2.0, -1.0, 1.0, 0.0 } << Trajectory { -1.5, 0.5, 2.0, 2.0 };
        // Five slots split into two and three. The divisor is the mean of all five, 14 / 5 = 2.8,
        // and not 2.5, the middle of the two half means; an even series could not tell these
        // apart.
        QTest::newRow("odd middle goes late")
            << S { 1.0, 1.0, 4.0, 4.0, 4.0 } << Trajectory { 1.0, 4.0, 3.0, 3.0 / 2.8 };
    }

    void trajectory()
    {
        QFETCH(S, series);
        QFETCH(Trajectory, expected);
        const Trajectory got = SparseMath::trajectory(series);
        QVERIFY(near(got.earlyMean, expected.earlyMean));
        QVERIFY(near(got.lateMean, expected.lateMean));
        QVERIFY(near(got.delta, expected.delta));
        QVERIFY2(near(got.relativeDelta, expected.relativeDelta), qPrintable(describe(got.relativeDelta)));
    }

    void clamp01_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("negative") << -0.3 << 0.0;
        QTest::newRow("inside") << 0.4 << 0.4;
        QTest::newRow("above one") << 7.0 << 1.0;
        QTest::newRow("NaN") << kNaN << 0.0;
        // Infinity counts as no value and gives 0, unlike the finite 7.0, which is cut to 1.
        QTest::newRow("plus infinity") << kInf << 0.0;
        QTest::newRow("minus infinity") << -kInf << 0.0;
    }

    void clamp01()
    {
        QFETCH(double, value);
        QFETCH(double, expected);
        QCOMPARE(SparseMath::clamp01(value), expected);
    }

    void smooth_data()
    {
        QTest::addColumn<S>("series");
        QTest::addColumn<S>("expected");
        // Each slot becomes the mean of itself and its neighbours, and the window shrinks at the
        // ends: the first slot is (1 + 2) / 2 = 1.5.
        QTest::newRow("run of five") << S { 1.0, 2.0, 3.0, 4.0, 5.0 } << S { 1.5, 2.0, 3.0, 4.0, 4.5 };
        QTest::newRow("run of four unchanged") << S { 1.0, 2.0, 3.0, 4.0 } << S { 1.0, 2.0, 3.0, 4.0 };
        // Runs are judged one by one. The two slots before the gap are too short a run and stay as
        // they are, while the five after it are smoothed without reaching across the gap.
        QTest::newRow("gap splits runs") << S { 1.0, 2.0, none, 4.0, 5.0, 6.0, 7.0, 8.0 }
                                         << S { 1.0, 2.0, none, 4.5, 5.0, 6.0, 7.0, 7.5 };
        QTest::newRow("infinity becomes a gap")
            << S { 1.0, 2.0, 3.0, kInf, 4.0, 5.0, 6.0, 7.0, 8.0 } << S { 1.0, 2.0, 3.0, none, 4.5, 5.0, 6.0, 7.0, 7.5 };
        QTest::newRow("empty") << S {} << S {};
        // 96 slots widen the window to two on each side.
        S ramp;
        S smoothed;
        for (int i = 0; i < 96; ++i)
            ramp.push_back(double(i));
        // The window is [lo, hi), cut off at both ends of the ramp. Since slot i holds i, its mean
        // is the middle of the first and last index: slot 0 covers 0 to 2 and gives 1, slot 95
        // covers 93 to 95 and gives 94.
        for (int i = 0; i < 96; ++i) {
            const int lo = std::max(0, i - 2);
            const int hi = std::min(96, i + 3);
            smoothed.push_back((lo + hi - 1) / 2.0);
        }
        QTest::newRow("96 slots, half-width two") << ramp << smoothed;
    }

    void smooth()
    {
        QFETCH(S, series);
        QFETCH(S, expected);
        const S got = CinematicSmoothing::smooth(series);
        QVERIFY2(near(got, expected), qPrintable(describe(got)));
    }

    void canSmooth()
    {
        // One series with a run of five is enough; the four-slot series beside it does not spoil
        // the answer.
        QVERIFY(CinematicSmoothing::canSmooth({ S { 1.0, 2.0, 3.0, 4.0 }, S { none, 1.0, 2.0, 3.0, 4.0, 5.0 } }));
        // Five finite values are present, but the NaN cuts them into runs of two and three.
        QVERIFY(!CinematicSmoothing::canSmooth({ S { 1.0, 2.0, kNaN, 3.0, 4.0, 5.0 } }));
        QVERIFY(!CinematicSmoothing::canSmooth({}));
    }

    void stableSortKeepsTies()
    {
        using Row = std::pair<QString, int>;
        // Rows "a" and "c" tie on 2, so "a" must still come before "c" once "b" has moved to the
        // front.
        const std::vector<Row> rows { { "a", 2 }, { "b", 3 }, { "c", 2 } };
        const auto sorted = stableSorted(rows, [](const Row& x, const Row& y) { return x.second > y.second; });
        QCOMPARE(sorted[0].first, QStringLiteral("b"));
        QCOMPARE(sorted[1].first, QStringLiteral("a"));
        QCOMPARE(sorted[2].first, QStringLiteral("c"));
    }

    void pairsCompareByPresence()
    {
        QVERIFY(ParticipantPair {} == ParticipantPair::empty());
        QVERIFY((ParticipantPair { 1.0, none } == ParticipantPair { 1.0, none }));
        QVERIFY(!(ParticipantPair { 1.0, none } == ParticipantPair { none, 1.0 }));
        // NaN differs from itself, so a pair holding one is not even equal to an identical pair.
        QVERIFY(!(ParticipantPair { kNaN, none } == ParticipantPair { kNaN, none }));
        QVERIFY((ParticipantSeries { { 1.0, none }, {} } == ParticipantSeries { { 1.0, none }, {} }));
        QVERIFY(!(ParticipantSeries { { 1.0 }, {} } == ParticipantSeries { { 1.0, none }, {} }));
        QCOMPARE(sparse(3).size(), size_t(3));
        QVERIFY(!sparse(3)[2]);
        // A negative length gives an empty series instead of being turned into a huge unsigned
        // size.
        QVERIFY(sparse(-1).empty());
    }
};

// The class with Q_OBJECT is defined in this source file, so the .moc include below is needed to
// bring in its meta-object code.
QV_TEST_CLASS(SparseMathTest)
#include "SparseMathTest.moc"
