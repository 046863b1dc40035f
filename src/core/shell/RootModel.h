#pragma once

// The main window's model: which screen the sign-in state asks for, the selected tab, the start-up
// sequence, the reactions to activation, an expired session and the menu broadcasts, the history
// reload every 45 seconds while reads run, and the launcher count of reads waiting on the user.
//
// What the main window keeps of an account over a sign-out (the list of reads, the read titles, a read
// to start over) waits for that account's return: another account signing in finds none of it.
//
// The Messages library and the Mail scan belong to other areas; the model reaches them through
// Hooks, so the start-up order and the Reload command are testable without them.

#include "core/api/AccountIdentity.h"
#include "core/api/SessionStore.h"
#include "core/jobs/JobSummary.h"
#include "core/library/HistoryModel.h"
#include "core/util/Cancellation.h"
#include "core/util/Clock.h"

#include <chrono>
#include <functional>
#include <optional>

#include <QList>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

namespace qv {

class RootModel : public QObject
{
    Q_OBJECT

public:
    enum class Tab { conversations, mail, file, reads, sample, account };
    enum class Screen { progress, signIn, signedIn };

    static constexpr std::chrono::seconds historyReloadInterval {45};

    struct Hooks
    {
        // Probes Full Disk Access; loads the Messages list when granted.
        std::function<void()> refreshAccess;
        std::function<void()> loadLibrary;
        std::function<void(std::optional<QString> signedInEmail)> loadMail;
    };

    RootModel(SessionStore& session, HistoryModel& history, Hooks hooks = {}, Clock& clock = Clock::system(),
        Sleeper& sleeper = Sleeper::system(), QObject* parent = nullptr);
    ~RootModel() override;

    static const QList<Tab>& allTabs();
    // The tab's title, which is also its name in "qv.command.showTab".
    static QString title(Tab tab);
    // The symbol's name as the design calls it.
    static QString symbol(Tab tab);
    // Exactly the six titles, case-sensitive.
    static std::optional<Tab> tabFromTitle(const QString& title);
    // 1 to 6: the Ctrl shortcut and the sidebar's hint.
    static int shortcutNumber(Tab tab);

    SessionStore& session() const { return m_session; }
    HistoryModel& history() const { return m_history; }
    Screen screen() const;

    Tab tab() const { return m_tab; }
    void setTab(Tab tab);

    int runningCount() const;
    int waitingCount() const;
    // True while the 45-second reload runs.
    bool isPolling() const { return m_pollCount > 0; }

    const std::optional<JobSummary>& startOver() const { return m_startOver; }
    std::optional<QString> startOverNote() const;

    // Start-up: the usage event once per process, session restore, then, when signed in, the
    // history and the access check, in that order. Runs once.
    QCoro::Task<void> start();
    // After the sign-in form succeeded.
    void signedIn();
    void applicationActivated();
    void sessionExpired();
    void showTab(const QString& title);
    void reload();
    void showReads();
    void signOut();
    void startOverWith(const JobSummary& job);
    // A read was finished from the file tab (or any list): open it and reload the history.
    void readFinished(const QString& jobId, bool fromFileTab);
    void startFirstRead(bool hasAccess);
    void deleteRead(const QString& jobId);
    // Loads the read history in a task of its own (Command Center's reload, a resolved read).
    void reloadHistory();

Q_SIGNALS:
    void screenChanged();
    void tabChanged();
    void countsChanged();
    void startOverChanged();
    // Open, or bring forward, the report window of this job.
    void openReportWindow(const QString& jobId);
    // The signed-in account is signing out, its session has ended (signed out by any path, or by the
    // service), or another account has signed in: every window and sheet that shows the last
    // account's data closes.
    void accountEnded();

private:
    void sessionChanged();
    // Before anything of the account signed in now shows: lets go of what another account left.
    void adoptAccount();
    void loadHistoryDetached();
    void historyChanged();
    void restartPolling(int running);
    QCoro::Task<void> poll(CancellationToken token);
    void updateBadge();

    SessionStore& m_session;
    HistoryModel& m_history;
    Hooks m_hooks;
    Clock& m_clock;
    Sleeper& m_sleeper;
    Tab m_tab = Tab::conversations;
    std::optional<JobSummary> m_startOver;
    // The account the start-over read belongs to.
    std::optional<AccountIdentity> m_account;
    bool m_wasSignedIn = false;
    bool m_started = false;
    int m_pollCount = 0;
    std::optional<int> m_badge;
    CancellationSource m_poll;
};

} // namespace qv
