#pragma once

// One progress report of an upload and of following its job, in the order they happen: preparing,
// job created, uploading (once per chunk), finalizing, then analysing while the service works, and
// finally completed or waiting on the user (who is who, or which conversation). Two phases are
// equal when they are the same kind with equal payloads.

#include "core/jobs/ConversationThread.h"
#include "core/jobs/ExtractionNotice.h"
#include "core/jobs/ParseQualityReport.h"
#include "core/jobs/ParticipantCandidate.h"
#include "core/jobs/TimestampNotice.h"

#include <optional>

#include <QList>
#include <QString>

namespace qv {

struct UploadPhase
{
    enum class Kind {
        jobCreated,
        uploading,
        analyzing,
        awaitingParticipants,
        completed,
        chooseConversation,
        preparing,
        finalizing,
    };

    Kind kind = Kind::preparing;
    // jobCreated, awaitingParticipants, completed, chooseConversation.
    QString jobId;
    // uploading: bytes accounted so far and the file's size.
    qint64 sent = 0;
    qint64 total = 0;
    // analyzing: the service's progress figure as it sent it (0 when absent), its message and counts.
    double percent = 0;
    std::optional<QString> message;
    std::optional<qint64> parsed;
    std::optional<qint64> totalMessages;
    // awaitingParticipants.
    QList<ParticipantCandidate> candidates;
    std::optional<TimestampNotice> notice;
    std::optional<ParseQualityReport> quality;
    std::optional<ExtractionNotice> extraction;
    // chooseConversation.
    QList<ConversationThread> threads;

    bool operator==(const UploadPhase&) const = default;

    static UploadPhase makeJobCreated(const QString& jobId);
    static UploadPhase makeUploading(qint64 sent, qint64 total);
    static UploadPhase makeAnalyzing(
        double percent, std::optional<QString> message, std::optional<qint64> parsed, std::optional<qint64> total);
    static UploadPhase makeAwaitingParticipants(const QString& jobId, QList<ParticipantCandidate> candidates,
        std::optional<TimestampNotice> notice, std::optional<ParseQualityReport> quality,
        std::optional<ExtractionNotice> extraction);
    static UploadPhase makeCompleted(const QString& jobId);
    static UploadPhase makeChooseConversation(const QString& jobId, QList<ConversationThread> threads);
    static UploadPhase makePreparing();
    static UploadPhase makeFinalizing();
};

} // namespace qv
