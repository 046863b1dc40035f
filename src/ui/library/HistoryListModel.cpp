/*
 * Holds the reads and their situations as two parallel lists, replaced together by setJobs(), so a
 * row number is valid in both. Views get names and job ids through data(); the full job and its
 * situation come from the typed accessors.
 */
#include "ui/library/HistoryListModel.h"

#include "core/library/ReadTitles.h"

namespace qv {

HistoryListModel::HistoryListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void HistoryListModel::setJobs(const QList<JobSummary>& jobs, const QDateTime& now)
{
    QList<JobSummary> rows = HistoryRules::ordered(jobs, now);
    QList<HistoryRules::Situation> situations;
    situations.reserve(rows.size());
    // Situations are derived from the ordered rows, not from `jobs`, so that both lists share one
    // index.
    for (const JobSummary& job : rows)
        situations.append(HistoryRules::situation(job, now));
    if (rows == m_rows && situations == m_situations) {
        // Same rows: only the ages move with `now`, which never changes a row's height.
        m_now = now;
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
        return;
    }
    // A reset makes attached views drop their current index and selection, which is why unchanged
    // rows take the branch above.
    beginResetModel();
    m_rows = std::move(rows);
    m_situations = std::move(situations);
    m_now = now;
    endResetModel();
}

int HistoryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const JobSummary& job = m_rows.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return ReadTitles::shared().nameOf(job).value_or(QStringLiteral("Untitled read"));
    if (role == Qt::UserRole)
        return job.jobId;
    return {};
}

} // namespace qv
