/*
 * Builds the progress values, one factory per kind, each starting from a default UploadPhase and
 * filling only the fields its kind uses. The rest must stay at their defaults, since the defaulted
 * equality compares every field, including those that mean nothing for the kind. Uploading,
 * analyzing and finalizing phases carry no job id, so a receiver has to remember it from
 * jobCreated.
 */
#include "core/jobs/UploadPhase.h"

namespace qv {

UploadPhase UploadPhase::makeJobCreated(const QString& jobId)
{
    UploadPhase phase;
    phase.kind = Kind::jobCreated;
    phase.jobId = jobId;
    return phase;
}

UploadPhase UploadPhase::makeUploading(qint64 sent, qint64 total)
{
    UploadPhase phase;
    phase.kind = Kind::uploading;
    phase.sent = sent;
    phase.total = total;
    return phase;
}

// The total here counts messages and goes to totalMessages; the field named total holds the bytes
// of an uploading phase.
UploadPhase UploadPhase::makeAnalyzing(
    double percent, std::optional<QString> message, std::optional<qint64> parsed, std::optional<qint64> total)
{
    UploadPhase phase;
    phase.kind = Kind::analyzing;
    phase.percent = percent;
    phase.message = std::move(message);
    phase.parsed = parsed;
    phase.totalMessages = total;
    return phase;
}

UploadPhase UploadPhase::makeAwaitingParticipants(const QString& jobId, QList<ParticipantCandidate> candidates,
    std::optional<TimestampNotice> notice, std::optional<ParseQualityReport> quality,
    std::optional<ExtractionNotice> extraction)
{
    UploadPhase phase;
    phase.kind = Kind::awaitingParticipants;
    phase.jobId = jobId;
    phase.candidates = std::move(candidates);
    phase.notice = std::move(notice);
    phase.quality = std::move(quality);
    phase.extraction = std::move(extraction);
    return phase;
}

UploadPhase UploadPhase::makeCompleted(const QString& jobId)
{
    UploadPhase phase;
    phase.kind = Kind::completed;
    phase.jobId = jobId;
    return phase;
}

UploadPhase UploadPhase::makeChooseConversation(const QString& jobId, QList<ConversationThread> threads)
{
    UploadPhase phase;
    phase.kind = Kind::chooseConversation;
    phase.jobId = jobId;
    phase.threads = std::move(threads);
    return phase;
}

// Relies on preparing being the default kind in the struct; changing that default would change
// this phase.
UploadPhase UploadPhase::makePreparing()
{
    return UploadPhase();
}

UploadPhase UploadPhase::makeFinalizing()
{
    UploadPhase phase;
    phase.kind = Kind::finalizing;
    return phase;
}

} // namespace qv
