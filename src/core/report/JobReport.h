#pragma once

// One finished job as the service returns it when its report is fetched: identity, status and
// message counts, the narrated report, the server's message, stage and completion time, and, set
// after decoding by the report fetch, the raw results as a lenient tree, the metrics bag, the
// timeline, the dossier and the route. Every top-level field decodes on its own; the "results"
// record is strict, so one malformed narrated report, timeline or summary leaves both the narrated
// report and the decoded timeline absent rather than half a story.

#include "core/jobs/JobStatus.h"
#include "core/jobs/ReportRoute.h"
#include "core/report/CinematicReport.h"
#include "core/report/JSONValue.h"
#include "core/report/MetricsBag.h"
#include "core/report/ReportDossier.h"
#include "core/report/TimelineSeries.h"

#include <optional>

#include <QJsonValue>
#include <QString>

namespace qv {

struct JobReport
{
    std::optional<QString> jobId;
    std::optional<JobStatus> status;
    std::optional<qint64> messageCount;
    std::optional<qint64> totalMessages;
    std::optional<bool> resultsAvailable;
    std::optional<bool> resultsInline;
    std::optional<CinematicReport> report;
    std::optional<QString> serverMessage;
    MetricsBag metrics;
    std::optional<TimelineSeries> timeline;
    ReportDossier dossier = ReportDossier::build(JSONValue());
    JSONValue results;
    std::optional<ReportRoute> route;
    std::optional<QString> stage;
    std::optional<QString> completedAt; // as sent

    // The service says results exist but sent no narrated report: ask again for the full reply.
    bool needsFullFetch() const { return resultsAvailable.value_or(false) && !report; }

    // Fails only when the value is not an object.
    static std::optional<JobReport> decode(const QJsonValue& value);
};

} // namespace qv
