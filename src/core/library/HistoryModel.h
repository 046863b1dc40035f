#pragma once

// The user's reads as the main window keeps them: the jobs running now merged into the read history
// (at most 50), a loading flag, the sentence of the last failed load or deletion, and when the list
// last loaded. Nothing is stored on the machine; the list comes from the service after each start.
//
// A load asked for while one runs returns at once. A deletion may run beside a load; a read deleted
// while a load is in flight is dropped from that load's result, so a list the service produced
// before the deletion cannot bring it back.
//
// The list belongs to one account. It is kept over a sign-out for that account's return, but never
// shown to another: when another account signs in, everything of the last one goes at once, a load
// under way drops its requests and starts over for the new account, and a deletion the last one
// started lands nowhere.
//
// A load or deletion that outlives the model (it is on its way when the model goes) has its
// requests cancelled and ends without touching the model.

#include "core/api/AccountIdentity.h"
#include "core/jobs/JobSummary.h"
#include "core/util/Cancellation.h"
#include "core/util/Clock.h"

#include <optional>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <qcoro/qcorotask.h>

namespace qv {

class QuorvelAPI;

class HistoryModel : public QObject
{
    Q_OBJECT

public:
    static constexpr int historyLimit = 50;

    // The shared client unless another is given.
    explicit HistoryModel(QuorvelAPI* api = nullptr, Clock& clock = Clock::system(), QObject* parent = nullptr);
    ~HistoryModel() override;

    const QList<JobSummary>& jobs() const { return m_jobs; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& failure() const { return m_failure; }
    const std::optional<QDateTime>& loadedAt() const { return m_loadedAt; }

    // Never throws.
    QCoro::Task<void> load();
    // Deletes the job on the service, then drops every row of it. Never throws.
    QCoro::Task<void> deleteJob(QString jobId);

    // The history in its order, each unfinished entry replaced by the running job of the same id
    // (the first one when two share it), after the running jobs the history does not hold at all.
    static QList<JobSummary> merge(const QList<JobSummary>& history, const QList<JobSummary>& active);

    // For views and tests that start from a known list.
    void setJobs(QList<JobSummary> jobs);

    // The account signed in now. For another account than the one the list belongs to (or one that
    // names nobody), the reads, the failure and the load time are cleared; a load under way drops
    // what it asked for and starts over for this account (so it stays loading), and a deletion under
    // way still goes to the service but no longer touches the list. The first account handed over
    // takes the list as it is. Returns whether anything of another account was let go.
    bool setAccount(const AccountIdentity& account);
    // The account's session ended (a sign-out, an expiry): a load under way asks the service
    // nothing more, and none starts until an account is set again. The list stays, for the same
    // account's return.
    void endAccountRun();

Q_SIGNALS:
    void jobsChanged();
    void loadingChanged();
    void failureChanged();
    void loadedAtChanged();
    // After any of the four.
    void changed();

private:
    void assignJobs(QList<JobSummary> jobs);
    void assignLoading(bool loading);
    void assignFailure(std::optional<QString> failure);
    void assignLoadedAt(std::optional<QDateTime> loadedAt);
    QList<JobSummary> withoutDeleted(QList<JobSummary> jobs) const;

    QuorvelAPI* m_api;
    Clock& m_clock;
    QList<JobSummary> m_jobs;
    bool m_isLoading = false;
    std::optional<QString> m_failure;
    std::optional<QDateTime> m_loadedAt;
    // Ids deleted on the service while the current load runs.
    QSet<QString> m_deletedDuringLoad;
    std::optional<AccountIdentity> m_account;
    // Between the end of a session and the next account's.
    bool m_runEnded = false;
    // Restarted when another account takes the list: a load or deletion that finds its token
    // cancelled after a wait drops what it brought.
    CancellationSource m_accountRun;
    // Cancelled when the model goes: after a wait, a load or deletion reads this token (held in its
    // own frame) before anything of the model.
    CancellationSource m_lifetime;
};

} // namespace qv
