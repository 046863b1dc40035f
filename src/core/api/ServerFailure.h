#pragma once

// The body of a service error reply, read leniently: a reply that is not JSON, or a field of the
// wrong type, leaves that part absent instead of failing. Beside it, the two small records the
// body can carry: one rejected form field and the service's advice on a rejected request.

#include <optional>

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

// One rejected form field of a 400 reply.
struct FieldError
{
    QString field;
    QString message;

    friend bool operator==(const FieldError&, const FieldError&) = default;
};

// The service's advice attached to a rejected request.
struct UploadGuidance
{
    std::optional<QString> code;
    std::optional<QString> title;
    std::optional<QString> message;
    std::optional<QStringList> steps;

    // Absent when the value is not an object or one of its four keys has the wrong type.
    static std::optional<UploadGuidance> fromJson(const QJsonValue& value);

    friend bool operator==(const UploadGuidance&, const UploadGuidance&) = default;
};

struct ServerFailure
{
    std::optional<QString> message;
    std::optional<QString> code;
    // The service's own status word from the body, not the HTTP status.
    std::optional<QString> status;
    std::optional<double> retryAfterMs;
    std::optional<UploadGuidance> uploadGuidance;
    QList<FieldError> details;

    // Never fails: an unreadable body gives a failure with every field absent.
    static ServerFailure fromBody(const QByteArray& body);

    friend bool operator==(const ServerFailure&, const ServerFailure&) = default;
};

} // namespace qv
