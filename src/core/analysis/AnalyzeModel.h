#pragma once

// The model of one read, confined to the GUI thread: it reads a Messages conversation or a Mail
// correspondent (or takes an export file), has the transcript written, uploads it with the
// relationship context, follows the server job and answers the server's questions. Views show
// `stage()` and a few side values; the library views and the file import page each own one model,
// reset it when the user picks something new, and start a run from the analysis sheet.
//
// A reset does not stop an earlier run's upload or following on the server; their late phases are
// recognised as belonging to a superseded run and ignored, so they never touch the new sheet.

#include "core/analysis/ConversationChoice.h"
#include "core/analysis/ParticipantSelection.h"
#include "core/api/PreReport.h"
#include "core/jobs/ExtractionNotice.h"
#include "core/jobs/ParseQualityReport.h"
#include "core/jobs/RelationshipContext.h"
#include "core/jobs/TimestampNotice.h"
#include "core/sources/ChatDatabase.h"
#include "core/sources/MailStore.h"
#include "core/sources/ThreadExporter.h"
#include "core/sources/VitrelVeil.h"

#include <memory>
#include <optional>

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

namespace qv {

class AnalyzeModel : public QObject
{
    Q_OBJECT

public:
    struct Stage
    {
        enum class Kind {
            uploading,
            analyzing,
            needsParticipants,
            needsConversation,
            finished,
            detached,
            failed,
            idle,
            reading,
            preparing,
        };
        Kind kind = Kind::idle;
        double fraction = 0; // uploading
        double progress = 0; // analyzing: the server's number as received
        std::optional<QString> message; // analyzing
        QString jobId; // needsParticipants, needsConversation, finished, detached
        QString failure; // failed: one sentence for the user

        static Stage of(Kind kind)
        {
            Stage stage;
            stage.kind = kind;
            return stage;
        }
        static Stage idle() { return of(Kind::idle); }
        static Stage reading() { return of(Kind::reading); }
        static Stage preparing() { return of(Kind::preparing); }
        static Stage uploading(double fraction)
        {
            Stage stage = of(Kind::uploading);
            stage.fraction = fraction;
            return stage;
        }
        static Stage analyzing(double progress, std::optional<QString> message = std::nullopt)
        {
            Stage stage = of(Kind::analyzing);
            stage.progress = progress;
            stage.message = std::move(message);
            return stage;
        }
        static Stage withJob(Kind kind, QString jobId)
        {
            Stage stage = of(kind);
            stage.jobId = std::move(jobId);
            return stage;
        }
        static Stage needsParticipants(QString jobId) { return withJob(Kind::needsParticipants, std::move(jobId)); }
        static Stage needsConversation(QString jobId) { return withJob(Kind::needsConversation, std::move(jobId)); }
        static Stage finished(QString jobId) { return withJob(Kind::finished, std::move(jobId)); }
        static Stage detached(QString jobId) { return withJob(Kind::detached, std::move(jobId)); }
        static Stage failed(QString sentence)
        {
            Stage stage = of(Kind::failed);
            stage.failure = std::move(sentence);
            return stage;
        }

        bool operator==(const Stage&) const = default;
    };

    explicit AnalyzeModel(QObject* parent = nullptr);
    ~AnalyzeModel() override;

    const Stage& stage() const { return m_stage; }
    bool isRunning() const;

    // Runs. Each returns when the upload call returns or the run fails; none throws.
    QCoro::Task<void> analyze(ChatDatabase::Conversation conversation);
    QCoro::Task<void> analyzeMail(MailStore::Correspondent correspondent, QSet<QString> myAddresses);
    QCoro::Task<void> analyzeFile(QString filePath);

    // Answers and re-attachment.
    QCoro::Task<void> confirmSelectedParticipants(QString jobId);
    QCoro::Task<void> confirmConversation();
    QCoro::Task<void> resumeFollowing();

    // Back to idle; keeps the relationship context, the redaction switches and the title.
    void reset();

    const std::optional<ThreadExporter::Output>& receipt() const { return m_receipt; }
    const std::optional<QString>& jobId() const { return m_jobId; }
    ParticipantSelection& selection() const { return *m_selection; }
    bool isReasking() const { return m_isReasking; }
    const std::optional<TimestampNotice>& timestampNotice() const { return m_timestampNotice; }
    const std::optional<ParseQualityReport>& parseQuality() const { return m_parseQuality; }
    const std::optional<ExtractionNotice>& extractionNotice() const { return m_extractionNotice; }
    const std::optional<PreReport>& preReport() const { return m_preReport; }
    const std::optional<QDateTime>& startedAt() const { return m_startedAt; }
    ConversationChoice* conversation() const { return m_conversation.get(); }

    // Written by the sheet.
    const QString& displayTitle() const { return m_displayTitle; }
    void setDisplayTitle(const QString& title);
    const VitrelVeil::Options& veil() const { return m_veil; }
    void setVeil(const VitrelVeil::Options& veil);
    // The relationship form edits it in place; a run sends a reconciled copy.
    RelationshipContext& context() { return m_context; }
    const RelationshipContext& context() const { return m_context; }

Q_SIGNALS:
    // One signal for every observable value: the sheet redraws from the model's state.
    void changed();
    void stageChanged();

private:
    Stage m_stage;
    std::optional<ThreadExporter::Output> m_receipt;
    std::optional<QString> m_jobId;
    std::unique_ptr<ParticipantSelection> m_selection;
    bool m_isReasking = false;
    std::optional<TimestampNotice> m_timestampNotice;
    std::optional<ParseQualityReport> m_parseQuality;
    std::optional<ExtractionNotice> m_extractionNotice;
    std::optional<PreReport> m_preReport;
    std::optional<QDateTime> m_startedAt;
    std::unique_ptr<ConversationChoice> m_conversation;
    QString m_displayTitle;
    VitrelVeil::Options m_veil;
    RelationshipContext m_context;
};

} // namespace qv
