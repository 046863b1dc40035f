#include "core/insights/DeepAnalysisModel.h"

#include "core/analysis/GoalText.h"
#include "core/util/Detached.h"
#include "core/util/TextBound.h"

#include <algorithm>
#include <cmath>

#include <QJsonArray>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace qv {

namespace {

const QString& marker()
{
    static const QString text = QString::fromLatin1(DeepAnalysisModel::heartbeat);
    return text;
}

} // namespace

DeepAnalysisModel::DeepAnalysisModel(QObject* parent)
    : DeepAnalysisModel(QuorvelAPI::shared(), parent)
{
}

DeepAnalysisModel::DeepAnalysisModel(QuorvelAPI& api, QObject* parent)
    : QObject(parent)
    , m_api(&api)
{
}

DeepAnalysisModel::~DeepAnalysisModel()
{
    // Aborts the request; the run then returns without touching the model.
    m_run.cancel();
}

void DeepAnalysisModel::setState(State state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void DeepAnalysisModel::setText(QString text)
{
    m_full = false;
    if (text == m_text)
        return;
    m_text = std::move(text);
    Q_EMIT textChanged();
}

QString DeepAnalysisModel::appendText(const QString& more)
{
    if (more.isEmpty() || m_full)
        return more;
    if (m_text.size() + more.size() <= textLimit) {
        m_text += more;
        Q_EMIT textChanged();
        return {};
    }
    // Only as much is read as decides where the text is cut.
    const qsizetype taken = std::min(more.size(), textLimit + 1 - m_text.size());
    m_text += QStringView(more).first(taken);
    // The line the cut falls in may still turn out to be an error line.
    const qsizetype lineStart = m_text.lastIndexOf(QLatin1Char('\n')) + 1;
    m_dropped = DroppedWatch::from(QStringView(m_text).mid(lineStart));
    m_inked = false;
    noteInk(m_text);
    m_text = TextBound::bounded(m_text, textLimit);
    m_full = true;
    Q_EMIT textChanged();
    return more.mid(taken);
}

QCoro::Task<void> DeepAnalysisModel::watchDropped(QString dropped, CancellationToken token)
{
    if (dropped.size() <= DroppedWatch::readInPlace) {
        m_dropped.feed(dropped);
        noteInk(dropped);
        co_return;
    }
    // The worker reads a copy of the watch; the run reads nothing more until it is handed back, so
    // the pieces are read in order.
    struct Watching
    {
        DroppedWatch watch;
        bool inked = false;
    };
    auto reading = [watch = m_dropped, inked = m_inked, dropped = std::move(dropped)] {
        Watching read {watch, inked || hasInk(dropped)};
        read.watch.feed(dropped);
        return read;
    };
    Watching read = co_await QuorvelAPI::offThread<Watching>(std::move(reading), token);
    m_dropped = std::move(read.watch);
    m_inked = read.inked;
    ++m_droppedReadAway;
}

void DeepAnalysisModel::noteInk(QStringView more)
{
    // Past the limit the text ends in an ellipsis, so whether the reply was blank is kept apart;
    // a text with anything in it is read only up to its first letter.
    if (!m_inked)
        m_inked = hasInk(more);
}

bool DeepAnalysisModel::hasInk(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); });
}

DeepAnalysisModel::DroppedWatch DeepAnalysisModel::DroppedWatch::from(QStringView soFar)
{
    DroppedWatch watch;
    watch.skipping = soFar.size() > lineHead;
    if (!watch.skipping)
        watch.line = soFar.toString();
    return watch;
}

void DeepAnalysisModel::DroppedWatch::feed(QStringView more)
{
    // Past the limit the text is dropped, yet an error line the service writes at its end must
    // still fail the run. Lines that cannot hold the mark (no "error" at all) are passed over
    // together, not one at a time: a reply of millions of short lines arrives in pieces of
    // thousands of them.
    const qsizetype errorTail = 4 * errorMessageLimit;
    while (!more.isEmpty()) {
        if (error) {
            *error += more.first(std::min(more.size(), std::max<qsizetype>(0, errorTail - error->size())));
            return;
        }
        const qsizetype newline = more.indexOf(QLatin1Char('\n'));
        const QStringView current = newline < 0 ? more : more.first(newline);
        if (!skipping) {
            const qsizetype appended = std::min(current.size(), lineHead + 1 - line.size());
            line += current.first(appended);
            if (mayHoldErrorMark(line)) {
                ++headsRead;
                const QRegularExpressionMatch match = errorMark().match(line);
                if (match.hasMatch()) {
                    // The message runs on from the mark to the end of the analysis.
                    error = line.mid(match.capturedEnd());
                    more = more.mid(appended);
                    continue;
                }
            }
            skipping = line.size() > lineHead;
        }
        if (newline < 0)
            return;
        line.clear();
        skipping = false;
        more = more.mid(newline + 1);
        // On to the line of the next "error", or to the last line when none follows.
        const qsizetype word = more.indexOf(u"error", 0, Qt::CaseInsensitive);
        const qsizetype lineEnd = word < 0 ? more.lastIndexOf(QLatin1Char('\n'))
                                           : (word == 0 ? -1 : more.lastIndexOf(QLatin1Char('\n'), word - 1));
        if (lineEnd >= 0)
            more = more.mid(lineEnd + 1);
    }
}

bool DeepAnalysisModel::mayHoldErrorMark(QStringView head)
{
    // The mark's word, then spaces or tabs and a colon, with only white space (or letters outside
    // ASCII: the warning sign, spaces ASCII does not know) before it. The expression decides; this
    // only keeps it from reading heads that cannot match.
    const qsizetype word = head.indexOf(u"error", 0, Qt::CaseInsensitive);
    if (word < 0)
        return false;
    for (const QChar c : head.first(word)) {
        const char16_t unit = c.unicode();
        if (unit < 0x80 && unit != u' ' && (unit < 0x09 || unit > 0x0D))
            return false;
    }
    qsizetype at = word + 5;
    while (at < head.size() && (head[at] == u' ' || head[at] == u'\t'))
        ++at;
    return at < head.size() && head[at] == u':';
}

QJsonObject DeepAnalysisModel::body(
    const QString& jobId, std::optional<qint64> messageCount, std::optional<double> healthScore)
{
    QJsonObject body {{QStringLiteral("mode"), QStringLiteral("deep")},
        {QStringLiteral("scope"), QStringLiteral("full")}, {QStringLiteral("jobId"), jobId},
        {QStringLiteral("personalization"), QJsonObject()}, {QStringLiteral("messageExcerpts"), QJsonArray()}};
    if (messageCount)
        body.insert(QStringLiteral("messageCount"), *messageCount);
    // JSON has no form for a score that is not finite; it is then left out like an unknown one.
    if (healthScore && std::isfinite(*healthScore))
        body.insert(QStringLiteral("healthScore"), *healthScore);
    return body;
}

void DeepAnalysisModel::start(
    const QString& jobId, std::optional<qint64> messageCount, std::optional<double> healthScore)
{
    if (m_state.kind == State::Kind::running)
        return;
    const CancellationToken token = m_run.restart();
    // What the last run's watch saw stays until now: a failure empties the text, not the watch.
    m_dropped = {};
    m_droppedReadAway = 0;
    setText(QString());
    setState(State::running());
    Endpoint endpoint {.path = QStringLiteral("quorvel/analyze-with-llm"),
        .method = "POST",
        .body = Endpoint::Body::json(body(jobId, messageCount, healthScore)),
        .timeout = double(m_requestTimeout.count()) / 1000.0};
    detached(run(std::move(endpoint), token));
}

void DeepAnalysisModel::cancel()
{
    m_run.cancel();
    if (m_state.kind == State::Kind::running)
        setState(m_text.isEmpty() ? State::idle() : State::stopped());
}

QCoro::Task<void> DeepAnalysisModel::run(Endpoint endpoint, CancellationToken token)
{
    // Every step checks the token right before it changes the model: a stopped or replaced run
    // (or one whose model went away) returns without a trace.
    QString pending;
    try {
        QCoro::AsyncGenerator<QStringList> stream = m_api->streamText(
            std::move(endpoint), TextChunker::defaultFlushBytes, token, QuorvelAPI::StreamBatch::joined);
        for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
            if (token.isCancelled())
                co_return;
            pending += (*it).join(QString());
            Split parts = split(pending);
            pending = std::move(parts.keep);
            QString dropped = appendText(parts.emitText);
            co_await watchDropped(std::move(dropped), token);
        }
        if (token.isCancelled())
            co_return;
        // What is held back holds no whole marker: the start of one that never came stays as text.
        QString dropped = appendText(pending);
        co_await watchDropped(std::move(dropped), token);
    } catch (const QuorvelAPIError& error) {
        if (token.isCancelled())
            co_return;
        setState(state(error));
        co_return;
    } catch (const std::exception& error) {
        if (token.isCancelled())
            co_return;
        setState(State::failed(QString::fromUtf8(error.what())));
        co_return;
    }
    if (token.isCancelled())
        co_return;
    std::optional<QString> message = errorInside(m_text);
    if (!message && m_dropped.error) {
        const QString shown = m_dropped.error->trimmed();
        message = shown.isEmpty() ? QString::fromLatin1(failedPartWaySentence)
                                  : GoalText::clamped(shown, errorMessageLimit);
    }
    if (message) {
        setText(QString());
        setState(State::failed(*message));
    } else if (m_full ? !m_inked : m_text.trimmed().isEmpty()) {
        setState(State::failed(QString::fromLatin1(emptySentence)));
    } else {
        setState(State::done());
    }
}

DeepAnalysisModel::Split DeepAnalysisModel::split(const QString& pending)
{
    // Most chunks hold no bracket at all: they go on whole, without a copy.
    if (!pending.contains(QLatin1Char('[')))
        return {pending, QString()};
    QString clean = pending;
    clean.remove(marker());
    const qsizetype longest = std::min<qsizetype>(clean.size(), heartbeatLength - 1);
    for (qsizetype k = longest; k >= 1; --k) {
        if (!clean.endsWith(QStringView(marker()).first(k)))
            continue;
        // The tail must also start a character of its own: after a prepended mark a "[" is part
        // of the character before it.
        QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, clean);
        boundaries.setPosition(clean.size() - k);
        if (!boundaries.isAtBoundary())
            continue;
        return {clean.left(clean.size() - k), clean.right(k)};
    }
    return {clean, QString()};
}

const QRegularExpression& DeepAnalysisModel::errorMark()
{
    static const QRegularExpression errorLine(QString::fromUtf8("(?m)^\\s*(?:\u26A0\uFE0F\\s*)?error[ \\t]*:[ \\t]*"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return errorLine;
}

std::optional<QString> DeepAnalysisModel::errorInside(const QString& text)
{
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch match = errorMark().match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    const QString message = trimmed.mid(match.capturedEnd()).trimmed();
    if (message.isEmpty())
        return QString::fromLatin1(failedPartWaySentence);
    return GoalText::clamped(message, errorMessageLimit);
}

DeepAnalysisModel::State DeepAnalysisModel::state(const QuorvelAPIError& error)
{
    switch (error.kind()) {
    case QuorvelAPIError::Kind::rateLimited:
        return State::failed(QString::fromLatin1(rateLimitedSentence));
    case QuorvelAPIError::Kind::payloadTooLarge:
        return State::failed(QString::fromLatin1(tooLargeSentence));
    case QuorvelAPIError::Kind::timeout:
        return State::failed(QString::fromLatin1(timeoutSentence));
    case QuorvelAPIError::Kind::server:
        if (error.httpStatus() == 503)
            return State::failed(QString::fromLatin1(unavailableSentence));
        break;
    default:
        break;
    }
    if (error.hasBlankServiceWords())
        return State::failed(QString::fromLatin1(couldNotRunSentence));
    return State::failed(error.errorDescription());
}

} // namespace qv
