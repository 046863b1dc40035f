/*
 * Decides when a read's news reaches the desktop and what a click on it does. readReady and
 * needsParticipants word the message and meet in post, which records each delivered notification
 * in m_jobByIdentifier. That table is what notificationClicked looks a job up in and what
 * accountSignedOut empties and withdraws.
 */
#include "core/shell/ReadNotifier.h"

#include "core/util/Broadcasts.h"

#include <utility>

namespace qv {

ReadNotifier::Backend::~Backend() = default;

void ReadNotifier::Backend::withdraw(const QString&)
{
}

ReadNotifier& ReadNotifier::shared()
{
    static ReadNotifier* notifier = new ReadNotifier; // lives as long as the process
    return *notifier;
}

void ReadNotifier::setBackend(std::shared_ptr<Backend> backend)
{
    m_backend = std::move(backend);
}

void ReadNotifier::readReady(const QString& jobId, const QString& title)
{
    post(jobId, QStringLiteral("Your read is ready"),
        title + QStringLiteral(" — open it when you have a quiet minute."));
}

void ReadNotifier::needsParticipants(const QString& jobId, const QString& title)
{
    post(jobId, QStringLiteral("One question before your read runs"),
        title + QStringLiteral(": confirm who is who and the analysis carries on."));
}

void ReadNotifier::post(const QString& jobId, const QString& title, const QString& body)
{
    // A message stopped here is dropped, not kept for later.
    if (!m_signedIn || !m_backend || m_backend->isApplicationActive())
        return;
    m_backend->requestAttention();
    // Built from the job alone, so the question and the later "ready" message of job 42 share
    // "qv.read.42" and one table entry.
    const QString identifier = QLatin1String(kIdentifierPrefix) + jobId;
    if (m_backend->deliver({identifier, title, body, jobId}))
        m_jobByIdentifier.insert(identifier, jobId);
}

void ReadNotifier::notificationClicked(const QString& identifier)
{
    if (m_backend)
        m_backend->activateApplication();
    const auto found = m_jobByIdentifier.constFind(identifier);
    if (found == m_jobByIdentifier.constEnd())
        return;
    // A copy, because a slot of the first signal may change the table while the id is still needed
    // for the second.
    const QString jobId = found.value();
    Q_EMIT openRead(jobId);
    Q_EMIT Broadcasts::instance().openRead(jobId);
}

void ReadNotifier::accountSignedIn()
{
    m_signedIn = true;
}

void ReadNotifier::accountSignedOut()
{
    m_signedIn = false;
    // The table is emptied before anything is withdrawn, and even without a backend, so an old
    // identifier no longer opens a read.
    const QHash<QString, QString> posted = std::exchange(m_jobByIdentifier, {});
    if (!m_backend)
        return;
    for (auto it = posted.keyBegin(); it != posted.keyEnd(); ++it)
        m_backend->withdraw(*it);
}

void ReadNotifier::setDockBadge(int count)
{
    if (const auto& backend = shared().m_backend)
        backend->setBadgeCount(count > 0 ? count : 0);
}

} // namespace qv
