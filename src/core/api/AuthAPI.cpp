#include "core/api/AuthAPI.h"

#include "core/api/CredentialPolicy.h"
#include "core/util/TextBound.h"

#include <cmath>
#include <memory>

#include <QJsonObject>

namespace qv {

namespace {

constexpr double kTimeout = 30;

std::optional<QString> textOrAbsent(const QJsonValue& value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// "user": an object is read field by field, null or missing is no user, anything else fails.
std::optional<AuthAPI::User> readUser(const QJsonObject& envelope)
{
    const QJsonValue user = envelope.value(QStringLiteral("user"));
    if (user.isUndefined() || user.isNull())
        return std::nullopt;
    if (!user.isObject())
        throw JsonDecodeError(QStringLiteral("\"user\" is not an object."));
    return AuthAPI::User::fromJson(user.toObject());
}

QJsonObject requireObject(const QJsonValue& value)
{
    if (!value.isObject())
        throw JsonDecodeError(QStringLiteral("The reply is not a JSON object."));
    return value.toObject();
}

struct AuthEnvelope
{
    std::optional<AuthAPI::User> user;
    static AuthEnvelope fromJson(const QJsonValue& value) { return {readUser(requireObject(value))}; }
};

struct SessionEnvelope
{
    AuthAPI::Session session;
    static SessionEnvelope fromJson(const QJsonValue& value)
    {
        const QJsonObject object = requireObject(value);
        const QJsonValue authenticated = object.value(QStringLiteral("authenticated"));
        if (!authenticated.isUndefined() && !authenticated.isNull() && !authenticated.isBool())
            throw JsonDecodeError(QStringLiteral("\"authenticated\" is not a Boolean."));
        return {{authenticated.toBool(false), readUser(object)}};
    }
};

} // namespace

AuthAPI::User AuthAPI::User::fromJson(const QJsonObject& object)
{
    User user;
    const QJsonValue id = object.value(QStringLiteral("id"));
    if (id.isString()) {
        user.id = id.toString();
    } else if (id.isDouble()) {
        const double number = id.toDouble();
        if (std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 9.3e18)
            user.id = QString::number(qint64(number));
    }
    user.email = textOrAbsent(object.value(QStringLiteral("email")));
    user.username = textOrAbsent(object.value(QStringLiteral("username")));
    // The service may send megabytes in any of them; the window shows them on one line. An address
    // keeps its end too, since its domain is what tells it from another.
    user.id = TextBound::bounded(user.id, maximumTextLength);
    user.email = TextBound::boundedInMiddle(user.email, maximumTextLength);
    user.username = TextBound::bounded(user.username, maximumTextLength);
    return user;
}

AuthAPI::AuthAPI(QuorvelAPI& api)
    : m_api(&api)
{
}

QCoro::Task<std::optional<AuthAPI::User>> AuthAPI::registerAccount(QString email, QString password, QString username)
{
    if (username.isEmpty())
        username = CredentialPolicy::usernameDerivedFrom(email);
    const QJsonObject body {{QStringLiteral("email"), email}, {QStringLiteral("password"), password},
        {QStringLiteral("username"), username}};
    Endpoint endpoint {
        .path = QStringLiteral("register"), .method = "POST", .body = Endpoint::Body::json(body), .timeout = kTimeout};
    m_api->endSession();
    const AuthEnvelope envelope = co_await m_api->send<AuthEnvelope>(std::move(endpoint));
    co_return envelope.user;
}

QCoro::Task<std::optional<AuthAPI::User>> AuthAPI::login(QString email, QString password)
{
    const QJsonObject body {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    Endpoint endpoint {
        .path = QStringLiteral("login"), .method = "POST", .body = Endpoint::Body::json(body), .timeout = kTimeout};
    m_api->endSession();
    const AuthEnvelope envelope = co_await m_api->send<AuthEnvelope>(std::move(endpoint));
    co_return envelope.user;
}

QCoro::Task<AuthAPI::Session> AuthAPI::session()
{
    Endpoint endpoint {.path = QStringLiteral("auth/session"), .timeout = kTimeout};
    const SessionEnvelope envelope = co_await m_api->send<SessionEnvelope>(std::move(endpoint));
    co_return envelope.session;
}

QCoro::Task<void> AuthAPI::refresh()
{
    Endpoint endpoint {.path = QStringLiteral("auth/refresh"), .method = "POST", .timeout = kTimeout};
    co_await m_api->sendRaw(std::move(endpoint));
}

QCoro::Task<void> AuthAPI::logout()
{
    // The session leaves the client before anything is sent, so that a sign-in right after starts
    // from nothing; the request takes it to the service on a client of its own, where its answer,
    // however late and whatever it says, can touch no session that came after it.
    const std::unique_ptr<QuorvelAPI> parting = m_api->handOverSession();
    // The request is made outside the try block: GCC 12 destroys a temporary argument of an
    // awaited call twice when the awaited task throws inside a try block.
    QCoro::Task<QByteArray> request
        = parting->sendRaw(Endpoint {.path = QStringLiteral("logout"), .method = "POST", .timeout = kTimeout});
    try {
        co_await request;
    } catch (...) {
        // Signing out never fails: whatever the service said, the session ended here.
    }
}

} // namespace qv
