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

// Suspends until the timer fires or the token is cancelled, whichever comes first. The wait's state
// lives apart from the awaiter, which dies with the coroutine frame as soon as the coroutine goes on:
// the timer and the queued cancel hold it only weakly, so whichever comes second finds the wait over
// (or gone) and does nothing. The cancel is queued to the timer, so the coroutine never resumes
// inside the canceller's stack.
class SleepAwaiter
{
public:
    SleepAwaiter(std::chrono::milliseconds duration, CancellationToken token)
        : m_duration(duration)
        , m_token(std::move(token))
    {
    }
    ~SleepAwaiter()
    {
        if (m_callback != 0)
            m_token.removeCallback(m_callback);
    }

    bool await_ready() const { return m_token.isCancelled() || m_duration.count() <= 0; }

    void await_suspend(std::coroutine_handle<> handle)
    {
        m_wait = std::make_shared<Wait>(handle);
        QTimer* timer = m_wait->timer;
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        std::weak_ptr<Wait> weak = m_wait;
        QObject::connect(timer, &QTimer::timeout, timer, [weak] { Wait::finish(weak); });
        QPointer<QTimer> guarded = timer;
        m_callback = m_token.onCancel([weak, guarded] {
            if (guarded)
                QMetaObject::invokeMethod(guarded, [weak] { Wait::finish(weak); }, Qt::QueuedConnection);
        });
        timer->start(m_duration);
    }

    void await_resume()
    {
        if (m_callback != 0)
            m_token.removeCallback(std::exchange(m_callback, 0));
        m_token.throwIfCancelled();
    }

private:
    struct Wait
    {
        explicit Wait(std::coroutine_handle<> handle)
            : handle(handle)
            , timer(new QTimer)
        {
        }
        // The timer may be the one emitting right now: the event loop deletes it.
        ~Wait() { timer->deleteLater(); }

        static void finish(const std::weak_ptr<Wait>& weak)
        {
            const auto wait = weak.lock();
            if (!wait || wait->finished)
                return;
            wait->finished = true;
            wait->timer->stop();
            const auto handle = wait->handle;
            handle.resume();
        }

        std::coroutine_handle<> handle;
        QTimer* timer;
        bool finished = false;
    };

    std::chrono::milliseconds m_duration;
    CancellationToken m_token;
    std::shared_ptr<Wait> m_wait;
    int m_callback = 0;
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
