#pragma once

// A server job's status. The service decides every change; the application only reads it and
// treats "completed" and "failed" as final and "awaiting_participants" as the job waiting on the
// user (who is who, or which conversation). Every other status is work under way.

#include <optional>

#include <QJsonValue>
#include <QString>

namespace qv {

// Declaration order is the job's usual course.
enum class JobStatus {
    uploadingChunks,
    uploadFinalizing,
    pending,
    preparing,
    processing,
    awaitingParticipants,
    completed,
    failed,
};

// The service's text for the status ("uploading_chunks", ...).
QString jobStatusRawValue(JobStatus status);

// The status whose text equals `raw` exactly (letter case included), or none.
std::optional<JobStatus> jobStatusFromRawValue(const QString& raw);

// Strict reading of one JSON value: a string equal to one of the texts, otherwise none.
std::optional<JobStatus> decodeJobStatus(const QJsonValue& value);

// A snapshot of a running job reads a missing or unknown status as still processing.
JobStatus jobStatusInSnapshot(const QJsonValue& value);

// A row of the job list reads a missing or unknown status as pending.
JobStatus jobStatusInJobList(const QJsonValue& value);

// True for completed and failed.
bool isTerminal(JobStatus status);

// True only while the job waits on the user.
bool needsUserAction(JobStatus status);

// A status hashes as its text.
size_t qHash(JobStatus status, size_t seed = 0);

} // namespace qv
