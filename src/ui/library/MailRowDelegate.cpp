/*
 * Lays out and paints a list row by hand, from the right edge inwards: the button is placed first,
 * then the count to its left, and the name and month range share the width that remains. Row
 * height, button rectangle and painting build on the same constants and font metrics, so they must
 * change together. Hover and press come in from the view as persistent indexes and affect only the
 * button's look, while buttonRect is the geometry shared by drawing and hit-testing.
 */
#include "ui/library/MailRowDelegate.h"

#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"
#include "ui/library/MailGlyphs.h"
#include "ui/library/MailListModel.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace qv {

namespace {

namespace P = Vitrel::Palette;
namespace T = Vitrel::Typography;

constexpr double glyphBox = 16;
constexpr double spacing = 11;
constexpr double lineGap = 2;
constexpr double minimumGap = 6;

// Built on first use, not at program start when no application object exists yet, and then shared
// by measuring and painting. The three fonts below work the same way.
const QFont& nameFont()
{
    static const QFont font = T::label(13.5);
    return font;
}
const QFont& spanFont()
{
    static const QFont font = T::body(11);
    return font;
}
const QFont& countFont()
{
    static const QFont font = T::mono(11);
    return font;
}
const QFont& buttonFont()
{
    static const QFont font = T::label(12.5, QFont::Medium);
    return font;
}

double textColumnHeight()
{
    return QFontMetricsF(nameFont()).height() + lineGap + QFontMetricsF(spanFont()).height();
}

} // namespace

MailRowDelegate::MailRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

int MailRowDelegate::rowHeight()
{
    // The taller of text and button decides: with text no taller than the button's 30 this is 30 +
    // 20 + 1 = 51. The extra pixel is the bottom one that buttonRect and paint leave out when
    // centring.
    return int(std::ceil(std::max(textColumnHeight(), buttonHeight) + 2 * verticalInset)) + 1;
}

QRectF MailRowDelegate::buttonRect(const QRect& row)
{
    // Vertically, a 51-high row puts the button (51 - 1 - 30) / 2 = 10 below its top.
    const QRectF r(row);
    return QRectF(r.right() + 1 - sideInset - buttonWidth, r.top() + (r.height() - 1 - buttonHeight) / 2, buttonWidth,
        buttonHeight);
}

QSize MailRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The height depends on no index, which the view's uniform item sizes rely on.
    return QSize(option.rect.width(), rowHeight());
}

void MailRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QPainter& p = *painter;
    p.save();
    const QRectF row(option.rect);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    if (selected)
        p.fillRect(row.adjusted(0, 0, 0, -1), P::accent);
    p.fillRect(QRectF(row.left(), row.bottom(), row.width(), 1), P::hairline);

    const QColor glyphColor = selected ? P::accentInk : P::textQuaternary;
    const QColor nameColor = selected ? P::accentInk : P::textShell;
    const QColor quietColor = selected ? withOpacity(P::accentInk, 0.7) : P::textQuaternary;
    const QColor countColor = selected ? withOpacity(P::accentInk, 0.8) : P::textQuaternary;

    const double midY = row.top() + (row.height() - 1) / 2;
    const double left = row.left() + sideInset;
    MailGlyphs::envelope(p, QRectF(left + (glyphBox - 11) / 2, midY - 5.5, 11, 11), glyphColor);

    const QRectF button = buttonRect(option.rect);
    const QString count = index.data(MailListModel::CountRole).toString();
    const QFontMetricsF countMetrics(countFont());
    const double countWidth = countMetrics.horizontalAdvance(count);
    const double countRight = button.left() - spacing;
    p.setFont(countFont());
    p.setPen(countColor);
    p.drawText(QRectF(countRight - countWidth - 1, row.top(), countWidth + 1, row.height() - 1),
        Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, count);

    const double textLeft = left + glyphBox + spacing;
    // What the count and the gaps leave, or 0 in a narrow row so that no negative width reaches
    // the elision. In a row starting at 0, with countRight at 266 and a count 20 wide: 266 - 20 -
    // 6 - 11 - 55 = 174.
    const double textWidth = std::max(0.0, countRight - countWidth - minimumGap - spacing - textLeft);
    const QFontMetricsF nameMetrics(nameFont());
    const QFontMetricsF spanMetrics(spanFont());
    const double top = midY - textColumnHeight() / 2;
    p.setFont(nameFont());
    p.setPen(nameColor);
    p.drawText(QRectF(textLeft, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));
    p.setFont(spanFont());
    p.setPen(quietColor);
    p.drawText(QRectF(textLeft, top + nameMetrics.height() + lineGap, textWidth, spanMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        spanMetrics.elidedText(index.data(MailListModel::SpanRole).toString(), Qt::ElideRight, textWidth));

    // The button: the secondary button's raised fill and cool edge, stronger under the pointer and
    // slightly sunk while held.
    const bool pressed = m_pressed.isValid() && m_pressed == index;
    const bool hovered = m_hovered.isValid() && m_hovered == index;
    QRectF face = button;
    // Shrinks to 97% about the same centre, 96 by 30 becoming 93.12 by 29.1; clicks are still
    // tested against the full rectangle.
    if (pressed)
        face = QRectF(button.center().x() - button.width() * 0.485, button.center().y() - button.height() * 0.485,
            button.width() * 0.97, button.height() * 0.97);
    p.setRenderHint(QPainter::Antialiasing);
    VitrelPaint::card(p, face, pressed ? P::surface : P::surfaceHigh, Vitrel::Radius::control,
        withOpacity(P::cool, hovered || pressed ? 0.5 : 0.28));
    const QString title = QStringLiteral("Analyze");
    const QFontMetricsF titleMetrics(buttonFont());
    constexpr double arrow = 11;
    constexpr double arrowGap = 7;
    const double titleWidth = titleMetrics.horizontalAdvance(title);
    // Centres title, gap and arrow as one group: a title 50 wide makes 68, starting 34 left of the
    // middle.
    const double x = face.center().x() - (titleWidth + arrowGap + arrow) / 2;
    p.setFont(buttonFont());
    p.setPen(P::textPrimary);
    p.drawText(QRectF(x, face.top(), titleWidth + 1, face.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    VitrelPaint::symbol(p, QStringLiteral("arrow.right"),
        QRectF(x + titleWidth + arrowGap, face.center().y() - arrow / 2, arrow, arrow), P::textPrimary, 1.4);
    p.restore();
}

} // namespace qv
