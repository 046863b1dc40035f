/*
 * Turns each question about a job into one Endpoint, sends it through the shared QuorvelAPI and
 * awaits the reply. The requests differ in how failure leaves them: preReport() and runHeavy()
 * fold it into an empty or false result, ask() translates one error kind, and chat() lets errors
 * through. pendingHeavyMetrics() sends nothing; it decides from report data already at hand which
 * names could be passed to runHeavy().
 */
#include "core/api/ReportInsightsAPI.h"

#include "core/api/JobIdPath.h"
#include "core/api/JsonRead.h"

#include <QJsonArray>

namespace qv {

const QStringList ReportInsightsAPI::heavyMetrics { QStringLiteral("love_language") };
// Kept in lower case because pendingHeavyMetrics() lowers a status before looking it up here; an
// entry with a capital would never match.
const QStringList ReportInsightsAPI::settledHeavyStatuses { QStringLiteral("completed"), QStringLiteral("running"),
    QStringLiteral("failed"), QStringLiteral("error") };

namespace {

// A segment abc with the action ask gives quorvel/job/abc/ask. A QuorvelAPIError raised while the
// path is built is caught in preReport() and runHeavy(), but reaches the caller of ask().
QString jobPath(const QString& jobId, const char* action)
{
    return QStringLiteral("quorvel/job/") + jobIdPathSegment(jobId) + QLatin1Char('/') + QLatin1String(action);
}

// The pre-report reply: null, or an object whose "jobId" and "status" are text and whose
// "preReport" is a pre-report, each possibly absent. Only the figures are kept.
struct PreReportEnvelope
{
    std::optional<PreReport> preReport;

    static PreReportEnvelope fromJson(const QJsonValue& value)
    {
        if (value.isNull())
            return {};
        const QJsonObject o = JsonRead::object(value, "The pre-report reply");
        // Both results are dropped, since the envelope keeps the figures alone.
        JsonRead::text(o, QStringLiteral("jobId"));
        JsonRead::text(o, QStringLiteral("status"));
        const QJsonValue figures = o.value(QStringLiteral("preReport"));
        if (figures.isUndefined() || figures.isNull())
            return {};
        return { PreReport::fromJson(figures) };
    }
};

// Spaces and tabs only: a line break is part of the status.
QString trimSpacesAndTabs(const QString& text)
{
    // The kept text is the half-open range from start to end. For a space, a tab, "running" and a
    // space, start stops at 2 and end at 9, so seven characters remain. Text of blanks only makes
    // the two meet and gives an empty string.
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

// Only the pointer is kept, so the api object must outlive this one and its running requests.
ReportInsightsAPI::ReportInsightsAPI(QuorvelAPI& api)
    : m_api(&api)
{ }

QCoro::Task<std::optional<PreReport>> ReportInsightsAPI::preReport(QString jobId, CancellationToken cancel)
{
    Endpoint endpoint;
    try {
        endpoint = Endpoint { .path = jobPath(jobId, "pre-report"), .timeout = 30 };
    } catch (const QuorvelAPIError&) {
        co_return std::nullopt;
    }
    QCoro::Task<PreReportEnvelope> request = m_api->send<PreReportEnvelope>(std::move(endpoint), std::move(cancel));
    try {
        PreReportEnvelope envelope = co_await request;
        // The explicit move is needed because a member of a local is not moved implicitly on
        // return.
        co_return std::move(envelope.preReport);
    } catch (...) {
        // Cancellation that surfaces as an exception ends here too, so the caller cannot tell it
        // from a missing pre-report.
        co_return std::nullopt;
    }
}

QCoro::Task<AskAnswer> ReportInsightsAPI::ask(QString jobId, QString question, CancellationToken cancel)
{
    Endpoint endpoint { .path = jobPath(jobId, "ask"),
        .method = "POST",
        .body = Endpoint::Body::json(QJsonObject { { QStringLiteral("question"), question } }),
        .timeout = 90 };
    QCoro::Task<AskAnswer> request = m_api->send<AskAnswer>(std::move(endpoint), std::move(cancel));
    bool notFound = false;
    try {
        co_return co_await request;
    } catch (const QuorvelAPIError& error) {
        // Only notFound is translated; every other kind is rethrown unchanged.
        if (error.kind() != QuorvelAPIError::Kind::notFound)
            throw;
        notFound = true;
    }
    // Success has returned and other errors have left by now, so notFound is the one way to get
    // here.
    Q_ASSERT(notFound);
    throw AskUnavailable();
}

QCoro::Task<bool> ReportInsightsAPI::runHeavy(QString jobId, QStringList metrics, CancellationToken cancel)
{
    if (metrics.isEmpty())
        co_return false;
    Endpoint endpoint;
    try {
        endpoint = Endpoint { .path = jobPath(jobId, "run-heavy"),
            .method = "POST",
            .body
            = Endpoint::Body::json(QJsonObject { { QStringLiteral("metrics"), QJsonArray::fromStringList(metrics) } }),
            .timeout = 300 };
    } catch (const QuorvelAPIError&) {
        co_return false;
    }
    QCoro::Task<QByteArray> request = m_api->sendRaw(std::move(endpoint), std::move(cancel));
    try {
        // The reply bytes are ignored: a request that ends without an exception counts as
        // accepted.
        co_await request;
    } catch (...) {
        co_return false;
    }
    co_return true;
}

QCoro::Task<ReportChatReply> ReportInsightsAPI::chat(QString jobId, QString message,
    std::optional<QString> conversationId, QList<ReportChatTurn> history, CancellationToken cancel)
{
    // The job id travels in the body here, so jobPath() is not involved.
    QJsonObject body { { QStringLiteral("jobId"), jobId }, { QStringLiteral("message"), message } };
    // Tests presence, not content: an empty id that was given is still sent.
    if (conversationId)
        body.insert(QStringLiteral("conversationId"), *conversationId);
    QJsonArray turns;
    for (const ReportChatTurn& turn : history)
        turns.append(turn.toJson());
    // Inserted even without earlier turns, as an empty array; otherwise the turns keep the
    // caller's order.
    body.insert(QStringLiteral("history"), turns);
    Endpoint endpoint {
        .path = QStringLiteral("quorvel/report-chat"), .method = "POST", .body = Endpoint::Body::json(body), .timeout = 120
    };
    co_return co_await m_api->send<ReportChatReply>(std::move(endpoint), std::move(cancel));
}

QStringList ReportInsightsAPI::pendingHeavyMetrics(
    const QJsonObject& metrics, const QMap<QString, QString>& heavyStatus)
{
    QStringList pending;
    for (const QString& name : heavyMetrics) {
        // A name missing from the map yields an empty status, which leads to the look at the
        // metrics below. " Running " becomes "running" and is settled.
        const QString status = trimSpacesAndTabs(heavyStatus.value(name)).toLower();
        bool isPending;
        if (settledHeavyStatuses.contains(status)) {
            isPending = false;
        } else if (!status.isEmpty()) {
            // An unlisted status such as "queued" means pending, whatever the metrics already
            // hold.
            isPending = true;
        } else {
            // Without a status the result itself decides: a missing entry, {} or [] is pending,
            // while a filled object or array, or any other value including null, is not.
            const QJsonValue entry = metrics.value(name);
            if (entry.isUndefined())
                isPending = true;
            else if (entry.isObject())
                isPending = entry.toObject().isEmpty();
            else if (entry.isArray())
                isPending = entry.toArray().isEmpty();
            else
                isPending = false;
        }
        if (isPending)
            pending.append(name);
    }
    return pending;
}

} // namespace qv
