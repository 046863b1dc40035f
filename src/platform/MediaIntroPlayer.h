#pragma once

// The intro player over QtMultimedia: a media player with no audio output (so it is silent) that
// decodes into a video sink and hands each picture on as an image. Errors of the media stack (no
// network, no codec) are swallowed: the clip just shows nothing.
//
// The media stack's first start in a process (its backend's plugins loaded, its registry read) takes
// 100-300 ms of CPU, seconds with a cold registry. `warmUp()` does it on a worker thread at application
// start; a player made while that runs makes its media player only once it has finished, so the window
// thread never waits for it.
//
// The media player itself lives on the process's media thread, and every call into it goes there: the
// stack answers a play, a pause or a change of source only once its pipeline has changed state, which
// on a machine without a sound device takes a second. The window's thread only posts the call and goes
// on; what the player decodes comes back to it as images, and nothing of a stopped run is handed on.

#include "platform/IntroPlayer.h"

#include <QFuture>

class QThread;

namespace qv {

class MediaDeck;

class MediaIntroPlayer : public IntroPlayer
{
    Q_OBJECT

public:
    // Waits for the process's warm-up, when one was started.
    explicit MediaIntroPlayer(QObject* parent = nullptr);
    // Makes its media player only once `stackReady` has finished (an empty future: at once).
    explicit MediaIntroPlayer(const QFuture<void>& stackReady, QObject* parent = nullptr);
    // Returns at once: the media player is let go of on the media thread.
    ~MediaIntroPlayer() override;

    void play(const QUrl& url) override;
    // Returns at once; the media thread pauses the clip and lets it go.
    void stop() override;

    // Starts the media stack on a worker thread, once per process; later calls return the same run.
    static QFuture<void> warmUp();
    // The thread every media player of the process lives on, started on first use and ended with the
    // application.
    static QThread* mediaThread();

    // Whether the media player has been asked for (only once the warm-up, if one was started, has
    // finished); it is made on the media thread.
    bool hasMediaPlayer() const { return deck_ != nullptr; }

private:
    void start();

    MediaDeck* deck_ = nullptr;
    QFuture<void> stackReady_;
    QUrl url_;
    // Counts the plays, so that a picture or an end of an earlier run that arrives late is dropped.
    quint64 run_ = 0;
    bool stopped_ = false;
};

} // namespace qv
