/*
 * Turns a failed service call into a value that holds the failure's kind, the details that came
 * with it and the sentence to show. fromStatus() picks a factory by HTTP status; network(),
 * decoding() and timeout() stand for failures it does not produce. Each factory fills the fields
 * of its kind and ends with finished(), which works out the sentence from those fields and stores
 * it for what(). errorDescription() and hasBlankServiceWords() look through the same texts in the
 * same order, so a change to one needs the same change in the other.
 */
#include "core/api/QuorvelAPIError.h"

#include <cmath>

#include <QRegularExpression>

namespace qv {

namespace {

// A null, an empty and an all-white-space text are alike here: "  \n" trims to nothing and counts
// as blank.
bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// An absent text counts as blank too. It is tested first, so the dereference is reached only with
// a value.
bool isBlank(const std::optional<QString>& text)
{
    return !text || isBlank(*text);
}

// The status's own sentence for the kinds that carry the service's words, shown when those are blank.
QString statusSentence(QuorvelAPIError::Kind kind)
{
    switch (kind) {
    case QuorvelAPIError::Kind::badRequest:
        return QStringLiteral("Invalid request.");
    case QuorvelAPIError::Kind::forbidden:
        return QStringLiteral("You do not have permission to do that.");
    case QuorvelAPIError::Kind::notFound:
        return QStringLiteral("Not found.");
    case QuorvelAPIError::Kind::conflict:
        return QStringLiteral("Request conflict. Please retry.");
    case QuorvelAPIError::Kind::payloadTooLarge:
        return QStringLiteral("Upload is too large.");
    // The other kinds get their fixed sentences straight from errorDescription().
    default:
        return {};
    }
}

} // namespace

// The description stays out of the interface: errorDescription() gives every network failure the
// same sentence, whatever is written here.
TransportFailure TransportFailure::badURL()
{
    return {QNetworkReply::ProtocolUnknownError, QStringLiteral("The request address could not be formed.")};
}

TransportFailure TransportFailure::badServerResponse()
{
    return {QNetworkReply::ProtocolFailure, QStringLiteral("The reply was not an HTTP reply.")};
}

QuorvelAPIError::QuorvelAPIError(Kind kind)
    : m_kind(kind)
{
}

// Must run after the last field is set, since the sentence is worked out from the fields and
// stored once. The stored copy is what lets what() hand out a pointer that stays valid while the
// error lives unchanged. The result refers to the object itself, so a factory returns it by value,
// which moves it out before its local error goes away.
QuorvelAPIError&& QuorvelAPIError::finished() &&
{
    m_what = errorDescription().toStdString();
    return std::move(*this);
}

// A blank message is kept as given: message() returns it unchanged, while errorDescription() puts
// the status's sentence in its place.
QuorvelAPIError QuorvelAPIError::forbidden(std::optional<QString> code, QString message)
{
    QuorvelAPIError error(Kind::forbidden);
    error.m_code = std::move(code);
    error.m_message = std::move(message);
    return std::move(error).finished();
}

// All the texts are kept, not just the one that becomes the sentence, so messagesForField() still
// finds the details when the guidance supplies the sentence.
QuorvelAPIError QuorvelAPIError::badRequest(
    std::optional<QString> code, QString message, std::optional<UploadGuidance> guidance, QList<FieldError> details)
{
    QuorvelAPIError error(Kind::badRequest);
    error.m_code = std::move(code);
    error.m_message = std::move(message);
    error.m_guidance = std::move(guidance);
    error.m_details = std::move(details);
    return std::move(error).finished();
}

QuorvelAPIError QuorvelAPIError::notFound(QString message)
{
    QuorvelAPIError error(Kind::notFound);
    error.m_message = std::move(message);
    return std::move(error).finished();
}

QuorvelAPIError QuorvelAPIError::conflict(
    QString message, std::optional<QString> code, std::optional<QString> status, std::optional<double> retryAfter)
{
    QuorvelAPIError error(Kind::conflict);
    error.m_message = std::move(message);
    error.m_code = std::move(code);
    error.m_statusText = std::move(status);
    error.m_retryAfter = retryAfter;
    return std::move(error).finished();
}

// The reason is not shown as it stands; it only selects between two fixed sentences in
// errorDescription().
QuorvelAPIError QuorvelAPIError::rateLimited(std::optional<double> retryAfter, std::optional<QString> reason)
{
    QuorvelAPIError error(Kind::rateLimited);
    error.m_retryAfter = retryAfter;
    error.m_reason = std::move(reason);
    return std::move(error).finished();
}

QuorvelAPIError QuorvelAPIError::payloadTooLarge(QString message)
{
    QuorvelAPIError error(Kind::payloadTooLarge);
    error.m_message = std::move(message);
    return std::move(error).finished();
}

QuorvelAPIError QuorvelAPIError::server(int httpStatus)
{
    QuorvelAPIError error(Kind::server);
    error.m_httpStatus = httpStatus;
    return std::move(error).finished();
}

QuorvelAPIError QuorvelAPIError::network(TransportFailure underlying)
{
    QuorvelAPIError error(Kind::network);
    error.m_transport = std::move(underlying);
    return std::move(error).finished();
}

// The reader's text is reachable through decodingFailure() alone; the sentence and what() do not
// include it.
QuorvelAPIError QuorvelAPIError::decoding(QString underlying)
{
    QuorvelAPIError error(Kind::decoding);
    error.m_decodingFailure = std::move(underlying);
    return std::move(error).finished();
}

QuorvelAPIError QuorvelAPIError::unauthorized()
{
    return QuorvelAPIError(Kind::unauthorized).finished();
}

QuorvelAPIError QuorvelAPIError::timeout()
{
    return QuorvelAPIError(Kind::timeout).finished();
}

std::optional<double> QuorvelAPIError::retryWait(const ServerFailure& failure, const HeaderList& headers)
{
    // A wait in the body wins over the header, even a wait of 0. Dividing by 1000.0 keeps the
    // fraction: 1500 ms gives 1.5 s.
    if (failure.retryAfterMs)
        return *failure.retryAfterMs / 1000.0;
    // Only the seconds form; the date form gives no wait.
    static const QRegularExpression decimal(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    // The first Retry-After header settles the answer; a later one is not consulted, even when the
    // first cannot be read.
    for (const auto& [name, value] : headers) {
        if (name.compare("Retry-After", Qt::CaseInsensitive) != 0)
            continue;
        const QString text = QString::fromLatin1(value);
        if (!decimal.match(text).hasMatch())
            return std::nullopt;
        // A number can fit the pattern and still be too large: "1e999" converts to infinity, which
        // is reported as no wait.
        const double seconds = text.toDouble();
        return std::isfinite(seconds) ? std::optional<double>(seconds) : std::nullopt;
    }
    return std::nullopt;
}

QuorvelAPIError QuorvelAPIError::fromStatus(int httpStatus, const ServerFailure& failure, const HeaderList& headers)
{
    // A message of nothing but white space says nothing: the status's own sentence stands instead.
    const auto messageOr
        = [&](Kind kind) { return isBlank(failure.message) ? statusSentence(kind) : *failure.message; };
    switch (httpStatus) {
    case 400:
        return badRequest(failure.code, messageOr(Kind::badRequest), failure.uploadGuidance, failure.details);
    case 401:
        return unauthorized();
    case 403:
        return forbidden(failure.code, messageOr(Kind::forbidden));
    case 404:
        return notFound(messageOr(Kind::notFound));
    case 409: {
        QString message;
        // For these two codes the sentence here replaces whatever message the service sent. An
        // absent code equals neither, so it takes the ordinary path. The code itself is still
        // passed on for callers to test.
        if (failure.code == QStringLiteral("ACCOUNT_ACTION_REQUIRED"))
            message
                = QString::fromUtf8("You already have a Quorvel account with this email address. Sign in the way you "
                                    "did before — Google, or your email and password — and you can add Apple to it "
                                    "from Account afterwards.");
        else if (failure.code == QStringLiteral("ACCOUNT_LINK_CONFLICT"))
            message = QStringLiteral("That Apple ID is already attached to a different Quorvel account. Sign in to "
                                     "that one instead.");
        else
            message = messageOr(Kind::conflict);
        return conflict(std::move(message), failure.code, failure.status, retryWait(failure, headers));
    }
    case 413:
        return payloadTooLarge(messageOr(Kind::payloadTooLarge));
    case 429:
        return rateLimited(retryWait(failure, headers), failure.message);
    default:
        // A status with no case of its own, such as 500 or 503, ends here and so counts as
        // retryable.
        return server(httpStatus);
    }
}

QString QuorvelAPIError::errorDescription() const
{
    // Whatever the service sent, the sentence is never blank: a blank text gives way to the next
    // one in line, and in the end to the status's own sentence.
    const auto messageOr = [this](Kind kind) { return isBlank(m_message) ? statusSentence(kind) : m_message; };
    switch (m_kind) {
    case Kind::forbidden:
        return messageOr(Kind::forbidden);
    case Kind::notFound:
        return messageOr(Kind::notFound);
    case Kind::conflict:
        return messageOr(Kind::conflict);
    case Kind::payloadTooLarge:
        return messageOr(Kind::payloadTooLarge);
    case Kind::badRequest: {
        // A bad request tries the guidance first, then the field messages, then the general
        // message.
        if (m_guidance && !isBlank(m_guidance->message))
            return *m_guidance->message;
        QStringList lines;
        // Blank entries are skipped so that they leave no empty lines: "A", " " and "B" become two
        // lines, "A" and "B".
        for (const FieldError& detail : m_details)
            if (!isBlank(detail.message))
                lines.append(detail.message);
        if (!lines.isEmpty())
            return lines.join(QLatin1Char('\n'));
        return messageOr(Kind::badRequest);
    }
    case Kind::rateLimited:
        if (m_reason == QStringLiteral("too_soon"))
            return QStringLiteral("A link just went out. Give it a minute before asking for another.");
        return QStringLiteral("Too many requests. Give it a moment and try again.");
    case Kind::server:
        return QStringLiteral("The server had a problem. Please try again.");
    case Kind::network:
        return QStringLiteral("Network error. Check your connection.");
    case Kind::decoding:
        return QStringLiteral("The server sent something this version can't read.");
    case Kind::unauthorized:
        return QStringLiteral("Your session expired. Sign in again to continue.");
    case Kind::timeout:
        return QStringLiteral("The request timed out before the server finished.");
    }
    // Each kind returns above. Without a default case, a compiler can warn when a new kind has no
    // sentence.
    return {};
}

// The two account sentences from fromStatus() differ from the plain conflict sentence, so an error
// holding one of them gives false.
bool QuorvelAPIError::hasBlankServiceWords() const
{
    // The reader puts the status's own sentence in place of a blank message, so that sentence
    // counts as blank here too.
    const auto blank = [this](Kind kind) { return isBlank(m_message) || m_message == statusSentence(kind); };
    switch (m_kind) {
    case Kind::badRequest:
        if (m_guidance && !isBlank(m_guidance->message))
            return false;
        for (const FieldError& detail : m_details)
            if (!isBlank(detail.message))
                return false;
        return blank(Kind::badRequest);
    case Kind::forbidden:
        return blank(Kind::forbidden);
    case Kind::notFound:
        return blank(Kind::notFound);
    case Kind::conflict:
        return blank(Kind::conflict);
    case Kind::payloadTooLarge:
        return blank(Kind::payloadTooLarge);
    default:
        // These kinds carry no words of the service in their sentence, so there is nothing that
        // could be blank.
        return false;
    }
}

// Depends on the kind alone. True does not promise a wait: retryAfter() may still be absent.
bool QuorvelAPIError::isRetryable() const
{
    switch (m_kind) {
    case Kind::conflict:
    case Kind::rateLimited:
    case Kind::server:
    case Kind::network:
    case Kind::timeout:
        return true;
    default:
        return false;
    }
}

QStringList QuorvelAPIError::messagesForField(const QString& field) const
{
    QStringList messages;
    if (m_kind != Kind::badRequest)
        return messages;
    // Several messages for one field are all returned, and blank ones are kept, unlike in
    // errorDescription().
    for (const FieldError& detail : m_details)
        if (detail.field == field)
            messages.append(detail.message);
    return messages;
}

} // namespace qv
