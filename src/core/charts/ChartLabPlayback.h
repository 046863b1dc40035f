#pragma once

// The chart builder's playhead: how much of the timeline is shown (0 to 1, the whole timeline at
// first) and whether it is playing. Play at the end rewinds to the start; each tick of the builder's
// playback loop advances the playhead by a fixed step until the end, where playing stops. Starting to
// drag the slider pauses. Signals fire only when a value changes. GUI thread only.

#include <chrono>

#include <QObject>

namespace qv {

class ChartLabPlayback : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double playhead READ playhead WRITE setPlayhead NOTIFY playheadChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)

public:
    static constexpr double step = 0.012;

    explicit ChartLabPlayback(QObject* parent = nullptr);

    double playhead() const { return m_playhead; }
    // Sets the playhead (a slider drag), held within 0 … 1.
    void setPlayhead(double playhead);
    bool isPlaying() const { return m_isPlaying; }

    // Rewinds when at the end, then plays.
    void play();
    void pause();
    void beginScrub();
    void toggle();
    // One tick: advances while playing; false once there is nothing more to play.
    bool advance();

    // The time between ticks: 0.04 s, or 0.12 s while motion is reduced.
    static std::chrono::milliseconds tickInterval(bool reduceMotion);

Q_SIGNALS:
    void playheadChanged(double playhead);
    void isPlayingChanged(bool isPlaying);

private:
    void setPlaying(bool playing);

    double m_playhead = 1;
    bool m_isPlaying = false;
};

} // namespace qv
