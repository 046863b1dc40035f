/*
 * Paints a conversation row by hand from a fixed set of insets, gaps and fonts. The constructor
 * measures the fonts once and turns them into a single row height, which sizeHint() reports
 * without looking at the index. paint() puts the symbol at the left and the count at the right,
 * and textWidth() yields what remains for the name and span between them. helpEvent() asks the
 * same textWidth(), so the tooltip decision follows the width used for painting.
 */
#include "ui/library/ConversationRowDelegate.h"

#include "core/library/ConversationListModel.h"
#include "ui/design/Tooltip.h"
#include "ui/design/Vitrel.h"
#include "ui/library/LibraryGlyphs.h"

#include <cmath>

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace qv {

namespace {

constexpr double insetX = 14;
constexpr double insetY = 9;
constexpr double symbolWidth = 16;
constexpr double gap = 11;
constexpr double lineGap = 2;
constexpr double minimumSpacer = 6;

} // namespace

ConversationRowDelegate::ConversationRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_name(Vitrel::Typography::label(13.5, QFont::Normal))
    , m_nameSelected(Vitrel::Typography::label(13.5, QFont::DemiBold))
    , m_span(Vitrel::Typography::body(11))
    , m_count(Vitrel::Typography::mono(11))
{
    // The semibold face is measured because a selected row switches to it; with one height for
    // both states, selecting a row never moves its neighbours.
    const double lines = QFontMetricsF(m_nameSelected).height() + lineGap + QFontMetricsF(m_span).height();
    m_rowHeight = int(std::ceil(lines + 2 * insetY));
}

QSize ConversationRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), m_rowHeight};
}

void ConversationRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = index.data(ConversationListModel::SelectedRole).toBool();
    const QRectF row(option.rect);
    p->save();
    if (selected)
        p->fillRect(row, Vitrel::Palette::accent);

    const QColor ink = Vitrel::Palette::accentInk;
    const QColor quiet = Vitrel::Palette::textQuaternary;
    const QRectF content = row.adjusted(insetX, insetY, -insetX, -insetY);

    const double glyphSize = 11;
    // An 11-unit glyph centred in the 16-unit symbol column starts 2.5 units in from the content
    // edge.
    const QRectF symbolBox(
        content.left() + (symbolWidth - glyphSize) / 2, content.center().y() - glyphSize / 2, glyphSize, glyphSize);
    const bool group = index.data(ConversationListModel::IsGroupRole).toBool();
    LibraryGlyphs::draw(
        *p, group ? LibraryGlyphs::Glyph::people : LibraryGlyphs::Glyph::person, symbolBox, selected ? ink : quiet);

    const QString count = index.data(ConversationListModel::CountRole).toString();
    const QFontMetricsF countMetrics(m_count);
    const double countWidth = countMetrics.horizontalAdvance(count);
    p->setFont(m_count);
    p->setPen(selected ? withOpacity(ink, 0.8) : quiet);
    // The box is exactly as wide as the count and ends at the content edge, so counts of different
    // lengths line up on the right.
    p->drawText(QRectF(content.right() - countWidth, content.top(), countWidth, content.height()),
        Qt::AlignRight | Qt::AlignVCenter, count);

    const double textLeft = content.left() + symbolWidth + gap;
    const double textWidth = this->textWidth(option, index);
    const QFont& nameFont = selected ? m_nameSelected : m_name;
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF spanMetrics(m_span);
    const double block = nameMetrics.height() + lineGap + spanMetrics.height();
    // Name, gap and span are centred as one block, using the metrics of the face this row is drawn
    // in.
    const double top = content.center().y() - block / 2;

    const QString name = nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth);
    p->setFont(nameFont);
    p->setPen(selected ? ink : Vitrel::Palette::textShell);
    p->drawText(QRectF(textLeft, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, name);

    const QString span
        = spanMetrics.elidedText(index.data(ConversationListModel::SpanRole).toString(), Qt::ElideRight, textWidth);
    p->setFont(m_span);
    p->setPen(selected ? withOpacity(ink, 0.7) : quiet);
    p->drawText(QRectF(textLeft, top + nameMetrics.height() + lineGap, textWidth, spanMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, span);
    p->restore();
}

double ConversationRowDelegate::textWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRectF content = QRectF(option.rect).adjusted(insetX, insetY, -insetX, -insetY);
    const double countWidth
        = QFontMetricsF(m_count).horizontalAdvance(index.data(ConversationListModel::CountRole).toString());
    const double textLeft = content.left() + symbolWidth + gap;
    // The count keeps two gaps and the minimum spacer (11 + 6 + 11 = 28) clear on its left. In a
    // row 300 wide with a count 20 wide, text runs from 14 + 16 + 11 = 41 to 286 - 20 - 28 = 238,
    // so 197 remain. A row too narrow for its count gets 0 rather than a negative width.
    const double textRight = content.right() - countWidth - (gap + minimumSpacer + gap);
    return std::max(0.0, textRight - textLeft);
}

bool ConversationRowDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // A name cut short offers itself whole; the selected row's heavier face is the wider one.
    const QString name = index.data(Qt::DisplayRole).toString();
    if (QFontMetricsF(m_nameSelected).horizontalAdvance(name) > textWidth(option, index)) {
        VitrelUI::Tooltip::show(event->globalPos(), name, view->viewport(), option.rect);
        return true;
    }
    // Removes a tooltip still showing from another row when this name fits.
    QToolTip::hideText();
    return true;
}

} // namespace qv
