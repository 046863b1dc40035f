/*
 * Carries an update offer from the backend to the user. The backend's callback is queued to this
 * object's thread, updateReady stores the offer in m_pending, and presentPendingPrompt asks the
 * prompter and then either runs the install action or remembers the version as dismissed. An offer
 * that is held back stays in m_pending, and the end of local work schedules another attempt.
 */
#include "core/shell/AutoUpdate.h"

#include "core/shell/AppAnalytics.h"
#include "core/util/BundleInfo.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace qv {

AutoUpdate::Backend::~Backend() = default;

AutoUpdate::AutoUpdate(QObject* parent)
    : QObject(parent)
{
}

AutoUpdate::~AutoUpdate() = default;

AutoUpdate& AutoUpdate::shared()
{
    // Created on first use and never deleted, so its destructor does not run among those of other
    // statics at exit.
    static AutoUpdate* instance = new AutoUpdate();
    return *instance;
}

void AutoUpdate::setBackend(std::unique_ptr<Backend> backend)
{
    m_backend = std::move(backend);
    if (!m_backend)
        return;
    QPointer<AutoUpdate> self(this);
    m_backend->start([self](const QString& version, std::function<void()> install) {
        // The backend may answer from a thread or callback of its own: take it to the GUI thread.
        if (!self)
            return;
        // The version and the action travel by value, since the queued call runs after the
        // backend's callback has returned. The pointer is tested again inside because the object
        // may go in between.
        QMetaObject::invokeMethod(
            self.data(),
            [self, version, install = std::move(install)]() mutable {
                if (self)
                    self->updateReady(version, std::move(install));
            },
            Qt::QueuedConnection);
    });
    // Comes after start, so the callback is in place before a check can find anything.
    if (m_backend->automaticChecks())
        m_backend->checkInBackground();
}

void AutoUpdate::setPrompter(Prompter prompter)
{
    m_prompter = std::move(prompter);
}

void AutoUpdate::setLocalWorkInFlight(bool inFlight)
{
    const bool changed = m_localWorkInFlight != inFlight;
    m_localWorkInFlight = inFlight;
    if (changed)
        Q_EMIT localWorkInFlightChanged();
    if (!inFlight)
        schedulePrompt();
}

QString AutoUpdate::installedVersion()
{
    const QString version = BundleInfo::version();
    return version.isEmpty() ? QStringLiteral("\u2014") : version;
}

int AutoUpdate::installedBuild()
{
    return buildNumberFrom(BundleInfo::buildNumber());
}

int AutoUpdate::buildNumberFrom(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // "42" gives 42; "1.4" and a number too large for an int give 0.
    return ok ? value : 0;
}

bool AutoUpdate::isAutomatic() const
{
    return m_backend && m_backend->automaticChecks();
}

void AutoUpdate::setAutomatic(bool on)
{
    if (!m_backend)
        return;
    m_backend->setAutomaticChecks(on);
    m_backend->setAutomaticDownloads(on);
    Q_EMIT settingsChanged();
}

std::optional<QDateTime> AutoUpdate::lastChecked() const
{
    return m_backend ? m_backend->lastChecked() : std::nullopt;
}

void AutoUpdate::checkNow()
{
    if (m_backend)
        m_backend->checkByUser();
    AppAnalytics::track(AppAnalytics::Milestone::updateOffered);
}

QUrl AutoUpdate::releaseNotesUrl()
{
    QUrl url = BundleInfo::siteBaseUrl();
    url.setPath(QStringLiteral("/linux.html"));
    return url;
}

void AutoUpdate::updateReady(const QString& version, std::function<void()> install)
{
    // A later offer replaces one that is still waiting.
    m_pending = Pending {version, std::move(install)};
    Q_EMIT pendingChanged();
    Q_EMIT settingsChanged(); // the last check date moved
    presentPendingPrompt();
}

void AutoUpdate::schedulePrompt()
{
    // A zero timer fires on a later pass of the event loop, after the setter and its signal
    // handlers have finished. With this object as context, the call is dropped if the object is
    // destroyed first.
    QTimer::singleShot(0, this, &AutoUpdate::presentPendingPrompt);
}

void AutoUpdate::presentPendingPrompt()
{
    // A modal prompter runs an event loop of its own, in which another offer or a scheduled
    // attempt can arrive; m_promptShowing keeps that from opening a second dialog.
    if (!m_pending || m_promptShowing || m_localWorkInFlight)
        return;
    // Only the last declined version is remembered, and only in memory: after a no to 1.4, another
    // offer of 1.4 is passed over while 1.5 is asked about.
    if (m_dismissedVersion && *m_dismissedVersion == m_pending->version)
        return;
    if (!m_prompter)
        return; // nobody can answer yet; the offer stays pending
    // A copy, because m_pending can be replaced while the prompter runs and is reset before the
    // install action is called.
    const Pending offer = *m_pending;
    m_promptShowing = true;
    AppAnalytics::track(AppAnalytics::Milestone::updateOffered);
    const bool accepted = m_prompter(offer.version);
    m_promptShowing = false;
    if (accepted) {
        m_pending.reset();
        Q_EMIT pendingChanged();
        if (offer.install)
            offer.install();
    } else {
        m_dismissedVersion = offer.version;
    }
}

} // namespace qv
