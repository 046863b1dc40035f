#include "platform/MediaIntroPlayer.h"

#include <utility>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFutureWatcher>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QMutex>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtConcurrent/QtConcurrentRun>

namespace qv {

// The media player and its sink, on the media thread: made there on the first play, called there
// only, and deleted there.
class MediaDeck : public QObject
{
    Q_OBJECT

public:
    void play(const QUrl& url, quint64 run)
    {
        if (!player_) {
            player_ = new QMediaPlayer(this);
            auto* sink = new QVideoSink(this);
            // No audio output is attached, so the clip never makes a sound.
            player_->setVideoSink(sink);
            player_->setLoops(1);
            connect(sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
                if (!playing_ || !frame.isValid())
                    return;
                // Converted here, so the window's thread only gets an image to paint.
                const QImage image = frame.toImage();
                if (!image.isNull())
                    Q_EMIT frameReady(image, run_);
            });
            connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
                if (playing_ && status == QMediaPlayer::EndOfMedia)
                    Q_EMIT ended(run_);
            });
        }
        run_ = run;
        playing_ = true;
        player_->setSource(url);
        player_->play();
    }

    void stop()
    {
        playing_ = false;
        if (!player_)
            return;
        player_->pause();
        player_->setSource(QUrl());
    }

Q_SIGNALS:
    void frameReady(const QImage& frame, quint64 run);
    void ended(quint64 run);

private:
    QMediaPlayer* player_ = nullptr;
    quint64 run_ = 0;
    bool playing_ = false;
};

namespace {

QMutex warmUpLock;
// A future made empty counts as finished: no warm-up to wait for.
QFuture<void> warmUpRun;
bool warmUpStarted = false;

QFuture<void> currentWarmUp()
{
    QMutexLocker lock(&warmUpLock);
    return warmUpRun;
}

QThread* runningMediaThread = nullptr;

// With the application: the players still on the thread are let go of there first. A pipeline that
// does not let go in time is left to the end of the process rather than holding it up.
void endMediaThread()
{
    QThread* thread = std::exchange(runningMediaThread, nullptr);
    if (!thread)
        return;
    thread->quit();
    if (thread->wait(QDeadlineTimer(5'000)))
        delete thread;
}

} // namespace

MediaIntroPlayer::MediaIntroPlayer(QObject* parent)
    : MediaIntroPlayer(currentWarmUp(), parent)
{
}

MediaIntroPlayer::MediaIntroPlayer(const QFuture<void>& stackReady, QObject* parent)
    : IntroPlayer(parent)
    , stackReady_(stackReady)
{
}

MediaIntroPlayer::~MediaIntroPlayer()
{
    stop();
    if (deck_)
        deck_->deleteLater();
}

QFuture<void> MediaIntroPlayer::warmUp()
{
    QMutexLocker lock(&warmUpLock);
    if (!warmUpStarted) {
        warmUpStarted = true;
        // Asking which formats the stack decodes loads its backend and starts it; what it starts is
        // kept for the process.
        warmUpRun = QtConcurrent::run([] { (void)QMediaFormat().supportedFileFormats(QMediaFormat::Decode); });
    }
    return warmUpRun;
}

QThread* MediaIntroPlayer::mediaThread()
{
    // Players are made and let go of on the window's thread only, so the thread is started there too.
    if (!runningMediaThread) {
        runningMediaThread = new QThread;
        runningMediaThread->setObjectName(QStringLiteral("media"));
        runningMediaThread->start();
        qAddPostRoutine(endMediaThread);
    }
    return runningMediaThread;
}

void MediaIntroPlayer::play(const QUrl& url)
{
    stopped_ = false;
    url_ = url;
    ++run_;
    if (stackReady_.isFinished()) {
        start();
        return;
    }
    // Each player watches the one run; the watch goes with the player.
    auto* watch = new QFutureWatcher<void>(this);
    connect(watch, &QFutureWatcher<void>::finished, this, [this, watch] {
        watch->deleteLater();
        if (!stopped_)
            start();
    });
    watch->setFuture(stackReady_);
}

void MediaIntroPlayer::start()
{
    if (!deck_) {
        deck_ = new MediaDeck;
        deck_->moveToThread(mediaThread());
        connect(deck_, &MediaDeck::frameReady, this, [this](const QImage& frame, quint64 run) {
            if (!stopped_ && run == run_)
                Q_EMIT frameReady(frame);
        });
        connect(deck_, &MediaDeck::ended, this, [this](quint64 run) {
            if (!stopped_ && run == run_)
                Q_EMIT ended();
        });
    }
    QMetaObject::invokeMethod(
        deck_, [deck = deck_, url = url_, run = run_] { deck->play(url, run); }, Qt::QueuedConnection);
}

void MediaIntroPlayer::stop()
{
    if (stopped_)
        return;
    stopped_ = true;
    if (deck_)
        QMetaObject::invokeMethod(deck_, &MediaDeck::stop, Qt::QueuedConnection);
}

} // namespace qv

#include "MediaIntroPlayer.moc"
