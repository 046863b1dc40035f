/*
 * Maps job statuses to and from the service's texts through one table that both directions scan,
 * so a pair added there serves reading, writing and hashing alike. The two lenient readers share
 * the strict decoder and differ only in the status they fall back on.
 */
#include "core/jobs/JobStatus.h"

#include <array>
#include <utility>

#include <QHashFunctions>

namespace qv {

namespace {

constexpr std::array<std::pair<JobStatus, const char*>, 8> rawValues { {
    { JobStatus::uploadingChunks, "uploading_chunks" },
    { JobStatus::uploadFinalizing, "upload_finalizing" },
    { JobStatus::pending, "pending" },
    { JobStatus::preparing, "preparing" },
    { JobStatus::processing, "processing" },
    { JobStatus::awaitingParticipants, "awaiting_participants" },
    { JobStatus::completed, "completed" },
    { JobStatus::failed, "failed" },
} };

} // namespace

QString jobStatusRawValue(JobStatus status)
{
    for (const auto& [candidate, raw] : rawValues) {
        if (candidate == status)
            return QString::fromLatin1(raw);
    }
    return {};
}

std::optional<JobStatus> jobStatusFromRawValue(const QString& raw)
{
    for (const auto& [status, text] : rawValues) {
        if (raw == QLatin1String(text))
            return status;
    }
    return std::nullopt;
}

std::optional<JobStatus> decodeJobStatus(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return jobStatusFromRawValue(value.toString());
}

JobStatus jobStatusInSnapshot(const QJsonValue& value)
{
    // An unknown text such as "archived" becomes processing, which isTerminal() rejects, so the
    // job still counts as running.
    return decodeJobStatus(value).value_or(JobStatus::processing);
}

JobStatus jobStatusInJobList(const QJsonValue& value)
{
    return decodeJobStatus(value).value_or(JobStatus::pending);
}

bool isTerminal(JobStatus status)
{
    return status == JobStatus::completed || status == JobStatus::failed;
}

bool needsUserAction(JobStatus status)
{
    return status == JobStatus::awaitingParticipants;
}

size_t qHash(JobStatus status, size_t seed)
{
    // Equal statuses give equal texts and so equal hashes for one seed, at the cost of a table
    // scan and a string per call.
    return ::qHash(jobStatusRawValue(status), seed);
}

} // namespace qv
