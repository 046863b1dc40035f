/*
 * Serves the conversation list to a view and narrows it by a search text. setConversations
 * rebuilds the rows, their prepared texts and the id lookup together inside one model reset, so
 * data() can use one row number for both lists. The selection is held as an id, not a row, and so
 * outlives a reset. The filter model keeps no conversations of its own: it maps row numbers to and
 * from the source model, which must outlive it.
 */
#include "core/library/ConversationListModel.h"

#include "core/library/ConversationFormat.h"
#include "core/library/ConversationSearch.h"

#include <utility>

#include <QLocale>

namespace qv {

ConversationListModel::ConversationListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void ConversationListModel::setConversations(const QList<ChatDatabase::Conversation>& conversations)
{
    if (conversations == m_conversations)
        return;
    beginResetModel();
    m_conversations = conversations;
    m_texts.clear();
    m_texts.reserve(m_conversations.size());
    m_rows.clear();
    m_rows.reserve(m_conversations.size());
    const QLocale locale;
    for (int row = 0; row < m_conversations.size(); ++row) {
        const ChatDatabase::Conversation& conversation = m_conversations.at(row);
        m_texts.append({ConversationFormat::span(conversation), locale.toString(conversation.messageCount)});
        // The first of two rows with one id wins, as a lookup from the top would find it.
        m_rows.insert(conversation.id, m_rows.value(conversation.id, row));
    }
    endResetModel();
}

int ConversationListModel::rowOf(qint64 id) const
{
    return m_rows.value(id, -1);
}

void ConversationListModel::setSelection(std::optional<qint64> id)
{
    if (id == m_selection)
        return;
    // The new id is stored before either signal goes out, so a view that reads SelectedRole in
    // response already sees the old row cleared and the new one set.
    const std::optional<qint64> previous = std::exchange(m_selection, id);
    emitRowChanged(previous);
    emitRowChanged(m_selection);
}

void ConversationListModel::emitRowChanged(std::optional<qint64> id)
{
    if (!id)
        return;
    // Walks the whole list instead of using rowOf, because data() flags every row with the
    // selected id and rowOf knows only the first.
    for (int row = 0; row < m_conversations.size(); ++row) {
        if (m_conversations.at(row).id == *id) {
            const QModelIndex changed = index(row);
            Q_EMIT dataChanged(changed, changed, {SelectedRole});
        }
    }
}

int ConversationListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(m_conversations.size());
}

QVariant ConversationListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_conversations.size())
        return {};
    const ChatDatabase::Conversation& conversation = m_conversations.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return conversation.displayName;
    case IdRole:
        return conversation.id;
    case IsGroupRole:
        return conversation.isGroup();
    case SpanRole:
        return m_texts.at(index.row()).span;
    case CountRole:
        return m_texts.at(index.row()).count;
    case SelectedRole:
        return m_selection == conversation.id;
    default:
        return {};
    }
}

ConversationFilterModel::ConversationFilterModel(ConversationListModel& source, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_source(source)
{
    setSourceModel(&m_source);
    setDynamicSortFilter(false);
}

void ConversationFilterModel::setSearch(const QString& search)
{
    if (search == m_search)
        return;
    m_search = search;
    // Must follow the assignment, since filterAcceptsRow reads m_search.
    invalidateFilter();
}

// The row counts listed rows and must be in range; otherwise the mapping gives an invalid index,
// whose row is -1.
const ChatDatabase::Conversation& ConversationFilterModel::at(int row) const
{
    return m_source.at(mapToSource(index(row, 0)).row());
}

int ConversationFilterModel::rowOf(qint64 id) const
{
    const int sourceRow = m_source.rowOf(id);
    if (sourceRow < 0)
        return -1;
    // A row the search hides maps to an invalid index, whose row() is the promised -1.
    return mapFromSource(m_source.index(sourceRow)).row();
}

bool ConversationFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    return ConversationSearch::matches(m_source.at(sourceRow), m_search);
}

} // namespace qv
