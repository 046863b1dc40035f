/*
 * Turns a list of correspondents into ready-to-draw rows plus an index from address to row. Both
 * are rebuilt together in setCorrespondents, so an answer from rowOf or a reference from at()
 * holds only until the next call.
 */
#include "ui/library/MailListModel.h"

#include "core/library/ConversationFormat.h"

#include <QLocale>

namespace qv {

MailListModel::MailListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void MailListModel::setCorrespondents(const QList<MailStore::Correspondent>& correspondents)
{
    // A full reset drops the selection and the persistent indexes held on this model; a caller
    // that wants its highlight kept must set it again by id.
    beginResetModel();
    m_rows.clear();
    m_rowOfId.clear();
    m_rows.reserve(correspondents.size());
    const QLocale locale;
    for (const MailStore::Correspondent& c : correspondents) {
        // Taken before the append, so the size is the number the new row will get.
        m_rowOfId.insert(c.id, int(m_rows.size()));
        m_rows.append({c, ConversationFormat::span(c.firstMessage, c.lastMessage), locale.toString(c.messageCount)});
    }
    endResetModel();
}

std::optional<int> MailListModel::rowOf(const QString& id) const
{
    const auto found = m_rowOfId.constFind(id);
    if (found == m_rowOfId.constEnd())
        return std::nullopt;
    return *found;
}

int MailListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row, and rows have no children, which keeps the list flat.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MailListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.correspondent.displayName;
    case Qt::ToolTipRole:
        // Always rich text with the address escaped, so markup in a file's header shows as typed.
        return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(row.correspondent.id.toHtmlEscaped());
    case IdRole:
        return row.correspondent.id;
    case SpanRole:
        return row.span;
    case CountRole:
        return row.count;
    default:
        return {};
    }
}

} // namespace qv
