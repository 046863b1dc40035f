#pragma once

// One of the user's jobs as the job lists show it. Read leniently: every field falls back on its own,
// so a row never fails for a missing or mistyped value; only a row that is not a JSON object fails
// (and with it the whole list).

#include "core/jobs/JobStatus.h"

#include <optional>

#include <QDateTime>
#include <QJsonValue>
#include <QString>

namespace qv {

struct JobSummary
{
    // The longest stage, message, file name or error kept: far beyond a file name (255 bytes) or the
    // three lines of a row's note, and short enough for a row to fit it at every paint.
    static constexpr qsizetype maximumTextLength = 1'000;

    QString jobId;
    JobStatus status = JobStatus::pending;
    std::optional<QString> stage;
    std::optional<double> progressPercentage;
    std::optional<QString> message;
    std::optional<QString> fileName;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> completedAt;
    std::optional<QString> error;
    std::optional<qint64> messageCount;
    std::optional<double> healthScore;
    std::optional<double> positivityScore;

    bool operator==(const JobSummary&) const = default;

    static std::optional<JobSummary> fromJson(const QJsonValue& value);

    const QString& id() const { return jobId; }
    // Only a completed job has a report to read.
    bool isReadable() const;
    // The job waits on the user or has failed.
    bool needsAttention() const;
    // "Uploading", "Queued", "Analyzing", "Needs you", "Full report", ...
    QString statusLabel() const;
    // One line of facts: "1,234 messages · Reading replies", "12 messages · Health 42".
    // The count uses the default locale's digit grouping.
    QString subtitle() const;
};

QString statusLabel(JobStatus status);

} // namespace qv
