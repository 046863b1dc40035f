#pragma once

// Finishes a read whose job stopped to wait for the user, from Command Center rather than from the
// analysis sheet that started it: fetches the job's snapshot once, offers the conversation choice
// or the who-is-who choice with the notices that go with it, and sends the answer. It never follows
// the job; once the service has taken the answer it stops in `done`, and the read history shows the
// rest. Lives on the GUI thread; an operation that outlives the model ends quietly.

#include "core/analysis/ConversationChoice.h"
#include "core/analysis/ParticipantSelection.h"
#include "core/jobs/ExtractionNotice.h"
#include "core/jobs/JobSnapshot.h"
#include "core/jobs/ParseQualityReport.h"
#include "core/jobs/TimestampNotice.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

namespace qv {

class ChunkedUploader;
class QuorvelAPI;

class ParticipantResolveModel : public QObject
{
    Q_OBJECT

public:
    struct Phase
    {
        enum class Kind { failed, loading, choosing, choosingConversation, submitting, done };
        Kind kind = Kind::loading;
        // The sentence of a failed phase.
        QString failure;

        static Phase of(Kind kind) { return {kind, QString()}; }
        static Phase failedWith(QString sentence) { return {Kind::failed, std::move(sentence)}; }
        friend bool operator==(const Phase&, const Phase&) = default;
    };

    // Sends one usage event by name; the application's analytics service is wired in by the host.
    using TrackEvent = std::function<void(const QString& event)>;
    static inline const QString participantsConfirmedEvent = QStringLiteral("app_participants_confirmed");
    static inline const QString cannotResolveSentence
        = QStringLiteral("This read didn't come back with two people to choose between, so it can't be resolved here.");

    ParticipantResolveModel(QString jobId, QuorvelAPI& api, TrackEvent track = {}, QObject* parent = nullptr);
    ~ParticipantResolveModel() override;

    const QString& id() const { return m_jobId; }
    const QString& jobId() const { return m_jobId; }
    const Phase& phase() const { return m_phase; }
    ParticipantSelection& selection() { return *m_selection; }
    const std::optional<TimestampNotice>& timestampNotice() const { return m_timestampNotice; }
    const std::optional<ParseQualityReport>& parseQuality() const { return m_parseQuality; }
    const std::optional<ExtractionNotice>& extractionNotice() const { return m_extractionNotice; }
    // Set by the first snapshot that asks for a conversation, and kept from then on.
    ConversationChoice* conversation() const { return m_conversation.get(); }

    // Fetches the snapshot and prepares the choice; a failure becomes the failed phase.
    QCoro::Task<void> load();
    // Sends the who-is-who answer; does nothing without a valid selection.
    QCoro::Task<void> confirm();
    // Sends the chosen conversation; does nothing without a conversation choice.
    QCoro::Task<void> confirmConversation();

    // The user's sentence for a caught failure.
    static QString sentence(const std::exception_ptr& error);

signals:
    void phaseChanged();
    void timestampNoticeChanged();
    void parseQualityChanged();
    void extractionNoticeChanged();
    // Announced on every assignment, as a new choice is a new object even when equal.
    void conversationChanged();

private:
    void apply(const JobSnapshot& snapshot);
    void setPhase(const Phase& phase);

    const QString m_jobId;
    QuorvelAPI& m_api;
    TrackEvent m_track;
    // Shared with running operations, so that one outliving the model still has what it awaits.
    std::shared_ptr<ChunkedUploader> m_uploader;
    ParticipantSelection* m_selection;
    Phase m_phase;
    std::optional<TimestampNotice> m_timestampNotice;
    std::optional<ParseQualityReport> m_parseQuality;
    std::optional<ExtractionNotice> m_extractionNotice;
    std::shared_ptr<ConversationChoice> m_conversation;
};

} // namespace qv
