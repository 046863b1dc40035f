/*
 * Drives the intro clip with a fake player and a sleeper that the test holds, so the two ways it
 * can end, the clip finishing or the fallback wait running out, happen exactly when a test asks.
 * The view tests create a Rig, build an IntroVideo from its services and then act through
 * rig.player->live or rig.sleeper while a spy counts the ended signal. The rig has to be declared
 * before the video, because the video is given a pointer to the rig's sleeper.
 */
#include "TestRegistry.h"

#include "../../core/reveal/HeldSleeper.h"
#include "StageModelFixture.h"
#include "StageTestSupport.h"

#include "ui/stage/IntroVideo.h"

#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace std::chrono_literals;

class IntroVideoTest : public QObject
{
    Q_OBJECT

private:
    // The player state is shared with the fake that the factory creates, so a test can still read
    // it after the view and its player are gone.
    struct Rig
    {
        std::shared_ptr<test::FakeIntroPlayer::State> player = std::make_shared<test::FakeIntroPlayer::State>();
        test::HeldSleeper sleeper;
        IntroVideo::Services services() { return {test::FakeIntroPlayer::factory(player), &sleeper}; }
        // A wait called off when its view went away ends on the next turn of the event loop.
        ~Rig()
        {
            // The destructor's body runs before the members are destroyed, so the sleeper still
            // exists while these rounds let cancelled waits finish.
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
        }
    };

private Q_SLOTS:
    // An override of nothing but spaces counts as none and gives the site's clip. A plain path
    // becomes a file URL, and a full address is used unchanged.
    void address_data()
    {
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("url");
        QTest::newRow("the site's clip") << ""
                                         << "https://quorvel.example/assets/quorvel/intro1.mp4";
        QTest::newRow("blank override") << "  "
                                        << "https://quorvel.example/assets/quorvel/intro1.mp4";
        QTest::newRow("local file") << "/tmp/intro.mp4"
                                    << "file:///tmp/intro.mp4";
        QTest::newRow("another address") << "https://cdn.example/clip.mp4"
                                         << "https://cdn.example/clip.mp4";
    }

    void address()
    {
        QFETCH(QString, override);
        QFETCH(QString, url);
        QCOMPARE(IntroVideo::urlFor(QUrl(QStringLiteral("https://quorvel.example")), override).toString(), url);
    }

    void playsTheClipAndEndsWithIt()
    {
        Rig rig;
        IntroVideo video(rig.services());
        QSignalSpy ended(&video, &IntroVideo::ended);
        QCOMPARE(rig.player->played, IntroVideo::url());
        QVERIFY(rig.sleeper.isHolding());
        // The constructor has already started both the clip and this wait of 16 seconds, with no
        // call from the test.
        QCOMPARE(rig.sleeper.sleeps().front(), 16000ms);

        rig.player->live->finishClip();
        QCOMPARE(ended.size(), 1);
        QVERIFY(video.hasEnded());
        QTRY_VERIFY(!rig.sleeper.isHolding()); // the fallback was called off
        // A second finish must not report the end again, so the count stays at one.
        rig.player->live->finishClip();
        QCOMPARE(ended.size(), 1);
    }

    void fallbackEndsAClipThatNeverFinishes()
    {
        Rig rig;
        IntroVideo video(rig.services());
        QSignalSpy ended(&video, &IntroVideo::ended);
        // A turn of the event loop before the release shows that the end comes from the wait
        // itself and not from starting up.
        QCoreApplication::processEvents();
        QCOMPARE(ended.size(), 0);
        rig.sleeper.release();
        QTRY_COMPARE(ended.size(), 1);
        QVERIFY(!rig.player->stopped); // the stage takes the clip away, which stops it
    }

    // Held by pointer so that the view can be destroyed halfway through. Leaving stops the player
    // and calls off the wait, but is not reported as an end.
    void leavingEarlyStopsWithoutEnding()
    {
        Rig rig;
        auto video = std::make_unique<IntroVideo>(rig.services());
        QSignalSpy ended(video.get(), &IntroVideo::ended);
        video.reset();
        QVERIFY(rig.player->stopped);
        QTRY_VERIFY(!rig.sleeper.isHolding());
        QCOMPARE(ended.size(), 0);
    }

    void paintsTheClipUnderItsShade()
    {
        Rig rig;
        IntroVideo video(rig.services());
        video.resize(480, 300);
        QImage red(64, 36, QImage::Format_RGB32);
        red.fill(QColor(220, 40, 40));
        rig.player->live->showFrame(red);
        QVERIFY(video.hasFrame());
        const QImage shown = test::snapshot(video, QStringLiteral("intro-clip-frame"));
        // Halfway across and 42 percent down. The red has to stay clearly above the green, which
        // shows the frame is there, yet below the 220 it was filled with, which shows the
        // darkening.
        const QColor centre = shown.pixelColor(240, 126);
        QVERIFY(centre.red() > centre.green() + 20);
        QVERIFY(centre.red() < 220); // dimmed and shaded
        // The clip fills every size it is given.
        video.resize(900, 300);
        const QImage wide = video.grab().toImage();
        QVERIFY(wide.pixelColor(450, 126).red() > wide.pixelColor(450, 126).green());
    }
};

QV_TEST_CLASS(IntroVideoTest)
#include "IntroVideoTest.moc"
