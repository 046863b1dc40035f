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
#include "core/jobs/UploadPhase.h"
#include "core/shell/AppAnalytics.h"
#include "core/sources/ChatDatabase.h"
#include "core/sources/MailStore.h"
#include "core/sources/ThreadExporter.h"
#include "core/sources/VitrelVeil.h"
#include "core/util/Cancellation.h"

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

namespace qv {

class ChunkedUploader;
class Clock;
class OwnedTempFile;
class QuorvelAPI;
class Sleeper;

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

    // The model's own progress lines while it works on the server's behalf.
    static inline const QString finishingUploadMessage = QStringLiteral("Finishing the upload…");
    static inline const QString confirmingParticipantsMessage = QStringLiteral("Confirming who is who…");
    static inline const QString openingConversationMessage = QStringLiteral("Opening that conversation…");
    static inline const QString checkingOnReadMessage = QStringLiteral("Checking on your read…");
    static inline const QString noMailMessagesSentence
        = QStringLiteral("No readable messages found with that correspondent.");
    // Titles the notifications when the sheet gave no title.
    static inline const QString defaultNotificationTitle = QStringLiteral("Your conversation");

    // A detached job is looked at again on its own after 15, 30, … 90 seconds, six times per run.
    static constexpr int maxAutoResumes = 6;
    static constexpr std::chrono::seconds autoResumeStep {15};
    // The quick figures are asked for at once, then every 10 seconds, at most 12 times.
    static constexpr int preReportAttempts = 12;
    static constexpr std::chrono::seconds preReportInterval {10};

    // The real service, clock and Messages database.
    explicit AnalyzeModel(QObject* parent = nullptr);
    // Another service, time source and Messages database (the user's own when the path is empty).
    AnalyzeModel(QuorvelAPI& api, Clock& clock, Sleeper& sleeper, const QString& chatDatabasePath = {},
        QObject* parent = nullptr);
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

    // Back to idle; keeps the relationship context, the redaction switches and the title. A run
    // still uploading or following goes on, but nothing it reports reaches this model any more.
    void reset();

    // Applies one progress report of the uploader to the current run. The runs feed it; public so
    // that a phase can be played on its own.
    void apply(const UploadPhase& phase);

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
    // The title the notifications of this read carry.
    QString notificationTitle() const;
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
    // Ties an operation to the run that started it. `model()` is the model while it exists and
    // that run has not been superseded by a reset; a stale operation then leaves the model alone.
    struct Life
    {
        AnalyzeModel* model = nullptr;
    };
    struct Ticket
    {
        std::shared_ptr<Life> life;
        quint64 generation = 0;
        AnalyzeModel* model() const;
    };

    Ticket ticket() const;
    Ticket beginRun();
    std::optional<QString> titleForRead() const;
    void setStage(const Stage& stage);
    void land(const std::exception_ptr& error);
    bool reportOnce(AppAnalytics::Milestone milestone, const QString& key);
    void handleParticipants(const UploadPhase& phase);
    void handleConversation(const UploadPhase& phase);
    void watchPreReport(const QString& jobId);
    // One more look at the quick figures, once the service knows who is who.
    void refetchPreReport(const QString& jobId);
    void scheduleAutoResume(const QString& jobId);
    void keepTranscript(const std::shared_ptr<OwnedTempFile>& file);
    std::function<void(const UploadPhase&)> forwarder(const Ticket& ticket) const;

    QCoro::Task<void> upload(
        QString filePath, RelationshipContext context, Ticket ticket, std::shared_ptr<OwnedTempFile> transcript);
    QCoro::Task<void> follow(QString jobId, Ticket ticket);
    QCoro::Task<void> submitParticipants(QString jobId, QString me, QString them);
    QCoro::Task<void> exportAndUpload(std::function<ThreadExporter::Output()> write, Ticket ticket);
    static QCoro::Task<void> autoResume(
        Ticket ticket, QString jobId, std::chrono::milliseconds wait, Sleeper* sleeper, CancellationToken token);
    static QCoro::Task<void> pollPreReport(
        Ticket ticket, QString jobId, QuorvelAPI* api, Sleeper* sleeper, CancellationToken token);
    static QCoro::Task<void> fetchPreReportOnce(Ticket run, QString jobId, QuorvelAPI* api, CancellationToken token);

    QuorvelAPI& m_api;
    Clock& m_clock;
    Sleeper& m_sleeper;
    ChatDatabase m_db;
    // Shared with running operations, so that one outliving the model still has what it awaits.
    std::shared_ptr<ChunkedUploader> m_uploader;
    std::shared_ptr<Life> m_life;
    // Cancelled when the model goes away: its runs stop on this machine, their jobs go on.
    CancellationSource m_lifetime;
    quint64 m_generation = 0;
    // Transcripts of runs still uploading, removed at once if the model goes away.
    std::vector<std::weak_ptr<OwnedTempFile>> m_transcripts;

    RelationshipContext m_sentContext;
    QSet<QString> m_autoConfirmed;
    QSet<QString> m_confirmedJobs;
    QSet<QString> m_reported;
    int m_autoResumes = 0;
    std::shared_ptr<CancellationSource> m_preReportWatch;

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
    // Shared with a submission in flight, which reads it only before its request goes out.
    std::shared_ptr<ConversationChoice> m_conversation;
    QString m_displayTitle;
    // The title this computer keeps for the run's job: the conversation's name for a Messages or
    // Mail read, whose upload the service knows only by its transcript's name; none for a file.
    std::optional<QString> m_readTitle;
    VitrelVeil::Options m_veil;
    RelationshipContext m_context;
};

} // namespace qv
