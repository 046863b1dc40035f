#pragma once

// The report-side questions a user can put to the service about one job: the quick pre-report
// figures while the job runs, a measured answer to one question, a request to run the heavy
// analyses the service only runs on demand, and the whole-report chat. Holds nothing between calls.
// Job ids go into paths through jobIdPathSegment().

#include "core/api/AskAnswer.h"
#include "core/api/PreReport.h"
#include "core/api/QuorvelAPI.h"
#include "core/api/ReportChatReply.h"
#include "core/api/ReportChatTurn.h"

#include <exception>
#include <optional>

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace qv {

// The service has no measured-answer route for this report; the chat falls back to the whole-report
// chat.
class AskUnavailable : public std::exception
{
public:
    enum class Case { featureOff };

    Case which() const { return Case::featureOff; }
    const char* what() const noexcept override { return "Your report does not measure that."; }
    friend bool operator==(const AskUnavailable&, const AskUnavailable&) { return true; }
};

class ReportInsightsAPI
{
public:
    // The analyses the service runs only when asked.
    static const QStringList heavyMetrics;
    // A heavy analysis with one of these statuses is not pending.
    static const QStringList settledHeavyStatuses;

    explicit ReportInsightsAPI(QuorvelAPI& api = QuorvelAPI::shared());

    // The figures, or absent on any failure or when the reply holds none readable. Never fails.
    QCoro::Task<std::optional<PreReport>> preReport(QString jobId, CancellationToken cancel = {});
    // Throws AskUnavailable when the service answers 404, else QuorvelAPIError.
    QCoro::Task<AskAnswer> ask(QString jobId, QString question, CancellationToken cancel = {});
    // True when the service accepted the request. Never fails; an empty list sends nothing.
    QCoro::Task<bool> runHeavy(QString jobId, QStringList metrics, CancellationToken cancel = {});
    // Throws QuorvelAPIError. "conversationId" is sent only when given.
    QCoro::Task<ReportChatReply> chat(QString jobId, QString message, std::optional<QString> conversationId,
        QList<ReportChatTurn> history = {}, CancellationToken cancel = {});

    // The names of heavyMetrics still to run, in that order, from the report's raw metrics and its
    // heavy-status map (analysis name to status).
    static QStringList pendingHeavyMetrics(const QJsonObject& metrics, const QMap<QString, QString>& heavyStatus);

private:
    QuorvelAPI* m_api;
};

} // namespace qv
