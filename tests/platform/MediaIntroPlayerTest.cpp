#include "TestRegistry.h"

#include "platform/MediaIntroPlayer.h"

#include <QFile>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

namespace {

// How long the media stack may take to start and play the clip: bringing its registry of plugins up to
// date on a busy machine once took 37 s. A test that passes goes on as soon as the clip ends.
constexpr int kMediaStackMs = 120'000;

// Four tenths of a second of a small uncompressed clip, four pictures growing lighter, in a format the
// media stack reads without a codec.
QUrl writeClip(const QTemporaryDir& dir)
{
    constexpr int width = 64;
    constexpr int height = 48;
    constexpr int frames = 4;
    QFile file(dir.filePath(QStringLiteral("intro.y4m")));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QByteArrayLiteral("YUV4MPEG2 W64 H48 F10:1 Ip A1:1 C420jpeg\n"));
    for (int i = 0; i < frames; ++i) {
        file.write(QByteArrayLiteral("FRAME\n"));
        file.write(QByteArray(width * height, char(16 + i * 50)));
        file.write(QByteArray(width * height / 2, char(128)));
    }
    return QUrl::fromLocalFile(file.fileName());
}

} // namespace

class MediaIntroPlayerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        clip_ = writeClip(dir_);
        QVERIFY(!clip_.isEmpty());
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
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kMediaStackMs);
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
        QTRY_VERIFY_WITH_TIMEOUT(warmUp.isFinished(), kMediaStackMs);
        MediaIntroPlayer player;
        player.play(clip_);
        QVERIFY(player.hasMediaPlayer());
    }

private:
    QTemporaryDir dir_;
    QUrl clip_;
};

QV_TEST_CLASS(MediaIntroPlayerTest)
#include "MediaIntroPlayerTest.moc"
