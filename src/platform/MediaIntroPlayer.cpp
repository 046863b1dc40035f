#include "platform/MediaIntroPlayer.h"

#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>

namespace qv {

MediaIntroPlayer::MediaIntroPlayer(QObject* parent)
    : IntroPlayer(parent)
    , player_(new QMediaPlayer(this))
    , sink_(new QVideoSink(this))
{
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

MediaIntroPlayer::~MediaIntroPlayer()
{
    stop();
}

void MediaIntroPlayer::play(const QUrl& url)
{
    stopped_ = false;
    player_->setSource(url);
    player_->play();
}

void MediaIntroPlayer::stop()
{
    if (stopped_)
        return;
    stopped_ = true;
    player_->pause();
    player_->setSource(QUrl());
}

} // namespace qv
