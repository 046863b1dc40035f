#include "core/util/Clock.h"

#include <coroutine>
#include <memory>

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace qv {

Clock::~Clock() = default;
Sleeper::~Sleeper() = default;

namespace {

class SystemClock final : public Clock
{
public:
    SystemClock() { m_origin.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::chrono::milliseconds monotonic() const override { return std::chrono::milliseconds(m_origin.elapsed()); }

private:
    QElapsedTimer m_origin;
};

// Suspends until the timer fires or the token is cancelled, whichever comes first. The cancel
// callback is queued to the timer, so the coroutine never resumes inside the canceller's stack.
class SleepAwaiter
{
public:
    SleepAwaiter(std::chrono::milliseconds duration, CancellationToken token)
        : m_duration(duration)
        , m_token(std::move(token))
    {
    }

    bool await_ready() const { return m_token.isCancelled() || m_duration.count() <= 0; }

    void await_suspend(std::coroutine_handle<> handle)
    {
        m_handle = handle;
        m_timer = std::make_unique<QTimer>();
        m_timer->setSingleShot(true);
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { finish(); });
        QPointer<QTimer> timer = m_timer.get();
        m_callback = m_token.onCancel([this, timer] {
            if (timer)
                QMetaObject::invokeMethod(
                    timer, [this] { finish(); }, Qt::QueuedConnection);
        });
        m_timer->start(m_duration);
    }

    void await_resume()
    {
        if (m_callback != 0)
            m_token.removeCallback(m_callback);
        m_token.throwIfCancelled();
    }

private:
    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        m_timer->stop();
        // We are inside the timer's own signal: let the event loop delete it.
        m_timer.release()->deleteLater();
        m_handle.resume();
    }

    std::chrono::milliseconds m_duration;
    CancellationToken m_token;
    std::unique_ptr<QTimer> m_timer;
    std::coroutine_handle<> m_handle;
    int m_callback = 0;
    bool m_finished = false;
};

class TimerSleeper final : public Sleeper
{
public:
    QCoro::Task<void> sleep(std::chrono::milliseconds duration, CancellationToken token) override
    {
        co_await SleepAwaiter(duration, std::move(token));
    }
};

} // namespace

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

Sleeper& Sleeper::system()
{
    static TimerSleeper sleeper;
    return sleeper;
}

} // namespace qv
