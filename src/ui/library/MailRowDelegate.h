#pragma once

// Paints one correspondent's row of the Email tab: the envelope, the address and its month range,
// the message count and the "Analyze" button, with a hairline along the bottom. The button is
// painted too (a list of thousands of rows holds no widget per row); the delegate tells where it is
// and the view reports clicks on it.

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

namespace qv {

class MailRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr double sideInset = 28;
    static constexpr double verticalInset = 10;
    static constexpr double buttonWidth = 96;
    static constexpr double buttonHeight = 30;

    explicit MailRowDelegate(QObject* parent = nullptr);

    // The rectangle of the "Analyze" button within a row's rectangle.
    static QRectF buttonRect(const QRect& row);
    static int rowHeight();

    // The row under the pointer and the row whose button is held down, for their looks.
    void setHovered(const QPersistentModelIndex& index) { m_hovered = index; }
    void setPressed(const QPersistentModelIndex& index) { m_pressed = index; }
    const QPersistentModelIndex& pressed() const { return m_pressed; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QPersistentModelIndex m_hovered;
    QPersistentModelIndex m_pressed;
};

} // namespace qv
