/*
 * Pins how visible a blackout text is, and how far it is shifted, at a given moment of its
 * silence, fade-in, stay and fade-out. The rows of firstBeat_data trace one full timeline through
 * BlackoutEnvelope::at, and the slots after it cover hold, reduced motion and times that do not
 * fit together. The arguments of at() run elapsed, silence, total, fade-in, fade-out, hold, reduce
 * motion.
 */
#include "TestRegistry.h"

#include "core/stage/BlackoutEnvelope.h"

#include <QTest>

using namespace qv;

class BlackoutEnvelopeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Silence 2200, fade-in 2800, total 8200, fade-out 2500: the first beat of a scene.
    void firstBeat_data()
    {
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<double>("visibility");
        QTest::addColumn<double>("offset");
        QTest::newRow("start") << 0.0 << 0.0 << 28.0;
        QTest::newRow("before the start") << -500.0 << 0.0 << 28.0;
        QTest::newRow("end of the silence") << 2200.0 << 0.0 << 28.0;
        // 800 of the 2800 ms fade-in have passed, so the eased progress is 1 - (2000 / 2800)^3,
        // about 0.636. The shift left over is 28 * 0.364 = 10.2, expected as the whole number 10.
        QTest::newRow("fading in") << 3000.0 << 1 - std::pow(1 - 800.0 / 2800, 3) << 10.0;
        QTest::newRow("shown") << 5000.0 << 1.0 << 0.0;
        QTest::newRow("fade-out begins") << 5700.0 << 1.0 << 0.0;
        // The fade-out starts at 8200 - 2500 = 5700, so 1250 of its 2500 ms leave half of the
        // visibility and half of the shift of 28.
        QTest::newRow("half faded out") << 6950.0 << 0.5 << 14.0;
        QTest::newRow("gone") << 8200.0 << 0.0 << 28.0;
        QTest::newRow("after the end") << 12000.0 << 0.0 << 28.0;
    }

    void firstBeat()
    {
        QFETCH(double, elapsed);
        QFETCH(double, visibility);
        QFETCH(double, offset);
        const BlackoutEnvelope envelope = BlackoutEnvelope::at(elapsed, 2200, 8200, 2800, 2500, false, false);
        // The tolerance is absolute because QCOMPARE compares doubles relatively and would reject
        // a tiny rounding remainder where 0.0 is expected.
        QVERIFY2(qAbs(envelope.visibility - visibility) < 1e-9, qPrintable(QString::number(envelope.visibility)));
        QCOMPARE(envelope.translateY, offset);
    }

    void fadingInIsAboutTwoThirds()
    {
        QCOMPARE(qRound(BlackoutEnvelope::at(3000, 2200, 8200, 2800, 2500, false, false).visibility * 1000), 636);
    }

    void holdKeepsTheTextUp()
    {
        // Hold drops the fade-out, so the text is still fully shown at 100000 ms. The opening
        // silence is kept: 1000 ms lies before 2200.
        QCOMPARE(BlackoutEnvelope::at(100000, 2200, 8200, 2800, 2500, true, false), BlackoutEnvelope::shown);
        QCOMPARE(BlackoutEnvelope::at(1000, 2200, 8200, 2800, 2500, true, false).visibility, 0.0);
    }

    void reduceMotionShowsAtOnce()
    {
        QCOMPARE(BlackoutEnvelope::at(0, 2200, 8200, 2800, 2500, false, true), BlackoutEnvelope::shown);
        QCOMPARE(BlackoutEnvelope::at(99999, 2200, 8200, 2800, 2500, false, true), BlackoutEnvelope::shown);
        QCOMPARE(BlackoutEnvelope::shown.visibility, 1.0);
        QCOMPARE(BlackoutEnvelope::shown.translateY, 0.0);
    }

    void degenerateTimes()
    {
        // No fade-in: the time since the silence itself is the progress.
        QCOMPARE(BlackoutEnvelope::at(100.5, 100, 5000, 0, 1000, true, false).visibility, 1 - std::pow(0.5, 3));
        // The fade-out never begins before 240 ms after the silence.
        QCOMPARE(BlackoutEnvelope::at(240, 0, 300, 100, 1000, false, false).visibility, 1.0);
        // A total of 300 leaves 60 ms after 240, so the fade-out is squeezed into that span and
        // 270 is its midpoint.
        QCOMPARE(BlackoutEnvelope::at(270, 0, 300, 100, 1000, false, false).visibility, 0.5);
        // A total shorter than the silence never shows the text.
        QCOMPARE(BlackoutEnvelope::at(1999.5, 2200, 2000, 2800, 2500, false, false).visibility, 0.0);
        // A clock gone wrong reads as the start.
        QCOMPARE(BlackoutEnvelope::at(qQNaN(), 0, 8200, 2800, 2500, false, false).visibility, 0.0);
    }
};

QV_TEST_CLASS(BlackoutEnvelopeTest)
#include "BlackoutEnvelopeTest.moc"
