#pragma once

// One reading of a running job, as the service reports it in the job's reply and in every event of
// its status stream. Read leniently, field by field: a missing, null or malformed member only loses
// that field, so a partial report still yields what it holds. Only a value that is not a JSON object
// fails to read.

#include "core/jobs/ConversationThread.h"
#include "core/jobs/ExtractionNotice.h"
#include "core/jobs/JobStatus.h"
#include "core/jobs/ParseQualityReport.h"
#include "core/jobs/ParticipantCandidate.h"
#include "core/jobs/TimestampNotice.h"

#include <optional>

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

namespace qv {

struct JobSnapshot
{
    // The longest stage, progress message or error kept, "…" included: each is shown on a line or
    // two of the upload sheet. The id is kept whole, for it names the job in later requests.
    static constexpr qsizetype maximumTextLength = 1'000;

    std::optional<QString> jobId;
    JobStatus status = JobStatus::processing;
    std::optional<QString> stage;
    // On the service's own scale; passed on unchanged.
    std::optional<double> progressPercentage;
    std::optional<QString> progressMessage;
    std::optional<qint64> messageCount;
    std::optional<qint64> totalMessages;
    std::optional<QString> error;
    std::optional<QList<ParticipantCandidate>> participantCandidates;
    std::optional<QMap<QString, QString>> participantDisplayNames;
    std::optional<bool> resultsInline;
    std::optional<bool> resultsAvailable;
    std::optional<TimestampNotice> timestampNotice;
    std::optional<ParseQualityReport> qualityReport;
    std::optional<ExtractionNotice> extractionNotice;
    std::optional<QList<ConversationThread>> conversationThreads;
    std::optional<QString> awaitingAction;

    // The one value of awaitingAction the application acts on.
    static inline const QString chooseConversationAction = QStringLiteral("choose_conversation");

    static std::optional<JobSnapshot> fromJson(const QJsonValue& value);

    // The threads to choose from, when the job waits for the user to pick one conversation.
    std::optional<QList<ConversationThread>> pendingConversationThreads() const;
    // The extraction notice, while it still needs the user's acknowledgement.
    std::optional<ExtractionNotice> pendingExtractionNotice() const;
    // The service's timestamp notice unless acknowledged, or one derived from the quality report
    // when more than half of the parsed messages have no time.
    std::optional<TimestampNotice> pendingTimestampNotice() const;
};

} // namespace qv
