/*
 * Samples springs that run from 0 towards 1 and checks when they come to rest and whether they
 * pass the target on the way.
 */
#include "TestRegistry.h"

#include "core/design/Spring.h"

#include <QTest>

using namespace qv;

class SpringTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void settles_data()
    {
        QTest::addColumn<double>("response");
        QTest::addColumn<double>("damping");
        QTest::newRow("scene") << 0.45 << 0.98;
        QTest::newRow("control") << 0.28 << 0.79;
        QTest::newRow("selection") << 0.22 << 0.77;
        QTest::newRow("arrive") << 0.55 << 0.90;
        QTest::newRow("progress, critically damped") << 0.40 << 1.0;
    }
    void settles()
    {
        QFETCH(double, response);
        QFETCH(double, damping);
        const Vitrel::Spring spring { response, damping };
        QCOMPARE(spring.value(0), 0.0);
        const double settle = spring.settlingDuration();
        // The upper limit grows with the response: 0.45 allows up to 3 * 0.45 + 0.5 = 1.85.
        QVERIFY(settle > 0.1 && settle < 3 * response + 0.5);
        QVERIFY(std::abs(1 - spring.value(settle)) <= 0.001);
        // An overshooting spring also touches 1 while still moving. Looking again at twice the
        // time catches a duration taken from such a crossing.
        QVERIFY(std::abs(1 - spring.value(settle * 2)) <= 0.001);
    }

    void underdampedOvershootsCriticalDoesNot()
    {
        const Vitrel::Spring bouncy { 0.28, 0.79 };
        const Vitrel::Spring critical { 0.40, 1.0 };
        double bouncyPeak = 0, criticalPeak = 0;
        for (double t = 0; t < 2; t += 0.005) {
            bouncyPeak = std::max(bouncyPeak, bouncy.value(t));
            criticalPeak = std::max(criticalPeak, critical.value(t));
        }
        QVERIFY(bouncyPeak > 1.005);
        // With damping 1 the value may come up to the target but not exceed it, so there is no
        // tolerance here.
        QVERIFY(criticalPeak <= 1.0);
    }
};

QV_TEST_CLASS(SpringTest)
#include "SpringTest.moc"
