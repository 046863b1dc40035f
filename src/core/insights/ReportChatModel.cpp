/*
 * Runs a chat about a report as a list of turns. send() moves the draft into a question turn, asks
 * the measured route first and falls back to the report chat when that gives neither an answer nor
 * a refusal. The answering flag blocks a second send until the outcome has been appended. After
 * each wait the coroutines check a lifetime token before they touch the model, since it may have
 * been destroyed meanwhile.
 */
#include "core/insights/ReportChatModel.h"

#include "core/analysis/GoalText.h"
#include "core/api/QuorvelAPIError.h"

#include <algorithm>

namespace qv {

const QStringList ReportChatModel::starterSuggestions {QStringLiteral("Who replies faster?"),
    QStringLiteral("Who repairs more after a fight?"), QStringLiteral("How positive are we with each other?"),
    QStringLiteral("Who starts more conversations?")};

// Only the member that belongs to the kind is compared; what the others hold makes no difference.
bool operator==(const ReportChatModel::Turn::Body& a, const ReportChatModel::Turn::Body& b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case ReportChatModel::Turn::Body::Kind::question:
    case ReportChatModel::Turn::Body::Kind::notice:
        return a.text == b.text;
    case ReportChatModel::Turn::Body::Kind::measured:
        return a.answer == b.answer;
    case ReportChatModel::Turn::Body::Kind::discussed:
        return a.reply == b.reply;
    }
    return false;
}

// Each turn gets a fresh id, so two turns with the same body can still be told apart.
ReportChatModel::Turn::Turn(Body body)
    : id(QUuid::createUuid())
    , body(std::move(body))
{
}

ReportChatModel::ReportChatModel(QObject* parent)
    : ReportChatModel(ReportInsightsAPI(), parent)
{
}

ReportChatModel::ReportChatModel(ReportInsightsAPI api, QObject* parent)
    : QObject(parent)
    , m_api(api)
{
}

ReportChatModel::~ReportChatModel()
{
    // A pending request ends here, and its coroutine returns without touching the model.
    m_lifetime.cancel();
}

bool ReportChatModel::canSend() const
{
    return !m_isAnswering && !m_draft.trimmed().isEmpty();
}

QString ReportChatModel::questionFrom(const QString& draft)
{
    // Trimming comes first, so blanks around the question do not use up the limit.
    return GoalText::clamped(draft.trimmed(), questionLimit);
}

void ReportChatModel::setDraft(const QString& draft)
{
    if (draft == m_draft)
        return;
    // canSend() is computed from the draft and the answering flag, so its old value has to be read
    // before either changes. Going from "" to "a" announces both the draft and canSend; going from
    // "a" to "ab" announces only the draft.
    const bool couldSend = canSend();
    m_draft = draft;
    Q_EMIT draftChanged();
    afterInputChange(couldSend);
}

void ReportChatModel::setAnswering(bool answering)
{
    if (answering == m_isAnswering)
        return;
    const bool couldSend = canSend();
    m_isAnswering = answering;
    Q_EMIT isAnsweringChanged();
    afterInputChange(couldSend);
}

void ReportChatModel::afterInputChange(bool couldSend)
{
    if (canSend() != couldSend)
        Q_EMIT canSendChanged();
}

void ReportChatModel::setSuggestions(QStringList suggestions)
{
    if (suggestions == m_suggestions)
        return;
    m_suggestions = std::move(suggestions);
    Q_EMIT suggestionsChanged();
}

void ReportChatModel::append(Turn::Body body)
{
    m_turns.append(Turn(std::move(body)));
    Q_EMIT turnsChanged();
}

void ReportChatModel::clear()
{
    if (!m_turns.isEmpty()) {
        m_turns.clear();
        Q_EMIT turnsChanged();
    }
    setDraft(QString());
    // The next question then goes out without a conversation id. The suggestions are left as they
    // are.
    m_conversationId.reset();
}

QCoro::Task<void> ReportChatModel::ask(QString question, QString jobId)
{
    // Going through the draft gives the question the same checks as a typed one. While an answer
    // is pending, send() returns early and the text stays in the draft.
    setDraft(question);
    co_await send(std::move(jobId));
}

// The job id is taken by value because the coroutine outlives the call, and a reference could
// dangle after the first wait.
QCoro::Task<void> ReportChatModel::send(QString jobId)
{
    // Copied out before the draft is cleared below.
    const QString question = questionFrom(m_draft);
    if (question.isEmpty() || m_isAnswering)
        co_return;
    setDraft(QString());
    // The question has to be in the list before the report chat is asked, because history() leaves
    // out the last turn as the one being sent.
    append(Turn::Body::question(question));
    setAnswering(true);

    const CancellationToken lifetime = m_lifetime.token();
    const MeasuredOutcome measured = co_await askMeasured(jobId, question);
    if (lifetime.isCancelled())
        co_return;
    // Done means that the measured step has already appended its answer or a refusal notice, so
    // only the flag is left to lower.
    if (measured.done) {
        setAnswering(false);
        co_return;
    }
    co_await askReportChat(std::move(jobId), question, measured.note);
}

QCoro::Task<ReportChatModel::MeasuredOutcome> ReportChatModel::askMeasured(QString jobId, QString question)
{
    // Once the route has reported itself unavailable, later questions skip its request and go to
    // the report chat; clear() does not undo this.
    if (m_measuredRouteIsOff)
        co_return MeasuredOutcome {};
    const CancellationToken lifetime = m_lifetime.token();
    QCoro::Task<AskAnswer> request = m_api.ask(std::move(jobId), std::move(question), lifetime);
    try {
        const AskAnswer answer = co_await request;
        if (lifetime.isCancelled())
            co_return MeasuredOutcome {true, std::nullopt};
        if (answer.isAnswered()) {
            append(Turn::Body::measured(answer));
            co_return MeasuredOutcome {true, std::nullopt};
        }
        // An empty message is no sentence to show; the fallback of the report chat stands in.
        const QString note = answer.unavailableMessage();
        co_return MeasuredOutcome {false, note.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(note)};
    } catch (const AskUnavailable&) {
        if (lifetime.isCancelled())
            co_return MeasuredOutcome {true, std::nullopt};
        m_measuredRouteIsOff = true;
    } catch (const QuorvelAPIError& error) {
        if (lifetime.isCancelled())
            co_return MeasuredOutcome {true, std::nullopt};
        // A refusal has put its notice in the chat, so the question ends here and the report chat
        // is not asked as well. Other errors fall through to it.
        if (refuse(error))
            co_return MeasuredOutcome {true, std::nullopt};
    } catch (...) {
        if (lifetime.isCancelled())
            co_return MeasuredOutcome {true, std::nullopt};
    }
    co_return MeasuredOutcome {};
}

QCoro::Task<void> ReportChatModel::askReportChat(QString jobId, QString question, std::optional<QString> note)
{
    const CancellationToken lifetime = m_lifetime.token();
    // The measured route's own explanation, if it gave one, is preferred to the general notice
    // whenever the report chat yields no answer.
    const QString fallback = note.value_or(QString::fromLatin1(unansweredNotice));
    QCoro::Task<ReportChatReply> request
        = m_api.chat(std::move(jobId), std::move(question), m_conversationId, history(), lifetime);
    try {
        const ReportChatReply reply = co_await request;
        if (lifetime.isCancelled())
            co_return;
        // A reply without an id keeps the earlier one, so the conversation goes on.
        if (reply.conversationId)
            m_conversationId = reply.conversationId;
        if (reply.suggestedQuestions) {
            QStringList offered;
            // Blank suggestions are passed over without counting towards the limit.
            for (const QString& suggestion : *reply.suggestedQuestions)
                if (!suggestion.trimmed().isEmpty() && offered.size() < suggestionLimit)
                    offered.append(suggestion);
            // If nothing usable was offered, the previous suggestions stay.
            if (!offered.isEmpty())
                setSuggestions(std::move(offered));
        }
        if (!reply.response.trimmed().isEmpty())
            append(Turn::Body::discussed(reply));
        else
            append(Turn::Body::notice(fallback));
    } catch (const QuorvelAPIError& error) {
        if (lifetime.isCancelled())
            co_return;
        // refuse() appends its own notice when it returns true; a second one here would answer the
        // question twice.
        if (!refuse(error))
            append(Turn::Body::notice(fallback));
    } catch (...) {
        if (lifetime.isCancelled())
            co_return;
        append(Turn::Body::notice(fallback));
    }
    // Lowered after the turn is appended, so listeners see the answer before sending is possible
    // again.
    setAnswering(false);
}

QList<ReportChatTurn> ReportChatModel::history() const
{
    // The last entries before the question being sent (the last turn), walked back from it: a long
    // chat costs a question no more than a short one.
    QList<ReportChatTurn> entries;
    // With five turns, the question being sent is at index 4 and the walk starts at 3; with one
    // turn it starts at -1 and the history is empty. Notices add no entry, so they do not use up
    // the limit.
    for (qsizetype i = m_turns.size() - 2; i >= 0 && entries.size() < historyLimit; --i) {
        const Turn::Body& body = m_turns.at(i).body;
        switch (body.kind) {
        case Turn::Body::Kind::question:
            entries.append(ReportChatTurn::user(body.text));
            break;
        // A measured answer is passed on as plain text, its claims joined by spaces.
        case Turn::Body::Kind::measured: {
            QStringList claims;
            for (const AskAnswer::Claim& claim : body.answer.claims)
                claims.append(claim.text);
            entries.append(ReportChatTurn::assistant(claims.join(QLatin1Char(' '))));
            break;
        }
        case Turn::Body::Kind::discussed:
            entries.append(ReportChatTurn::assistant(body.reply.response));
            break;
        case Turn::Body::Kind::notice:
            break;
        }
    }
    // The walk gathered the newest entry first; the history is returned oldest first.
    std::reverse(entries.begin(), entries.end());
    return entries;
}

// Returns true only when it has appended a notice, which tells the caller to add nothing more for
// this question.
bool ReportChatModel::refuse(const QuorvelAPIError& error)
{
    switch (error.kind()) {
    case QuorvelAPIError::Kind::rateLimited:
        append(Turn::Body::notice(QString::fromLatin1(rateLimitedNotice)));
        return true;
    case QuorvelAPIError::Kind::conflict:
        append(Turn::Body::notice(QString::fromLatin1(stillBuildingNotice)));
        return true;
    default:
        return false;
    }
}

} // namespace qv
