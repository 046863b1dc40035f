#pragma once

// The memory lane of one read: fetches the service's memory-lane reply for a job, keeps it, and
// says where the fetch stands. A ready reply for the same job is not fetched again unless forced;
// a failed fetch keeps the last good reply (the view shows only the failure then).
//
// Lives on the GUI thread. Loads are not serialised, but only the newest load decides: the outcome
// of an older one that finishes later is dropped. Each property notifies only on a real change.

#include "core/api/QuorvelAPI.h"
#include "core/insights/MemoryLanePacket.h"
#include "core/util/Cancellation.h"

#include <chrono>
#include <optional>

#include <QMetaType>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

namespace qv {

class MemoryLaneModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qv::MemoryLaneModel::State state READ state NOTIFY stateChanged)
    Q_PROPERTY(std::optional<qv::MemoryLanePacket> packet READ packet NOTIFY packetChanged)
    Q_PROPERTY(std::optional<QString> loadedJobId READ loadedJobId NOTIFY loadedJobIdChanged)

public:
    struct State
    {
        enum class Kind { idle, loading, ready, failed };

        Kind kind = Kind::idle;
        // The one sentence shown for `failed`; empty otherwise.
        QString message;

        static State idle() { return {}; }
        static State loading() { return {Kind::loading, {}}; }
        static State ready() { return {Kind::ready, {}}; }
        static State failed(QString message) { return {Kind::failed, std::move(message)}; }

        friend bool operator==(const State&, const State&) = default;
    };

    static constexpr const char* fallbackSentence = "Memory Lane could not be put together for this report.";

    // Over the shared client unless another is given.
    explicit MemoryLaneModel(QObject* parent = nullptr);
    explicit MemoryLaneModel(QuorvelAPI& api, QObject* parent = nullptr);
    ~MemoryLaneModel() override;

    const State& state() const { return m_state; }
    // The reply of the last successful fetch.
    const std::optional<MemoryLanePacket>& packet() const { return m_packet; }
    // The job of that reply.
    const std::optional<QString>& loadedJobId() const { return m_loadedJobId; }

    // Fetches the memory lane of `jobId`, unless it is already ready for that job and `force` is
    // false. Never fails: the outcome is in the properties afterwards.
    QCoro::Task<void> load(QString jobId, bool force = false);

    // The request of a load, as sent.
    static Endpoint endpoint(const QString& jobId, double timeoutSeconds = 60);
    // The idle time-out of the request (60 seconds by default).
    void setRequestTimeout(std::chrono::milliseconds timeout) { m_requestTimeout = timeout; }

Q_SIGNALS:
    void stateChanged();
    void packetChanged();
    void loadedJobIdChanged();

private:
    void setState(State state);
    void setPacket(std::optional<MemoryLanePacket> packet);
    void setLoadedJobId(std::optional<QString> jobId);

    QuorvelAPI* m_api;
    State m_state;
    std::optional<MemoryLanePacket> m_packet;
    std::optional<QString> m_loadedJobId;
    // The number of the newest load; only its outcome is applied.
    quint64 m_loads = 0;
    std::chrono::milliseconds m_requestTimeout {std::chrono::seconds(60)};
    // Cancelled when the model goes away, which ends a pending request without touching the model.
    CancellationSource m_lifetime;
};

} // namespace qv

Q_DECLARE_METATYPE(qv::MemoryLaneModel::State)
