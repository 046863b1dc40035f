/*
 * Checks the playhead of ChartLabPlayback, a position from 0 to 1 that advance moves on while
 * playing. The tests call advance by hand, so they need no timer or event loop. A new playback
 * stands at the end, which is why play rewinds it first, while a playhead left in the middle is
 * continued from where it is.
 */
#include "TestRegistry.h"

#include "core/charts/ChartLabPlayback.h"

#include <QSignalSpy>
#include <QTest>

using namespace qv;

class ChartLabPlaybackTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensAtTheEndNotPlaying()
    {
        ChartLabPlayback playback;
        QCOMPARE(playback.playhead(), 1.0);
        QVERIFY(!playback.isPlaying());
        QVERIFY(!playback.advance());
        QCOMPARE(playback.playhead(), 1.0);
    }

    void playAtTheEndRewindsAndPlaysThroughIn84Ticks()
    {
        ChartLabPlayback playback;
        QSignalSpy playing(&playback, &ChartLabPlayback::isPlayingChanged);
        playback.play();
        QCOMPARE(playback.playhead(), 0.0);
        QVERIFY(playback.isPlaying());
        int ticks = 0;
        while (playback.advance())
            ++ticks;
        // A tick adds 0.012: 83 ticks reach 0.996, and the 84th is held at 1 and returns false, so
        // the loop itself counts 83.
        ++ticks; // the tick that reached the end
        QCOMPARE(ticks, 84);
        QCOMPARE(playback.playhead(), 1.0);
        QVERIFY(!playback.isPlaying());
        // One change when play starts and one when the end stops it.
        QCOMPARE(playing.count(), 2);
    }

    void scrubPausesAndPlayContinuesFromThere()
    {
        ChartLabPlayback playback;
        playback.play();
        playback.advance();
        playback.beginScrub();
        QVERIFY(!playback.isPlaying());
        playback.setPlayhead(0.5);
        playback.toggle();
        QVERIFY(playback.isPlaying());
        QCOMPARE(playback.playhead(), 0.5);
        QVERIFY(playback.advance());
        QCOMPARE(playback.playhead(), 0.512);
        playback.toggle();
        QVERIFY(!playback.isPlaying());
    }

    void playheadStaysWithinTheTimeline_data()
    {
        QTest::addColumn<double>("asked");
        QTest::addColumn<double>("kept");
        QTest::newRow("below") << -0.3 << 0.0;
        QTest::newRow("above") << 1.7 << 1.0;
        // NaN compares false with both limits, so a plain range check would let it through.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1.0;
        QTest::newRow("inside") << 0.25 << 0.25;
    }
    void playheadStaysWithinTheTimeline()
    {
        QFETCH(double, asked);
        QFETCH(double, kept);
        ChartLabPlayback playback;
        playback.setPlayhead(asked);
        QCOMPARE(playback.playhead(), kept);
    }

    void notifiesOnlyOnChange()
    {
        ChartLabPlayback playback;
        QSignalSpy moved(&playback, &ChartLabPlayback::playheadChanged);
        QSignalSpy playing(&playback, &ChartLabPlayback::isPlayingChanged);
        // 1 is the opening position and the playback is already paused, so none of these three
        // calls changes anything.
        playback.setPlayhead(1);
        playback.pause();
        playback.beginScrub();
        QCOMPARE(moved.count(), 0);
        QCOMPARE(playing.count(), 0);
    }

    void ticksSlowDownWithReducedMotion()
    {
        // For the 84 ticks of a full run these intervals add up to 3.36 and 10.08 seconds.
        QCOMPARE(ChartLabPlayback::tickInterval(false), std::chrono::milliseconds(40));
        QCOMPARE(ChartLabPlayback::tickInterval(true), std::chrono::milliseconds(120));
    }
};

QV_TEST_CLASS(ChartLabPlaybackTest)
#include "ChartLabPlaybackTest.moc"
