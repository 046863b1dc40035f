/*
 * Fetches one memory-lane packet per load and publishes it through three change-checked setters.
 * Each load takes a number and a lifetime token before it waits, and checks both when it resumes,
 * so a late or orphaned reply changes nothing.
 */
#include "core/insights/MemoryLaneModel.h"

#include "core/api/QuorvelAPIError.h"

namespace qv {

MemoryLaneModel::MemoryLaneModel(QObject* parent)
    : MemoryLaneModel(QuorvelAPI::shared(), parent)
{
}

MemoryLaneModel::MemoryLaneModel(QuorvelAPI& api, QObject* parent)
    : QObject(parent)
    , m_api(&api)
{
}

MemoryLaneModel::~MemoryLaneModel()
{
    m_lifetime.cancel();
}

void MemoryLaneModel::setState(State state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void MemoryLaneModel::setPacket(std::optional<MemoryLanePacket> packet)
{
    if (packet == m_packet)
        return;
    m_packet = std::move(packet);
    Q_EMIT packetChanged();
}

void MemoryLaneModel::setLoadedJobId(std::optional<QString> jobId)
{
    if (jobId == m_loadedJobId)
        return;
    m_loadedJobId = std::move(jobId);
    Q_EMIT loadedJobIdChanged();
}

Endpoint MemoryLaneModel::endpoint(const QString& jobId, double timeoutSeconds)
{
    // The id travels in the query, where the client percent-encodes every reserved character.
    return Endpoint {.path = QStringLiteral("metrics/memory-lane"),
        .query = {{QStringLiteral("conversation_id"), jobId}, {QStringLiteral("share_mode"), QStringLiteral("0")}},
        .timeout = timeoutSeconds};
}

QCoro::Task<void> MemoryLaneModel::load(QString jobId, bool force)
{
    if (!force && m_state.kind == State::Kind::ready && m_loadedJobId == jobId)
        co_return;
    // Taken only after the early return, so a load that is skipped does not displace one still
    // pending.
    const quint64 number = ++m_loads;
    setState(State::loading());

    // The token is held by the coroutine because the model may be destroyed during the wait.
    const CancellationToken lifetime = m_lifetime.token();
    QCoro::Task<MemoryLanePacket> request
        = m_api->send<MemoryLanePacket>(endpoint(jobId, double(m_requestTimeout.count()) / 1000.0), lifetime);
    try {
        MemoryLanePacket packet = co_await request;
        // The lifetime is tested first: m_loads belongs to the model and may be read only while
        // the model exists.
        if (lifetime.isCancelled() || number != m_loads)
            co_return;
        // The packet and its job are set before the state, so a listener that reacts to ready
        // finds both already in place.
        setPacket(std::move(packet));
        setLoadedJobId(jobId);
        setState(State::ready());
    } catch (const QuorvelAPIError& error) {
        if (lifetime.isCancelled() || number != m_loads)
            co_return;
        const QString sentence = error.errorDescription();
        setState(State::failed(sentence.isEmpty() ? QString::fromLatin1(fallbackSentence) : sentence));
    } catch (const std::exception& error) {
        if (lifetime.isCancelled() || number != m_loads)
            co_return;
        setState(State::failed(QString::fromUtf8(error.what())));
    }
}

} // namespace qv
