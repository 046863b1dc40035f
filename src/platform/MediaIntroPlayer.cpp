#include "platform/MediaIntroPlayer.h"

#include <QFutureWatcher>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QMutex>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtConcurrent/QtConcurrentRun>

namespace qv {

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

void MediaIntroPlayer::play(const QUrl& url)
{
    stopped_ = false;
    url_ = url;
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
    if (!player_) {
        player_ = new QMediaPlayer(this);
        sink_ = new QVideoSink(this);
        // No audio output is attached, so the clip never makes a sound.
        player_->setVideoSink(sink_);
        player_->setLoops(1);
        connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            if (stopped_ || !frame.isValid())
                return;
            const QImage image = frame.toImage();
            if (!image.isNull())
                Q_EMIT frameReady(image);
        });
        connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (!stopped_ && status == QMediaPlayer::EndOfMedia)
                Q_EMIT ended();
        });
    }
    player_->setSource(url_);
    player_->play();
}

void MediaIntroPlayer::stop()
{
    if (stopped_)
        return;
    stopped_ = true;
    if (!player_)
        return;
    player_->pause();
    player_->setSource(QUrl());
}

} // namespace qv
