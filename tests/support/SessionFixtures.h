#pragma once

// Accounts on the stand-in service, in a few lines, for tests of what one account's session leaves
// to the next: signing in sets the cookie "sid" to the address's own part, and the CSRF token names
// the cookie it was fetched with, so every request shows whose session it carried.

#include "StandInService.h"

#include <atomic>
#include <memory>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>

namespace qv::test {

// A reply the service holds back until the test lets it go; let go at the latest when this goes,
// so that the service's thread never waits on a test that has already failed.
class HeldReply
{
public:
    explicit HeldReply(StandInReply reply)
        : m_reply(std::move(reply))
    {
    }
    ~HeldReply() { release(); }

    bool arrived() const { return m_state->arrived; }
    void release() { m_state->gate.release(1000); }
    StandInService::Handler handler() const
    {
        return [state = m_state, reply = m_reply](const StandInRequest&) {
            state->arrived = true;
            state->gate.acquire();
            return reply;
        };
    }

private:
    struct State
    {
        QSemaphore gate;
        std::atomic<bool> arrived = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    StandInReply m_reply;
};

// A CSRF token that names the cookie it was fetched with: "for sid=ann", or "for" without one.
inline StandInReply tokenNamingItsCookie(const StandInRequest& request)
{
    return StandInReply::json(200, R"({"csrfToken":"for )" + request.header("Cookie") + R"("})");
}

// "POST /login" signs in as the address given, "GET /csrf-token" hands out "for <Cookie header>",
// "POST /x" and "GET /whoami" answer 200 to anyone.
inline void serveAccounts(StandInService& service)
{
    service.on("POST", "/login", [](const StandInRequest& request) {
        const QString email = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("email")).toString();
        StandInReply reply = StandInReply::json(200,
            QJsonDocument(QJsonObject {{QStringLiteral("user"), QJsonObject {{QStringLiteral("email"), email}}}})
                .toJson(QJsonDocument::Compact));
        reply.headers
            = {{"Set-Cookie", "sid=" + email.section(QLatin1Char('@'), 0, 0).toUtf8() + "; Path=/; Max-Age=3600"}};
        return reply;
    });
    service.on("GET", "/csrf-token", tokenNamingItsCookie);
    service.on("POST", "/x", StandInReply::json(200, "{}"));
    service.on("GET", "/whoami", StandInReply::json(200, "{}"));
}

} // namespace qv::test
