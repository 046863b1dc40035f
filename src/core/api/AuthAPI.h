#pragma once

// The sign-in endpoints: create an account, sign in, ask whether a session is open, renew it and
// sign out. The session itself rides on the client's cookies; nothing here receives or keeps a
// token. Arguments are sent as given: the form checks them first (CredentialPolicy).

#include "core/api/QuorvelAPI.h"

#include <optional>

#include <QJsonValue>
#include <QString>
#include <qcoro/qcorotask.h>

namespace qv {

class AuthAPI
{
public:
    // The account as the service describes it.
    struct User
    {
        std::optional<QString> id;
        std::optional<QString> email;
        std::optional<QString> username;

        // The longest id, e-mail or name kept: the longest e-mail address there can be (64 before
        // the "@", 255 after it), which the sidebar and the account page lay out in one line.
        static constexpr qsizetype maximumTextLength = 320;

        // Each field on its own: text, or for "id" also a whole number as its decimal text;
        // anything else reads as absent. Each text is bounded (`maximumTextLength`): the id and the
        // name keep their start, the e-mail its start and its end with "…" between. Never fails.
        static User fromJson(const QJsonObject& object);

        friend bool operator==(const User&, const User&) = default;
    };

    struct Session
    {
        bool authenticated = false;
        std::optional<User> user;
    };

    explicit AuthAPI(QuorvelAPI& api = QuorvelAPI::shared());

    // Throws QuorvelAPIError. An empty user name is replaced by one made from the e-mail address.
    // Both start a new session: whatever the client held before goes first (QuorvelAPI::endSession),
    // so the request carries no cookie of an earlier account and a fresh CSRF token, and nothing
    // sent before it speaks for the account signed in now.
    QCoro::Task<std::optional<User>> registerAccount(QString email, QString password, QString username);
    QCoro::Task<std::optional<User>> login(QString email, QString password);
    QCoro::Task<Session> session();
    QCoro::Task<void> refresh();
    // Never fails. The service's cookies and the cached CSRF token leave the client at once, before
    // the request goes (it carries them on a client of its own), so nothing of the session is left
    // on this computer and nothing the service answers reaches a session that came after it.
    QCoro::Task<void> logout();

    QuorvelAPI& api() const { return *m_api; }

private:
    QuorvelAPI* m_api;
};

} // namespace qv
