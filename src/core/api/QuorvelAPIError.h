#pragma once

// The failure of a service call. Every case carries exactly one short sentence that the interface
// shows unchanged (`errorDescription()`, also returned by `what()`), and says whether trying again
// may help. Built from an HTTP status and the leniently read error body, or from a transport
// failure of the request.

#include "core/api/ServerFailure.h"

#include <exception>
#include <optional>
#include <string>

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QString>
#include <QStringList>

namespace qv {

// What went wrong below HTTP: Qt's error code and its description (never shown to the user).
struct TransportFailure
{
    QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError;
    QString description;

    // The address of a request could not be formed.
    static TransportFailure badURL();
    // Something answered, but not with an HTTP reply.
    static TransportFailure badServerResponse();

    friend bool operator==(const TransportFailure&, const TransportFailure&) = default;
};

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

class QuorvelAPIError : public std::exception
{
public:
    enum class Kind {
        forbidden,
        badRequest,
        notFound,
        conflict,
        rateLimited,
        payloadTooLarge,
        server,
        network,
        decoding,
        unauthorized,
        timeout,
    };

    static QuorvelAPIError forbidden(std::optional<QString> code, QString message);
    static QuorvelAPIError badRequest(std::optional<QString> code, QString message,
        std::optional<UploadGuidance> guidance = std::nullopt, QList<FieldError> details = {});
    static QuorvelAPIError notFound(QString message);
    static QuorvelAPIError conflict(QString message, std::optional<QString> code = std::nullopt,
        std::optional<QString> status = std::nullopt, std::optional<double> retryAfter = std::nullopt);
    static QuorvelAPIError rateLimited(std::optional<double> retryAfter, std::optional<QString> reason);
    static QuorvelAPIError payloadTooLarge(QString message);
    static QuorvelAPIError server(int httpStatus);
    static QuorvelAPIError network(TransportFailure underlying);
    static QuorvelAPIError decoding(QString underlying);
    static QuorvelAPIError unauthorized();
    static QuorvelAPIError timeout();

    // The error for a reply outside 200 to 299. Never fails.
    static QuorvelAPIError fromStatus(int httpStatus, const ServerFailure& failure, const HeaderList& headers);

    // How long the service asks us to wait, in seconds: "retryAfterMs" from the body, else a
    // numeric "Retry-After" header; absent otherwise (a date form included).
    static std::optional<double> retryWait(const ServerFailure& failure, const HeaderList& headers);

    Kind kind() const { return m_kind; }
    // forbidden, badRequest, conflict.
    const std::optional<QString>& code() const { return m_code; }
    // forbidden, badRequest, notFound, conflict, payloadTooLarge; empty for the other cases.
    const QString& message() const { return m_message; }
    // badRequest.
    const std::optional<UploadGuidance>& guidance() const { return m_guidance; }
    const QList<FieldError>& details() const { return m_details; }
    // conflict: the status word of the body.
    const std::optional<QString>& statusText() const { return m_statusText; }
    // conflict, rateLimited: seconds.
    const std::optional<double>& retryAfter() const { return m_retryAfter; }
    // rateLimited.
    const std::optional<QString>& reason() const { return m_reason; }
    // server: the HTTP status; 0 for the other cases.
    int httpStatus() const { return m_httpStatus; }
    // network.
    const TransportFailure& transport() const { return m_transport; }
    // decoding: what the reader could not read.
    const QString& decodingFailure() const { return m_decodingFailure; }

    // The sentence shown to the user.
    QString errorDescription() const;
    // True when a kind that carries the service's words (forbidden, badRequest, notFound,
    // conflict, payloadTooLarge) arrived with none worth showing, so errorDescription() is the
    // status's own sentence; a caller with a better sentence of its own uses that.
    bool hasBlankServiceWords() const;
    bool isRetryable() const;
    // The server's messages for one form field of a bad request, in server order; empty for any
    // other case. Field names are compared exactly.
    QStringList messagesForField(const QString& field) const;

    const char* what() const noexcept override { return m_what.c_str(); }

    friend bool operator==(const QuorvelAPIError&, const QuorvelAPIError&) = default;

private:
    explicit QuorvelAPIError(Kind kind);
    QuorvelAPIError&& finished() &&;

    Kind m_kind;
    std::optional<QString> m_code;
    QString m_message;
    std::optional<UploadGuidance> m_guidance;
    QList<FieldError> m_details;
    std::optional<QString> m_statusText;
    std::optional<double> m_retryAfter;
    std::optional<QString> m_reason;
    int m_httpStatus = 0;
    TransportFailure m_transport;
    QString m_decodingFailure;
    std::string m_what;
};

} // namespace qv
