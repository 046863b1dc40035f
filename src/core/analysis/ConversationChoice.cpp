/*
 * Turns the server's list of conversation threads into a choice and sends the answer back. The
 * constructor filters and sorts the threads and preselects one; the selected id is then the only
 * state that changes, and submitting posts it for the job. The result is the id of the job to
 * follow from then on, which the reply may change.
 */
#include "core/analysis/ConversationChoice.h"

#include "core/api/JobIdPath.h"
#include "core/api/JsonBounds.h"
#include "core/api/QuorvelAPI.h"
#include "core/api/QuorvelAPIError.h"

#include <algorithm>

#include <QJsonDocument>
#include <QJsonObject>

namespace qv {

namespace {

// The reply's "jobId" when it is text; a reply that does not read leaves the job as it is.
QString jobToFollow(const QByteArray& body, const QString& ownJobId)
{
    QJsonParseError error;
    const QJsonDocument document = JsonBounds::parse(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return ownJobId;
    const QJsonValue jobId = document.object().value(QStringLiteral("jobId"));
    return jobId.isString() ? jobId.toString() : ownJobId;
}

} // namespace

ConversationChoice::ConversationChoice(QString jobId, const QList<ConversationThread>& threads, QObject* parent)
    : QObject(parent)
    , m_jobId(std::move(jobId))
    , m_threads(offered(threads))
{
    // Searches the sorted list, so the busiest one-to-one thread wins: with a group of 40 messages
    // and one-to-one threads of 25 and 10, the 25 is selected. Only when every thread is a group
    // does the busiest group win.
    const auto oneToOne = std::find_if(
        m_threads.cbegin(), m_threads.cend(), [](const ConversationThread& thread) { return thread.isGroup != true; });
    if (oneToOne != m_threads.cend())
        m_selectedId = oneToOne->threadId;
    else if (!m_threads.isEmpty())
        m_selectedId = m_threads.first().threadId;
}

QList<ConversationThread> ConversationChoice::offered(const QList<ConversationThread>& threads)
{
    QList<ConversationThread> kept;
    // Only an explicit false drops a thread.
    for (const ConversationThread& thread : threads)
        if (thread.offerable != false)
            kept.append(thread);
    // If every thread was dropped, all come back, so a non-empty input never yields an empty
    // choice.
    if (kept.isEmpty())
        kept = threads;
    // Stable, so threads with equal counts keep the order they arrived in.
    std::stable_sort(kept.begin(), kept.end(),
        [](const ConversationThread& a, const ConversationThread& b) { return a.messageCount > b.messageCount; });
    return kept;
}

void ConversationChoice::setSelectedId(const std::optional<QString>& threadId)
{
    if (m_selectedId == threadId)
        return;
    m_selectedId = threadId;
    emit selectedIdChanged();
}

std::optional<ConversationThread> ConversationChoice::selected() const
{
    if (!m_selectedId)
        return std::nullopt;
    for (const ConversationThread& thread : m_threads)
        if (thread.threadId == *m_selectedId)
            return thread;
    return std::nullopt;
}

QCoro::Task<QString> ConversationChoice::submit(QuorvelAPI& api)
{
    if (!m_selectedId)
        throw QuorvelAPIError::decoding(QStringLiteral("No conversation is selected."));
    // Copied before the first suspension; nothing after it touches a member.
    const QString jobId = m_jobId;
    Endpoint endpoint {
        .path = QStringLiteral("quorvel/job/") + jobIdPathSegment(jobId) + QStringLiteral("/conversation"),
        .method = "POST",
        .body = Endpoint::Body::json(QJsonObject {{QStringLiteral("threadId"), *m_selectedId}}),
        .timeout = 30,
    };
    QCoro::Task<QByteArray> request = api.sendRaw(std::move(endpoint));
    QByteArray reply = co_await request;
    auto reading = [reply = std::move(reply), jobId] { return jobToFollow(reply, jobId); };
    co_return co_await QuorvelAPI::offThread<QString>(std::move(reading));
}

} // namespace qv
