#pragma once

// The application's sign-in model: whether the user is signed in and as whom, and what the sign-in
// form shows while a request runs or after it failed (a busy flag, one failure sentence and the
// service's per-field messages). Lives on the GUI thread; each property notifies only when its value
// really changes. None of the operations reports an error to its caller: the outcome is in the
// properties afterwards.

#include "core/api/AuthAPI.h"
#include "core/api/ServerFailure.h"

#include <optional>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace qv {

class SessionStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY stateChanged)
    Q_PROPERTY(QString email READ emailText NOTIFY stateChanged)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY isWorkingChanged)
    Q_PROPERTY(QString failure READ failureText NOTIFY failureChanged)

public:
    struct State
    {
        enum class Kind { signedIn, unknown, signedOut };
        Kind kind = Kind::unknown;
        std::optional<AuthAPI::User> user; // only when signed in, and even then possibly absent

        static State signedIn(std::optional<AuthAPI::User> user) { return {Kind::signedIn, std::move(user)}; }
        static State unknown() { return {}; }
        static State signedOut() { return {Kind::signedOut, std::nullopt}; }
        bool isSignedIn() const { return kind == Kind::signedIn; }

        friend bool operator==(const State&, const State&) = default;
    };

    static constexpr const char* sessionEndedMessage
        = "Your session ended. Sign in again \u2014 every read is still on your account.";

    explicit SessionStore(AuthAPI auth = AuthAPI(), QObject* parent = nullptr);

    const State& state() const { return m_state; }
    bool isSignedIn() const { return m_state.isSignedIn(); }
    bool isWorking() const { return m_isWorking; }
    const std::optional<QString>& failure() const { return m_failure; }
    const QList<FieldError>& fieldErrors() const { return m_fieldErrors; }
    // The signed-in user's e-mail; absent when not signed in or unknown.
    std::optional<QString> email() const;
    QString emailText() const { return email().value_or(QString()); }
    QString failureText() const { return m_failure.value_or(QString()); }

    // The sign-in form clears the failure; anything may set it.
    void setFailure(std::optional<QString> failure);

    // Asks the service whether a session is open; any failure means signed out, without a sentence.
    QCoro::Task<void> restore();
    QCoro::Task<void> signIn(QString email, QString password);
    // An empty user name is passed on empty; the service call derives one from the e-mail.
    QCoro::Task<void> signUp(QString email, QString password, QString username);
    // Signed out here at once, before the service hears of it; the task ends when the logout
    // request has (which never fails, and whose answer changes nothing here).
    QCoro::Task<void> signOut();
    // After an expired session: a signed-in store ends the client's session and turns signed out,
    // with the session-ended sentence when `expired`. A store that is signed out or not yet restored
    // ignores it. Sends nothing.
    void markSignedOut(bool expired = false);

    // The messages stored for one form field, in server order.
    QStringList messages(const QString& field) const;

Q_SIGNALS:
    void stateChanged();
    void isWorkingChanged();
    void failureChanged();
    void fieldErrorsChanged();

private:
    QCoro::Task<void> perform(QCoro::Task<std::optional<AuthAPI::User>> operation);
    void setState(State state);
    void setWorking(bool working);
    void setFieldErrors(QList<FieldError> errors);

    AuthAPI m_auth;
    State m_state;
    bool m_isWorking = false;
    std::optional<QString> m_failure;
    QList<FieldError> m_fieldErrors;
};

} // namespace qv
