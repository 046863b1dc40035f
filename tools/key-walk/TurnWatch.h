#pragma once

// The window thread's CPU time per turn of its event loop, from one wake-up of the loop to the next.
// The thread's own CPU clock stands still while the thread waits for input and while other processes
// hold the cores, so a busy machine does not make a turn look long: only work done on the window's
// thread counts.

#include <functional>

#include <QObject>

namespace qv::keywalk {

class TurnWatch : public QObject
{
    Q_OBJECT

public:
    explicit TurnWatch(QObject* parent = nullptr);

    // Called after each turn that took more than `threshold` ms of the thread's CPU.
    void onLongTurn(double threshold, std::function<void(double ms)> report);
    // Forgets the turn under way (the loop was left and entered again).
    void restart();
    // Starts a turn now: what ran on the thread since the last wake-up is not counted (the walk's own
    // checks between the keys it presses).
    void startTurn();
    double longest() const { return m_longest; }

    // The calling thread's CPU time in milliseconds.
    static double threadCpuMs();

private:
    void awake();

    double m_threshold = 0;
    std::function<void(double)> m_report;
    double m_last = -1;
    double m_longest = 0;
};

} // namespace qv::keywalk
