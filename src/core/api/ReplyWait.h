#pragma once

// Awaiting a QNetworkReply from a coroutine, and owning it while it runs.

#include "core/util/Cancellation.h"

#include <chrono>
#include <coroutine>
#include <memory>

#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace qv {

// Resumes the awaiting coroutine when the reply finishes or, with `orData`, when bytes arrive;
// at once when that has already happened.
class ReplyWait
{
public:
    ReplyWait(QNetworkReply* reply, bool orData)
        : m_reply(reply)
        , m_orData(orData)
    {
    }
    ReplyWait(ReplyWait&&) = default;
    ReplyWait(const ReplyWait&) = delete;
    ReplyWait& operator=(const ReplyWait&) = delete;
    ~ReplyWait() { disconnect(); }

    bool await_ready() const { return m_reply->isFinished() || (m_orData && m_reply->bytesAvailable() > 0); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        const auto resume = [this, handle] {
            disconnect();
            handle.resume();
        };
        m_finished = QObject::connect(m_reply, &QNetworkReply::finished, resume);
        if (m_orData)
            m_data = QObject::connect(m_reply, &QIODevice::readyRead, resume);
    }
    void await_resume() { }

private:
    void disconnect()
    {
        QObject::disconnect(m_finished);
        QObject::disconnect(m_data);
    }

    QNetworkReply* m_reply;
    bool m_orData;
    QMetaObject::Connection m_finished;
    QMetaObject::Connection m_data;
};

// Owns a reply: aborts it if it still runs and deletes it later. It also keeps the idle time-out,
// which fires when nothing of the exchange moves for that long and starts again on every piece of
// data, the deadline of the whole exchange when there is one (zero: none), and aborts the reply
// when the token cancels. `timedOut()` (either time limit) and `cancelled()` tell those aborts apart.
class ReplyGuard
{
public:
    ReplyGuard(QNetworkReply* reply, const CancellationToken& cancel, std::chrono::milliseconds idleTimeout,
        std::chrono::milliseconds deadline = std::chrono::milliseconds::zero())
        : m_reply(reply)
        , m_cancel(cancel)
        , m_flags(std::make_shared<Flags>())
        , m_idle(std::make_unique<QTimer>())
        , m_deadline(std::make_unique<QTimer>())
    {
        QPointer<QNetworkReply> guarded(reply);
        m_handle = m_cancel.onCancel([guarded, flags = m_flags] {
            flags->cancelled = true;
            if (guarded && guarded->isRunning())
                guarded->abort();
        });
        m_idle->setSingleShot(true);
        m_idle->setInterval(idleTimeout);
        QTimer* idle = m_idle.get();
        QObject::connect(idle, &QTimer::timeout, reply, [reply, flags = m_flags] {
            if (!reply->isRunning())
                return;
            flags->timedOut = true;
            reply->abort();
        });
        const auto restart = [idle] { idle->start(); };
        QObject::connect(reply, &QIODevice::readyRead, idle, restart);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, idle, restart);
        QObject::connect(reply, &QNetworkReply::uploadProgress, idle, restart);
        QObject::connect(reply, &QNetworkReply::finished, idle, &QTimer::stop);
        if (reply->isRunning())
            idle->start();

        m_deadline->setSingleShot(true);
        QObject::connect(m_deadline.get(), &QTimer::timeout, reply, [reply, flags = m_flags] {
            if (!reply->isRunning())
                return;
            flags->timedOut = true;
            reply->abort();
        });
        if (deadline > std::chrono::milliseconds::zero() && reply->isRunning())
            m_deadline->start(deadline);
    }
    ReplyGuard(const ReplyGuard&) = delete;
    ReplyGuard& operator=(const ReplyGuard&) = delete;
    ~ReplyGuard()
    {
        m_cancel.removeCallback(m_handle);
        m_idle.reset();
        m_deadline.reset();
        if (m_reply) {
            // A reply that already reported an error status closes its connection when deleted;
            // aborting it would report a second error.
            if (!m_quiet && m_reply->isRunning() && m_reply->error() == QNetworkReply::NoError)
                m_reply->abort();
            m_reply->deleteLater();
        }
    }

    // Lets the reply go without aborting it: deleting it closes the connection quietly, where an
    // abort would report a second error for a reply that already has its error status.
    void closeQuietly() { m_quiet = true; }

    QNetworkReply* get() const { return m_reply; }
    QNetworkReply* operator->() const { return m_reply; }
    bool cancelled() const { return m_flags->cancelled; }
    bool timedOut() const { return m_flags->timedOut && !m_flags->cancelled; }

private:
    struct Flags
    {
        bool cancelled = false;
        bool timedOut = false;
    };

    QPointer<QNetworkReply> m_reply;
    CancellationToken m_cancel;
    std::shared_ptr<Flags> m_flags;
    std::unique_ptr<QTimer> m_idle;
    std::unique_ptr<QTimer> m_deadline;
    int m_handle = 0;
    bool m_quiet = false;
};

} // namespace qv
