/*
 * Keeps a playhead between 0 and 1 and a playing flag, and changes them through setPlayhead() and
 * setPlaying() alone, so the equality tests there decide when a signal is emitted.
 */
#include "core/charts/ChartLabPlayback.h"

#include <algorithm>
#include <cmath>

namespace qv {

ChartLabPlayback::ChartLabPlayback(QObject* parent)
    : QObject(parent)
{
}

void ChartLabPlayback::setPlayhead(double playhead)
{
    // std::clamp lets NaN through, and NaN equals nothing, so it would be stored and announced on
    // every call.
    if (!std::isfinite(playhead))
        return;
    playhead = std::clamp(playhead, 0.0, 1.0);
    if (playhead == m_playhead)
        return;
    m_playhead = playhead;
    Q_EMIT playheadChanged(m_playhead);
}

void ChartLabPlayback::setPlaying(bool playing)
{
    if (playing == m_isPlaying)
        return;
    m_isPlaying = playing;
    Q_EMIT isPlayingChanged(m_isPlaying);
}

void ChartLabPlayback::play()
{
    if (m_playhead >= 1)
        setPlayhead(0);
    setPlaying(true);
}

void ChartLabPlayback::pause()
{
    setPlaying(false);
}

void ChartLabPlayback::beginScrub()
{
    setPlaying(false);
}

void ChartLabPlayback::toggle()
{
    if (m_isPlaying)
        pause();
    else
        play();
}

bool ChartLabPlayback::advance()
{
    if (!m_isPlaying)
        return false;
    // Capping at 1.0 makes the last step land exactly on the end; from 0 that takes 84 ticks of
    // 0.012.
    setPlayhead(std::min(m_playhead + step, 1.0));
    if (m_playhead < 1)
        return true;
    setPlaying(false);
    return false;
}

std::chrono::milliseconds ChartLabPlayback::tickInterval(bool reduceMotion)
{
    return std::chrono::milliseconds(reduceMotion ? 120 : 40);
}

} // namespace qv
