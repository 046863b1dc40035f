#pragma once

// The user's list of reads as the main window holds it: the running jobs merged into the recent
// ones, a loading flag, the failure sentence of the last load or delete and the time of the last
// good load. Overlapping loads are absorbed: a load asked for while one runs is ignored.

#include "core/jobs/JobSummary.h"
#include "core/util/Clock.h"

#include <optional>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <qcoro/qcorotask.h>

namespace qv {

class QuorvelAPI;

class ReadHistory : public QObject
{
    Q_OBJECT

public:
    explicit ReadHistory(QuorvelAPI* api = nullptr, Clock& clock = Clock::system(), QObject* parent = nullptr);

    const QList<JobSummary>& jobs() const { return m_jobs; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& failure() const { return m_failure; }
    const std::optional<QDateTime>& loadedAt() const { return m_loadedAt; }

    QCoro::Task<void> load();
    QCoro::Task<void> remove(QString jobId);

    // Active entries replace the non-final entries of the same job; active jobs missing from the
    // recent list go first.
    static QList<JobSummary> merge(const QList<JobSummary>& active, const QList<JobSummary>& recent);

    // For views and tests that start from a known list.
    void setJobs(QList<JobSummary> jobs);

Q_SIGNALS:
    void changed();

private:
    QuorvelAPI* m_api;
    Clock& m_clock;
    QList<JobSummary> m_jobs;
    bool m_isLoading = false;
    std::optional<QString> m_failure;
    std::optional<QDateTime> m_loadedAt;
};

} // namespace qv
