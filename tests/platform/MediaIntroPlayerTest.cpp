#include "HeldPool.h"
#include "IntroClip.h"
#include "TestRegistry.h"

#include "platform/MediaIntroPlayer.h"

#include <atomic>
#include <functional>
#include <memory>

#include <QPromise>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

namespace {

// How long the media stack may take to start and play the clip: bringing its registry of plugins up to
// date on a busy machine once took 37 s. A test that passes goes on as soon as the clip ends. The waits
// are `QTest::qWaitFor`, which gives up at its bound: a QTRY macro that fails waits three times its
// bound, past the test runner's own limit, and a clip that never ends looked like a hang.
constexpr int kMediaStackMs = 120'000;

bool waitForMediaStack(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, kMediaStackMs);
}

// Runs `work` on the media thread, after everything posted there before it.
void onMediaThread(std::function<void()> work)
{
    auto* anchor = new QObject;
    anchor->moveToThread(MediaIntroPlayer::mediaThread());
    QMetaObject::invokeMethod(
        anchor,
        [anchor, work = std::move(work)] {
            work();
            anchor->deleteLater();
        },
        Qt::QueuedConnection);
}

// The media thread kept busy until released (at the latest when this goes), as a media stack that
// takes its time to change a pipeline's state.
struct HeldMediaThread
{
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();

    HeldMediaThread()
    {
        onMediaThread([gate = gate] { gate->acquire(); });
    }
    HeldMediaThread(const HeldMediaThread&) = delete;
    HeldMediaThread& operator=(const HeldMediaThread&) = delete;
    ~HeldMediaThread() { gate->release(); }
};

// Waits until everything posted to the media thread so far has run there, and what it handed back has
// arrived.
bool drainMediaThread()
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    onMediaThread([done] { *done = true; });
    const bool drained = waitForMediaStack([done] { return done->load(); });
    QCoreApplication::processEvents();
    return drained;
}

} // namespace

class MediaIntroPlayerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // Four tenths of a second: four pictures.
        clip_ = test::writeIntroClip(dir_, 4);
        QVERIFY(!clip_.isEmpty());
    }

    // The process's own warm-up, queued behind a busy worker: a player asked to play meanwhile leaves the
    // media stack alone (only making its media player starts the stack, which would hold the window
    // thread), and plays the clip to its end once the stack has started on the worker. First, so that the
    // stack really starts there and not on the window thread.
    void playsOnceTheWarmUpHasRun()
    {
        auto held = std::make_unique<test::HeldPool>();
        const QFuture<void> warmUp = MediaIntroPlayer::warmUp();
        MediaIntroPlayer player;
        QSignalSpy frames(&player, &IntroPlayer::frameReady);
        QSignalSpy ended(&player, &IntroPlayer::ended);
        player.play(clip_);
        QCoreApplication::processEvents();
        QVERIFY(!warmUp.isFinished());
        QVERIFY(!player.hasMediaPlayer());

        held->release();
        QVERIFY(waitForMediaStack([&] { return warmUp.isFinished(); }));
        held.reset();
        QVERIFY(waitForMediaStack([&] { return !ended.isEmpty(); }));
        QVERIFY(player.hasMediaPlayer());
        QCOMPARE(ended.count(), 1);
        QVERIFY(!frames.isEmpty());
        QCOMPARE(frames.constLast().constFirst().value<QImage>().size(), QSize(64, 48));
    }

    // The window thread never waits for the media stack: a player asked to play while the stack is
    // still starting makes its media player only once it has started, and then plays the clip to its end.
    void playsOnceTheStackIsReady_data()
    {
        QTest::addColumn<bool>("readyFirst");
        QTest::addColumn<bool>("stoppedWhileStarting");
        QTest::addColumn<bool>("plays");
        QTest::newRow("stack ready before the clip") << true << false << true;
        QTest::newRow("stack ready after the clip was asked for") << false << false << true;
        QTest::newRow("stopped while the stack starts") << false << true << false;
    }
    void playsOnceTheStackIsReady()
    {
        QFETCH(bool, readyFirst);
        QFETCH(bool, stoppedWhileStarting);
        QFETCH(bool, plays);

        QPromise<void> stack;
        stack.start();
        if (readyFirst)
            stack.finish();
        MediaIntroPlayer player(stack.future());
        QSignalSpy frames(&player, &IntroPlayer::frameReady);
        QSignalSpy ended(&player, &IntroPlayer::ended);
        player.play(clip_);
        QCOMPARE(player.hasMediaPlayer(), readyFirst);
        if (stoppedWhileStarting)
            player.stop();
        if (!readyFirst) {
            QCoreApplication::processEvents();
            QVERIFY(!player.hasMediaPlayer());
            stack.finish();
        }

        if (!plays) {
            QTest::qWait(50);
            QVERIFY(!player.hasMediaPlayer());
            QCOMPARE(ended.count(), 0);
            return;
        }
        QVERIFY(waitForMediaStack([&] { return !ended.isEmpty(); }));
        QCOMPARE(ended.count(), 1);
        QVERIFY(player.hasMediaPlayer());
        QVERIFY(frames.count() > 0);
        QCOMPARE(frames.constLast().constFirst().value<QImage>().size(), QSize(64, 48));
    }

    // A player that goes while the stack is still starting leaves nothing behind to call it.
    void goesWhileTheStackStarts()
    {
        QPromise<void> stack;
        stack.start();
        {
            MediaIntroPlayer player(stack.future());
            player.play(clip_);
        }
        stack.finish();
        QCoreApplication::processEvents();
    }

    // A player made after the process's warm-up has finished starts at once.
    void startsAtOnceAfterTheWarmUp()
    {
        const QFuture<void> warmUp = MediaIntroPlayer::warmUp();
        QVERIFY(waitForMediaStack([&] { return warmUp.isFinished(); }));
        MediaIntroPlayer player;
        player.play(clip_);
        QVERIFY(player.hasMediaPlayer());
    }

    // Stopping a player, or letting it go, never waits on the media stack: with the media thread busy
    // both return at once, nothing more of the stopped clip is handed on once the thread is free, and
    // a clip played after it (by the same player, or a new one) runs to its end.
    void stoppingNeverWaitsOnTheMediaStack_data()
    {
        QTest::addColumn<bool>("letGo");
        QTest::newRow("stopped, then played again") << false;
        QTest::newRow("let go, then another player") << true;
    }
    void stoppingNeverWaitsOnTheMediaStack()
    {
        QFETCH(bool, letGo);
        const QFuture<void> warmUp = MediaIntroPlayer::warmUp();
        QVERIFY(waitForMediaStack([&] { return warmUp.isFinished(); }));
        auto player = std::make_unique<MediaIntroPlayer>();
        auto frames = std::make_unique<QSignalSpy>(player.get(), &IntroPlayer::frameReady);
        auto ended = std::make_unique<QSignalSpy>(player.get(), &IntroPlayer::ended);
        player->play(clip_);
        QVERIFY(waitForMediaStack([&] { return !frames->isEmpty(); }));

        qsizetype framesAtStop = 0;
        qsizetype endsAtStop = 0;
        {
            const HeldMediaThread held;
            if (letGo) {
                frames.reset();
                ended.reset();
                player.reset();
            } else {
                player->stop();
                framesAtStop = frames->count();
                endsAtStop = ended->count();
            }
        }
        QVERIFY(drainMediaThread());
        if (!letGo) {
            QCOMPARE(frames->count(), framesAtStop);
            QCOMPARE(ended->count(), endsAtStop);
        } else {
            player = std::make_unique<MediaIntroPlayer>();
            frames = std::make_unique<QSignalSpy>(player.get(), &IntroPlayer::frameReady);
            ended = std::make_unique<QSignalSpy>(player.get(), &IntroPlayer::ended);
        }

        frames->clear();
        ended->clear();
        player->play(clip_);
        QVERIFY(waitForMediaStack([&] { return !ended->isEmpty(); }));
        QCOMPARE(ended->count(), 1);
        QVERIFY(!frames->isEmpty());
        QCOMPARE(frames->constLast().constFirst().value<QImage>().size(), QSize(64, 48));
    }

private:
    QTemporaryDir dir_;
    QUrl clip_;
};

QV_TEST_CLASS(MediaIntroPlayerTest)
#include "MediaIntroPlayerTest.moc"
