#pragma once

// The rows of the Email tab's list: the correspondents the search lets through, with the texts each
// row prints made once when the list changes, so painting a row only draws.

#include "core/sources/MailStore.h"

#include <optional>

#include <QAbstractListModel>

namespace qv {

class MailListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1, // the lower-cased address
        SpanRole, // the month range of the correspondent's mail
        CountRole, // the message count with the locale's grouping
    };

    explicit MailListModel(QObject* parent = nullptr);

    void setCorrespondents(const QList<MailStore::Correspondent>& correspondents);
    const MailStore::Correspondent& at(int row) const { return m_rows.at(row).correspondent; }
    // The row of the correspondent with this id, or nothing.
    std::optional<int> rowOf(const QString& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Row
    {
        MailStore::Correspondent correspondent;
        QString span;
        QString count;
    };
    QList<Row> m_rows;
    QHash<QString, int> m_rowOfId;
};

} // namespace qv
