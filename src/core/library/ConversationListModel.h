#pragma once

// The conversations of the Messages library as an item model for the list view, with the texts a
// row shows worked out once when the list changes (painting only reads them), and the selected
// conversation's row flagged so the delegate can draw it. ConversationFilterModel on top of it
// applies the search as the user types.

#include "core/sources/ChatDatabase.h"

#include <optional>

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSortFilterProxyModel>
#include <QString>

namespace qv {

class ConversationListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        IsGroupRole,
        SpanRole, // ConversationFormat::span
        CountRole, // the message count with grouping separators
        SelectedRole,
    };

    explicit ConversationListModel(QObject* parent = nullptr);

    // Replaces the list; an equal list changes nothing.
    void setConversations(const QList<ChatDatabase::Conversation>& conversations);
    const QList<ChatDatabase::Conversation>& conversations() const { return m_conversations; }
    const ChatDatabase::Conversation& at(int row) const { return m_conversations.at(row); }
    // The row of the conversation with this id, or -1.
    int rowOf(qint64 id) const;

    std::optional<qint64> selection() const { return m_selection; }
    void setSelection(std::optional<qint64> id);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct RowTexts
    {
        QString span;
        QString count;
    };

    void emitRowChanged(std::optional<qint64> id);

    QList<ChatDatabase::Conversation> m_conversations;
    QList<RowTexts> m_texts;
    QHash<qint64, int> m_rows;
    std::optional<qint64> m_selection;
};

class ConversationFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ConversationFilterModel(ConversationListModel& source, QObject* parent = nullptr);

    const QString& search() const { return m_search; }
    // Filters again at once; an equal text changes nothing.
    void setSearch(const QString& search);

    ConversationListModel& conversations() const { return m_source; }
    const ChatDatabase::Conversation& at(int row) const;
    // The listed row of the conversation with this id, or -1 when it is not listed.
    int rowOf(qint64 id) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    ConversationListModel& m_source;
    QString m_search;
};

} // namespace qv
