#pragma once

// Animation time that only moves when told, so a cross-fade can be held at a known instant or run
// out before the next step. Installed for as long as it lives.

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QEvent>

namespace qv::test {

class HeldAnimationTime : public QAnimationDriver
{
public:
    HeldAnimationTime() { install(); }
    ~HeldAnimationTime() override { uninstall(); }

    // The time since the timer last started it, as the animation timer expects.
    qint64 elapsed() const override { return ms_ - startedAt_; }
    void start() override
    {
        startedAt_ = ms_;
        QAnimationDriver::start();
    }
    void pass(qint64 ms)
    {
        // Animations started since the last call join the timer through two queued calls.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ms_ += ms;
        advance();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    qint64 ms_ = 0;
    qint64 startedAt_ = 0;
};

} // namespace qv::test
