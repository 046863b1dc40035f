#pragma once

// The chat with one finished report. Every question goes first to the service's measured route,
// which answers only from what the report measured, claim by claim; when that route has nothing to
// say, is switched off or fails, the same question goes to the whole-report chat, which keeps a
// conversation of its own on the service. The model holds the turns, the question being typed, the
// questions offered as suggestions and whether an answer is pending, and turns every outcome into
// exactly one turn: a measured answer, a discussed reply or a short notice.
//
// Lives on the GUI thread. Each property notifies only when its value really changes. A question
// runs until its outcome has landed; nothing but the model going away ends it early.

#include "core/api/AskAnswer.h"
#include "core/api/ReportChatReply.h"
#include "core/api/ReportChatTurn.h"
#include "core/api/ReportInsightsAPI.h"
#include "core/util/Cancellation.h"

#include <optional>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <qcoro/qcorotask.h>

namespace qv {

class QuorvelAPIError;

class ReportChatModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<qv::ReportChatModel::Turn> turns READ turns NOTIFY turnsChanged)
    Q_PROPERTY(bool isAnswering READ isAnswering NOTIFY isAnsweringChanged)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(QStringList suggestions READ suggestions NOTIFY suggestionsChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)

public:
    // The longest question, in characters as the user sees them.
    static constexpr int questionLimit = 500;
    // The most earlier turns sent along with a report-chat message.
    static constexpr int historyLimit = 8;
    static constexpr int suggestionLimit = 4;

    static const QStringList starterSuggestions;
    static constexpr const char* rateLimitedNotice
        = "That is a lot of questions for one hour. Try again a little later.";
    static constexpr const char* stillBuildingNotice = "This report is still being built. Ask once it has finished.";
    static constexpr const char* unansweredNotice = "That could not be answered right now.";

    struct Turn
    {
        // What a turn says: the user's question, a measured answer with at least one claim, a
        // whole-report reply kept as received, or one sentence in place of an answer.
        struct Body
        {
            enum class Kind { question, measured, discussed, notice };

            Kind kind = Kind::notice;
            QString text; // question and notice
            AskAnswer answer; // measured
            ReportChatReply reply; // discussed

            static Body question(QString text) { return {Kind::question, std::move(text), {}, {}}; }
            static Body measured(AskAnswer answer) { return {Kind::measured, {}, std::move(answer), {}}; }
            static Body discussed(ReportChatReply reply) { return {Kind::discussed, {}, {}, std::move(reply)}; }
            static Body notice(QString text) { return {Kind::notice, std::move(text), {}, {}}; }

            // The same kind with an equal payload.
            friend bool operator==(const Body& a, const Body& b);
        };

        QUuid id;
        Body body;

        Turn() = default;
        // A turn with a fresh random id.
        explicit Turn(Body body);

        friend bool operator==(const Turn&, const Turn&) = default;
    };

    // Over the shared client unless another is given.
    explicit ReportChatModel(QObject* parent = nullptr);
    explicit ReportChatModel(ReportInsightsAPI api, QObject* parent = nullptr);
    ~ReportChatModel() override;

    const QList<Turn>& turns() const { return m_turns; }
    bool isAnswering() const { return m_isAnswering; }
    const QString& draft() const { return m_draft; }
    void setDraft(const QString& draft);
    const QStringList& suggestions() const { return m_suggestions; }
    // No answer pending and a draft that is not blank. The question limit does not apply here.
    bool canSend() const;

    // Sends the draft as a question about the report of `jobId` and adds its outcome to the
    // turns; returns once it has, or at once when there is nothing to send. Never fails.
    QCoro::Task<void> send(QString jobId);
    // Puts `question` in the draft, then sends it. Never fails.
    QCoro::Task<void> ask(QString question, QString jobId);
    // Forgets the conversation: the turns, the draft and the service's conversation id.
    void clear();

    // The draft as it would be sent: trimmed and cut to the question limit.
    static QString questionFrom(const QString& draft);

Q_SIGNALS:
    void turnsChanged();
    void isAnsweringChanged();
    void draftChanged();
    void suggestionsChanged();
    void canSendChanged();

private:
    // What the measured route left for the report chat: go on (with the note of an unanswered
    // reply, if any), or stop because the question already has its outcome.
    struct MeasuredOutcome
    {
        bool done = false;
        std::optional<QString> note;
    };

    QCoro::Task<MeasuredOutcome> askMeasured(QString jobId, QString question);
    QCoro::Task<void> askReportChat(QString jobId, QString question, std::optional<QString> note);
    QList<ReportChatTurn> history() const;
    bool refuse(const QuorvelAPIError& error);
    void append(Turn::Body body);
    void setAnswering(bool answering);
    void setSuggestions(QStringList suggestions);
    void afterInputChange(bool couldSend);

    ReportInsightsAPI m_api;
    QList<Turn> m_turns;
    bool m_isAnswering = false;
    QString m_draft;
    QStringList m_suggestions = starterSuggestions;
    std::optional<QString> m_conversationId;
    bool m_measuredRouteIsOff = false;
    // Cancelled when the model goes away, which ends a pending request without touching the model.
    CancellationSource m_lifetime;
};

} // namespace qv

Q_DECLARE_METATYPE(qv::ReportChatModel::Turn)
