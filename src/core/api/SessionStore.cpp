#include "core/api/SessionStore.h"

#include <QPointer>

namespace qv {

SessionStore::SessionStore(AuthAPI auth, QObject* parent)
    : QObject(parent)
    , m_auth(auth)
{
}

std::optional<QString> SessionStore::email() const
{
    if (!m_state.isSignedIn() || !m_state.user)
        return std::nullopt;
    return m_state.user->email;
}

void SessionStore::setState(State state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void SessionStore::setWorking(bool working)
{
    if (working == m_isWorking)
        return;
    m_isWorking = working;
    Q_EMIT isWorkingChanged();
}

void SessionStore::setFailure(std::optional<QString> failure)
{
    if (failure == m_failure)
        return;
    m_failure = std::move(failure);
    Q_EMIT failureChanged();
}

void SessionStore::setFieldErrors(QList<FieldError> errors)
{
    if (errors == m_fieldErrors)
        return;
    m_fieldErrors = std::move(errors);
    Q_EMIT fieldErrorsChanged();
}

QCoro::Task<void> SessionStore::restore()
{
    const QPointer<SessionStore> self(this);
    QCoro::Task<AuthAPI::Session> request = m_auth.session();
    State next = State::signedOut();
    try {
        const AuthAPI::Session session = co_await request;
        if (session.authenticated)
            next = State::signedIn(session.user);
    } catch (...) {
        // An unreachable service at start shows the sign-in form without a message.
    }
    if (self)
        setState(std::move(next));
}

QCoro::Task<void> SessionStore::signIn(QString email, QString password)
{
    co_await perform(m_auth.login(std::move(email), std::move(password)));
}

QCoro::Task<void> SessionStore::signUp(QString email, QString password, QString username)
{
    co_await perform(m_auth.registerAccount(std::move(email), std::move(password), std::move(username)));
}

QCoro::Task<void> SessionStore::perform(QCoro::Task<std::optional<AuthAPI::User>> operation)
{
    const QPointer<SessionStore> self(this);
    setWorking(true);
    setFailure(std::nullopt);
    setFieldErrors({});
    std::optional<QString> failure;
    QList<FieldError> fieldErrors;
    bool succeeded = false;
    std::optional<AuthAPI::User> user;
    try {
        user = co_await operation;
        succeeded = true;
    } catch (const QuorvelAPIError& error) {
        if (error.kind() == QuorvelAPIError::Kind::badRequest)
            fieldErrors = error.details();
        failure = error.errorDescription();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (succeeded) {
        if (user)
            setState(State::signedIn(std::move(user)));
        else
            co_await restore(); // the service signed us in without saying who: ask
    } else {
        if (!fieldErrors.isEmpty())
            setFieldErrors(std::move(fieldErrors));
        setFailure(std::move(failure));
    }
    if (self)
        setWorking(false);
}

QCoro::Task<void> SessionStore::signOut()
{
    // Signed out here at once: a slow service must not leave the account usable until it answers.
    // The request carries the old session away (AuthAPI::logout), so a sign-in may follow at once.
    QCoro::Task<void> request = m_auth.logout();
    setState(State::signedOut());
    setFailure(std::nullopt);
    setFieldErrors({});
    co_await request;
}

void SessionStore::markSignedOut(bool expired)
{
    if (!m_state.isSignedIn())
        return;
    // Ended as every session ends, before anyone hears of it (the client has already ended it when
    // its own 401 told).
    m_auth.api().endSession();
    setState(State::signedOut());
    if (expired)
        setFailure(QString::fromUtf8(sessionEndedMessage));
}

QStringList SessionStore::messages(const QString& field) const
{
    QStringList messages;
    for (const FieldError& error : m_fieldErrors)
        if (error.field == field)
            messages.append(error.message);
    return messages;
}

} // namespace qv
