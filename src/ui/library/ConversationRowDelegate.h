#pragma once

// Paints one row of the conversation list from the item model's roles: the person or group symbol,
// the name over its month span, and the message count at the trailing edge, on the accent fill
// when the row is the selected conversation. Every row has the same height, so the view lays out
// thousands of rows without asking for each one's size.

#include <QFont>
#include <QStyledItemDelegate>

namespace qv {

class ConversationRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ConversationRowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A name too long for its row shows whole as the row's tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    int rowHeight() const { return m_rowHeight; }

private:
    // The width the name and the span have in a row.
    double textWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    QFont m_name;
    QFont m_nameSelected;
    QFont m_span;
    QFont m_count;
    int m_rowHeight = 0;
};

} // namespace qv
