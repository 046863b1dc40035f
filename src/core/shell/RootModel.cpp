/*
 * Connects the session, the read history and the application-wide broadcasts to what the main
 * window shows. A change of session runs through sessionChanged(), which settles the account's
 * data, announces the screen, and then either refreshes counts and polling or stops them. A change
 * of the history runs through historyChanged(), which updates the badge and starts, restarts or
 * ends the timed reload. Commands such as reload() start a history load in a detached task and
 * return at once; what the load brings shows up later through the history's changed signal.
 */
#include "core/shell/RootModel.h"

#include "core/library/HistoryRules.h"
#include "core/library/ReadTitles.h"
#include "core/shell/AppAnalytics.h"
#include "core/shell/ReadNotifier.h"
#include "core/util/Broadcasts.h"
#include "core/util/Detached.h"

namespace qv {

RootModel::RootModel(
    SessionStore& session, HistoryModel& history, Hooks hooks, Clock& clock, Sleeper& sleeper, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_history(history)
    , m_hooks(std::move(hooks))
    , m_clock(clock)
    , m_sleeper(sleeper)
{
    // First of the session's listeners, so that the account's data is settled before any view shows it.
    connect(&m_session, &SessionStore::stateChanged, this, &RootModel::sessionChanged);
    connect(&m_history, &HistoryModel::changed, this, &RootModel::historyChanged);
    Broadcasts& broadcasts = Broadcasts::instance();
    connect(&broadcasts, &Broadcasts::sessionExpired, this, &RootModel::sessionExpired);
    connect(&broadcasts, &Broadcasts::commandReload, this, &RootModel::reload);
    connect(&broadcasts, &Broadcasts::commandShowTab, this, &RootModel::showTab);
    connect(&broadcasts, &Broadcasts::openRead, this, [this](const QString& jobId) {
        if (!jobId.isEmpty())
            Q_EMIT openReportWindow(jobId);
    });
}

RootModel::~RootModel()
{
    // The poll loop runs detached and uses members of this object, so it is told to stop before
    // they are destroyed.
    m_poll.cancel();
}

void RootModel::sessionChanged()
{
    const bool signedIn = m_session.isSignedIn();
    if (signedIn) {
        adoptAccount();
        ReadNotifier::shared().accountSignedIn();
    } else {
        // Before anything else hears of it, so that a click on one of the account's notifications
        // opens nothing from now on.
        ReadNotifier::shared().accountSignedOut();
        // A load of the account's list asks nothing more: its next request would go out with no
        // session, or with the next account's.
        m_history.endAccountRun();
    }
    Q_EMIT screenChanged();
    // Called by hand because a history change that arrives without a session stops after
    // countsChanged. This sets the badge and the poll from whatever the list holds for the account
    // now.
    if (signedIn) {
        historyChanged();
    } else {
        // Leaving the signed-in screen ends the poll; sign-out and expiry clear the badge.
        m_poll.cancel();
        m_pollCount = 0;
        // Forgetting the last badge value makes the next sign-in set it again, even to the same
        // number. signOut() and sessionExpired() write 0 to the dock directly, so a remembered 2
        // would make updateBadge() skip a new 2.
        m_badge.reset();
    }
    // Just the step from signed in to signed out counts. Start-up moving from unknown to signed
    // out has no account to end and emits nothing.
    const bool ended = m_wasSignedIn && !signedIn;
    m_wasSignedIn = signedIn;
    if (ended)
        Q_EMIT accountEnded();
}

void RootModel::adoptAccount()
{
    const AccountIdentity account = AccountIdentity::of(m_session.state().user);
    m_history.setAccount(account);
    ReadTitles::shared().setAccount(account);
    // m_account outlives a sign-out, so the same account coming back is no change and keeps its
    // start-over read. The first sign-in of the process has nothing to compare with and also
    // returns early.
    const bool another = m_account && !m_account->isSameAs(account);
    m_account = account;
    if (!another)
        return;
    // sessionChanged() calls accountSignedIn() once this method returns, so the notifier drops the
    // last account first and ends up signed in.
    ReadNotifier::shared().accountSignedOut();
    if (m_startOver) {
        m_startOver.reset();
        Q_EMIT startOverChanged();
    }
    // A read's window opened in between (from a notification) still shows the last account's read.
    Q_EMIT accountEnded();
}

const QList<RootModel::Tab>& RootModel::allTabs()
{
    // The order matters beyond display: shortcutNumber() derives from it, giving conversations 1
    // and account 6.
    static const QList<Tab> tabs {Tab::conversations, Tab::mail, Tab::file, Tab::reads, Tab::sample, Tab::account};
    return tabs;
}

QString RootModel::title(Tab tab)
{
    switch (tab) {
    case Tab::conversations:
        return QStringLiteral("Messages");
    case Tab::mail:
        return QStringLiteral("Email");
    case Tab::file:
        return QStringLiteral("Upload a file");
    case Tab::reads:
        return QStringLiteral("Command Center");
    case Tab::sample:
        return QStringLiteral("Sample report");
    case Tab::account:
        return QStringLiteral("Account");
    }
    return {};
}

QString RootModel::symbol(Tab tab)
{
    switch (tab) {
    case Tab::conversations:
        return QStringLiteral("bubble.left.and.bubble.right");
    case Tab::mail:
        return QStringLiteral("envelope");
    case Tab::file:
        return QStringLiteral("arrow.down.doc");
    case Tab::reads:
        return QStringLiteral("doc.text");
    case Tab::sample:
        return QStringLiteral("sparkles.rectangle.stack");
    case Tab::account:
        return QStringLiteral("person.crop.circle");
    }
    return {};
}

std::optional<RootModel::Tab> RootModel::tabFromTitle(const QString& text)
{
    // Titles double as the names accepted from the show-tab broadcast, so rewording one in title()
    // also changes the command that selects that tab.
    for (Tab tab : allTabs()) {
        if (title(tab) == text)
            return tab;
    }
    return std::nullopt;
}

int RootModel::shortcutNumber(Tab tab)
{
    return int(allTabs().indexOf(tab)) + 1;
}

RootModel::Screen RootModel::screen() const
{
    switch (m_session.state().kind) {
    case SessionStore::State::Kind::unknown:
        return Screen::progress;
    case SessionStore::State::Kind::signedOut:
        return Screen::signIn;
    case SessionStore::State::Kind::signedIn:
        return Screen::signedIn;
    }
    return Screen::progress;
}

void RootModel::setTab(Tab tab)
{
    if (m_tab == tab)
        return;
    m_tab = tab;
    Q_EMIT tabChanged();
}

int RootModel::runningCount() const
{
    // The current time goes in with the list, so the count can differ between two calls although
    // the list has not changed.
    return HistoryRules::runningCount(m_history.jobs(), m_clock.now());
}

int RootModel::waitingCount() const
{
    return HistoryRules::attentionCount(m_history.jobs(), m_clock.now());
}

std::optional<QString> RootModel::startOverNote() const
{
    if (!m_startOver)
        return std::nullopt;
    const QString name = ReadTitles::shared().nameOf(*m_startOver).value_or(QStringLiteral("that conversation"));
    return name
        + QStringLiteral(" stopped before the server had all of it. Choose the same file again to run it \u2014 "
                         "nothing was analysed.");
}

QCoro::Task<void> RootModel::start()
{
    if (m_started)
        co_return;
    // Set before the first suspension, so a second call made while the restore is still waiting
    // returns at once.
    m_started = true;
    AppAnalytics::trackOpenedOnce();
    QCoro::Task<void> restore = m_session.restore();
    co_await restore;
    if (!m_session.isSignedIn())
        co_return;
    // Awaited, unlike in signedIn(), so the access check begins after the history load has
    // finished.
    QCoro::Task<void> load = m_history.load();
    co_await load;
    if (m_hooks.refreshAccess)
        m_hooks.refreshAccess();
}

void RootModel::signedIn()
{
    loadHistoryDetached();
    if (m_hooks.refreshAccess)
        m_hooks.refreshAccess();
}

void RootModel::applicationActivated()
{
    // Checked with or without a session, because the permission can change while the application
    // is in the background. The history load below needs a session.
    if (m_hooks.refreshAccess)
        m_hooks.refreshAccess();
    if (m_session.isSignedIn())
        loadHistoryDetached();
}

void RootModel::sessionExpired()
{
    m_session.markSignedOut(true);
    ReadNotifier::setDockBadge(0);
}

void RootModel::showTab(const QString& text)
{
    if (const std::optional<Tab> tab = tabFromTitle(text))
        setTab(*tab);
}

void RootModel::reload()
{
    if (!m_session.isSignedIn())
        return;
    loadHistoryDetached();
    if (m_tab == Tab::conversations && m_hooks.loadLibrary)
        m_hooks.loadLibrary();
    else if (m_tab == Tab::mail && m_hooks.loadMail)
        m_hooks.loadMail(m_session.email());
}

void RootModel::showReads()
{
    setTab(Tab::reads);
    loadHistoryDetached();
}

void RootModel::signOut()
{
    // The session turns signed out at once, before the service has answered, and with it the
    // account's windows close and the sign-in form shows.
    detached(m_session.signOut());
    ReadNotifier::setDockBadge(0);
}

void RootModel::startOverWith(const JobSummary& job)
{
    m_startOver = job;
    Q_EMIT startOverChanged();
    setTab(Tab::file);
}

void RootModel::readFinished(const QString& jobId, bool fromFileTab)
{
    // A read finished elsewhere leaves the start-over request in place, since the user has not yet
    // chosen that file again.
    if (fromFileTab && m_startOver) {
        m_startOver.reset();
        Q_EMIT startOverChanged();
    }
    Q_EMIT openReportWindow(jobId);
    loadHistoryDetached();
}

void RootModel::startFirstRead(bool hasAccess)
{
    setTab(hasAccess ? Tab::conversations : Tab::file);
}

void RootModel::deleteRead(const QString& jobId)
{
    detached(m_history.deleteJob(jobId));
}

void RootModel::reloadHistory()
{
    loadHistoryDetached();
}

void RootModel::loadHistoryDetached()
{
    detached(m_history.load());
}

void RootModel::historyChanged()
{
    Q_EMIT countsChanged();
    if (!m_session.isSignedIn())
        return;
    updateBadge();
    // An unchanged count leaves the running loop alone, so its 45-second wait is not reset. If the
    // loop's own load takes the count from 2 to 1, that loop is cancelled here and a new one takes
    // over.
    const int running = runningCount();
    if (running != m_pollCount)
        restartPolling(running);
}

void RootModel::updateBadge()
{
    const int waiting = waitingCount();
    if (m_badge == waiting)
        return;
    m_badge = waiting;
    ReadNotifier::setDockBadge(waiting);
}

void RootModel::restartPolling(int running)
{
    m_pollCount = running;
    // Restarting ends the previous loop in each case. With a count of 0 no new loop starts, which
    // is how polling stops.
    const CancellationToken token = m_poll.restart();
    if (running > 0)
        detached(poll(token));
}

QCoro::Task<void> RootModel::poll(CancellationToken token)
{
    while (!token.isCancelled()) {
        QCoro::Task<void> wait = m_sleeper.sleep(historyReloadInterval, token);
        co_await wait; // throws Cancelled when the key changes or the screen goes away
        if (token.isCancelled())
            co_return;
        // The next wait begins after this load has ended, so one loop does not overlap its own
        // loads when the server is slow.
        QCoro::Task<void> load = m_history.load();
        co_await load;
    }
}

} // namespace qv
