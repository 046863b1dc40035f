#pragma once

// One request to the service, as a plain value that the endpoint wrappers build and hand to
// QuorvelAPI:
//
//     Endpoint{.path = "quorvel/jobs", .query = {{"limit", "20"}}, .timeout = 60}
//
// `path` is relative to the base address, written without a leading "/"; a "/" in it separates
// segments. Characters that may not stand in a URL path are percent-encoded when the address is
// built, while percent-escapes already in the path are kept: that is how an id made into one
// segment by jobIdPathSegment() keeps its encoded "/" (see JobIdPath.h).

#include <optional>
#include <utility>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

namespace qv {

struct Endpoint
{
    // Which bounds of the client hold for the reply (see ReplyLimits): every reply is ordinary but
    // the two that grow with the user's reads, the finished report and the export of the account's
    // data.
    enum class ReplySize { ordinary, large };

    struct Body
    {
        QByteArray data;
        QByteArray contentType;

        // Compact JSON, "application/json".
        static Body json(const QJsonObject& object)
        {
            return {QJsonDocument(object).toJson(QJsonDocument::Compact), "application/json"};
        }
        static Body json(const QJsonArray& array)
        {
            return {QJsonDocument(array).toJson(QJsonDocument::Compact), "application/json"};
        }
        // Any record with a `QJsonObject toJson() const`.
        template <typename T>
        requires requires(const T& value)
        {
            {
                value.toJson()
                } -> std::convertible_to<QJsonObject>;
        }
        static Body json(const T& value) { return json(QJsonObject(value.toJson())); }
        // The bytes as they are, "application/octet-stream".
        static Body binary(QByteArray bytes) { return {std::move(bytes), "application/octet-stream"}; }

        friend bool operator==(const Body&, const Body&) = default;
    };

    QString path;
    // The URL query, in list order; none at all when empty.
    QList<std::pair<QString, QString>> query = {};
    // Used exactly as written: "post" is not "POST".
    QByteArray method = "GET";
    // Extra headers; they take precedence over the client headers of the same name.
    QMap<QByteArray, QByteArray> headers = {};
    std::optional<Body> body = std::nullopt;
    // When true the request never fetches or carries a CSRF token.
    bool skipCSRF = false;
    // Idle time-out in seconds: it fires when no data of the exchange arrives for that long.
    double timeout = 30;
    ReplySize replySize = ReplySize::ordinary;

    friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

} // namespace qv
