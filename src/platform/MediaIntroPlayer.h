#pragma once

// The intro player over QtMultimedia: a media player with no audio output (so it is silent) that
// decodes into a video sink and hands each picture on as an image. Errors of the media stack (no
// network, no codec) are swallowed: the clip just shows nothing.
//
// The media stack's first start in a process (its backend's plugins loaded, its registry read) takes
// 100-300 ms of CPU, seconds with a cold registry. `warmUp()` does it on a worker thread at application
// start; a player made while that runs makes its media player only once it has finished, so the window
// thread never waits for it.

#include "platform/IntroPlayer.h"

#include <QFuture>

class QMediaPlayer;
class QVideoSink;

namespace qv {

class MediaIntroPlayer : public IntroPlayer
{
    Q_OBJECT

public:
    // Waits for the process's warm-up, when one was started.
    explicit MediaIntroPlayer(QObject* parent = nullptr);
    // Makes its media player only once `stackReady` has finished (an empty future: at once).
    explicit MediaIntroPlayer(const QFuture<void>& stackReady, QObject* parent = nullptr);
    ~MediaIntroPlayer() override;

    void play(const QUrl& url) override;
    void stop() override;

    // Starts the media stack on a worker thread, once per process; later calls return the same run.
    static QFuture<void> warmUp();

    // Whether the media player has been made (only once the warm-up, if one was started, has finished).
    bool hasMediaPlayer() const { return player_ != nullptr; }

private:
    void start();

    QMediaPlayer* player_ = nullptr;
    QVideoSink* sink_ = nullptr;
    QFuture<void> stackReady_;
    QUrl url_;
    bool stopped_ = false;
};

} // namespace qv
