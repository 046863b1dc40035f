#include "TurnWatch.h"

#include <algorithm>
#include <ctime>

#include <QAbstractEventDispatcher>

namespace qv::keywalk {

TurnWatch::TurnWatch(QObject* parent)
    : QObject(parent)
{
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, this, &TurnWatch::awake);
}

void TurnWatch::onLongTurn(double threshold, std::function<void(double)> report)
{
    m_threshold = threshold;
    m_report = std::move(report);
}

void TurnWatch::restart()
{
    m_last = -1;
}

void TurnWatch::startTurn()
{
    m_last = threadCpuMs();
}

double TurnWatch::threadCpuMs()
{
    timespec at {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &at);
    return double(at.tv_sec) * 1e3 + double(at.tv_nsec) / 1e6;
}

void TurnWatch::awake()
{
    // A wake-up ends the turn before it: its timers, sockets and posted events ran since the last one,
    // and the wait between them cost no CPU.
    const double now = threadCpuMs();
    if (m_last >= 0) {
        const double turn = now - m_last;
        m_longest = std::max(m_longest, turn);
        if (turn > m_threshold && m_report)
            m_report(turn);
    }
    // The report may itself take time; the next turn starts after it.
    m_last = threadCpuMs();
}

} // namespace qv::keywalk
