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
// shown to another: when another account signs in, everything of the last one goes at once, and a
// load or deletion it started lands nowhere.

#include "core/api/AccountIdentity.h"
#include "core/jobs/JobSummary.h"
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
    // names nobody), the reads, the failure and the load time are cleared and a load or deletion
    // under way is abandoned, so that the next load starts at once. The first account handed over
    // takes the list as it is. Returns whether anything of another account was let go.
    bool setAccount(const AccountIdentity& account);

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
    // Counts the accounts the list has belonged to: a load or deletion that finds it changed after a
    // wait drops what it brought.
    quint64 m_generation = 0;
};

} // namespace qv
