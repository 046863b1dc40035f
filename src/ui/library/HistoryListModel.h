#pragma once

// The rows of Command Center's list: the reads in display order, each with its situation fixed at
// one moment (`now`) so that every row of one drawing agrees. An unchanged list only repaints (the
// ages move on); any other change lays the rows out again.

#include "core/jobs/JobSummary.h"
#include "core/library/HistoryRules.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>

namespace qv {

class HistoryListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit HistoryListModel(QObject* parent = nullptr);

    // `jobs` in the read history's order; the model orders them.
    void setJobs(const QList<JobSummary>& jobs, const QDateTime& now);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const JobSummary& job(int row) const { return m_rows.at(row); }
    HistoryRules::Situation situation(int row) const { return m_situations.at(row); }
    const QDateTime& now() const { return m_now; }
    const QList<JobSummary>& rows() const { return m_rows; }

private:
    QList<JobSummary> m_rows;
    QList<HistoryRules::Situation> m_situations;
    QDateTime m_now;
};

} // namespace qv
