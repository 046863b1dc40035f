#pragma once

// The intro player over QtMultimedia: a media player with no audio output (so it is silent) that
// decodes into a video sink and hands each picture on as an image. Errors of the media stack (no
// network, no codec) are swallowed: the clip just shows nothing.

#include "platform/IntroPlayer.h"

class QMediaPlayer;
class QVideoSink;

namespace qv {

class MediaIntroPlayer : public IntroPlayer
{
    Q_OBJECT

public:
    explicit MediaIntroPlayer(QObject* parent = nullptr);
    ~MediaIntroPlayer() override;

    void play(const QUrl& url) override;
    void stop() override;

private:
    QMediaPlayer* player_;
    QVideoSink* sink_;
    bool stopped_ = false;
};

} // namespace qv
