/*
 * Measures and paints the three pressable controls of the form. Each control works out its size
 * from the same fonts, margins and gaps that its paintFace() draws with, so a number changed in
 * one place has to change in the other or text is cut or floats. The selected state is fixed at
 * construction and alters only how the face is drawn: a different choice is shown by making new
 * controls. The plate and the row grow with their wrapped text, while the chip keeps to one line.
 */
#include "ui/analysis/RelationshipFormControls.h"

#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace qv {

using namespace Vitrel;

namespace {

// The height of `text` wrapped at `width` in `font`.
double wrappedHeight(const QString& text, const QFont& font, double width)
{
    // The height of 10000 only leaves room to wrap; the result is the height the text takes up.
    // The width is held to at least 1 because callers subtract their margins first: a plate 10
    // wide would ask for -14.
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, std::max(1.0, width), 10000), Qt::TextWordWrap, text).height();
}

const QFont& summaryFont()
{
    // Built at the first call and then kept. Measuring and painting both take the summary's font
    // from here, so they wrap it alike.
    static const QFont font = Typography::body(11);
    return font;
}

} // namespace

FormChip::FormChip(const QString& title, bool selected, QWidget* parent)
    : PressableButton(parent, 0.97)
    , selected_(selected)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont FormChip::chipFont() const
{
    // The selected chip is set in a heavier weight, which can be wider, so sizeHint() has to
    // measure with this font too.
    return Typography::label(12.5, selected_ ? QFont::DemiBold : QFont::Medium);
}

QSize FormChip::sizeHint() const
{
    const QFontMetricsF metrics(chipFont());
    // Leaves 12 points at each side and 7 above and below. Rounding up keeps a fraction from
    // cutting the text: an advance of 40.3 gives 64.3 and so 65.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + 24)), int(std::ceil(metrics.height() + 14)));
}

void FormChip::paintFace(QPainter& p, const QRectF& rect)
{
    // Half the height as the radius makes both ends full half circles.
    const double radius = rect.height() / 2;
    VitrelPaint::card(p, rect, selected_ ? Palette::accent : QColor(255, 255, 255, 15), radius,
        selected_ ? QColor(Qt::transparent) : Palette::stroke);
    p.setFont(chipFont());
    p.setPen(selected_ ? Palette::accentInk : Palette::textPrimary);
    p.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text());
}

TrackPlate::TrackPlate(
    const QString& glyph, const QString& label, const QString& summary, bool selected, QWidget* parent)
    : PressableButton(parent, 0.99)
    , glyph_(glyph)
    , label_(label)
    , summary_(summary)
    , selected_(selected)
{
    // The face is painted from label_; the button's own text is set as well because Qt's
    // accessibility takes a button's name from it.
    setText(label);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The width decides how the summary wraps and so how tall the plate is; the policy says the
    // same as hasHeightForWidth().
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int TrackPlate::heightForWidth(int width) const
{
    // Adds up the glyph's line of 18, a gap of 7, the label, another 7 and the summary wrapped
    // between side margins of 12. With a label 17 high and a summary of 28 that is 77, and 101
    // with the margins above and below. The floor of 78 counts only when the text comes to less
    // than 54.
    const double text = 18 + 7 + QFontMetricsF(Typography::label(13.5, QFont::DemiBold)).height() + 7
        + wrappedHeight(summary_, summaryFont(), width - 24);
    return int(std::ceil(std::max(78.0, text + 24)));
}

void TrackPlate::paintFace(QPainter& p, const QRectF& rect)
{
    VitrelPaint::card(p, rect, selected_ ? Palette::surfaceHigh : Palette::surface, Radius::chip,
        selected_ ? withOpacity(Palette::accent, 0.55) : Palette::stroke);
    const QRectF inner = rect.adjusted(12, 12, -12, -12);
    p.setFont(Typography::label(14, QFont::Medium));
    p.setPen(selected_ ? Palette::accent : Palette::textTertiary);
    p.drawText(QRectF(inner.left(), inner.top(), inner.width(), 18), Qt::AlignLeft | Qt::AlignVCenter, glyph_);
    const QFont labelFont = Typography::label(13.5, QFont::DemiBold);
    const double labelTop = inner.top() + 18 + 7;
    const double labelHeight = QFontMetricsF(labelFont).height();
    p.setFont(labelFont);
    p.setPen(selected_ ? Palette::textShell : Palette::textSecondary);
    // A long label is shortened with an ellipsis instead of wrapping, because heightForWidth()
    // reckons with a single line for it.
    p.drawText(QRectF(inner.left(), labelTop, inner.width(), labelHeight), Qt::AlignLeft | Qt::TextSingleLine,
        QFontMetricsF(labelFont).elidedText(label_, Qt::ElideRight, inner.width()));
    p.setFont(summaryFont());
    p.setPen(Palette::textTertiary);
    p.drawText(QRectF(inner.left(), labelTop + labelHeight + 7, inner.width(), inner.bottom()),
        Qt::AlignLeft | Qt::TextWordWrap, summary_);
}

IntentRow::IntentRow(const QString& label, const QString& detail, bool selected, bool single, QWidget* parent)
    : PressableButton(parent, 0.995)
    , label_(label)
    , detail_(detail)
    , selected_(selected)
    , single_(single)
{
    setText(label);
    // With one intent there is nothing to choose between; a disabled button emits no click and
    // takes no keyboard focus.
    setEnabled(!single);
    setCursor(single ? Qt::ArrowCursor : Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

double IntentRow::textLeft() const
{
    // The text starts at 12 in a single row and at 36 beside a mark of 14 and its gap of 10.
    // Height and painting both use this: a row 300 wide wraps its detail at 252 with a mark and at
    // 276 without.
    return 12 + (single_ ? 0 : 14 + 10);
}

int IntentRow::heightForWidth(int width) const
{
    const double textWidth = width - textLeft() - 12;
    const double text = QFontMetricsF(Typography::label(13, QFont::DemiBold)).height() + 3
        + wrappedHeight(detail_, Typography::body(11.5), textWidth);
    return int(std::ceil(text + 20));
}

void IntentRow::paintFace(QPainter& p, const QRectF& rect)
{
    // A single row is always the chosen one, so it is drawn without the chosen border.
    VitrelPaint::card(p, rect, selected_ ? Palette::surfaceHigh : Palette::surface, Radius::chip,
        selected_ && !single_ ? withOpacity(Palette::accent, 0.45) : Palette::stroke);
    p.setRenderHint(QPainter::Antialiasing);
    if (!single_) {
        const QRectF mark(rect.left() + 12, rect.top() + 12, 14, 14);
        const double pen = selected_ ? 1.5 : Metrics::hairline;
        p.setPen(QPen(selected_ ? Palette::accent : Palette::strokeStrong, pen));
        p.setBrush(Qt::NoBrush);
        // The outline is drawn centred on its path, so the circle is drawn in by half the pen,
        // 0.75 for a pen of 1.5, to stay within its 14 points.
        p.drawEllipse(mark.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2));
        if (selected_) {
            p.setPen(Qt::NoPen);
            p.setBrush(Palette::accent);
            // Leaves a dot 7 points across in the middle of the mark.
            p.drawEllipse(mark.adjusted(3.5, 3.5, -3.5, -3.5));
        }
    }
    const double left = rect.left() + textLeft();
    const double width = rect.right() - 12 - left;
    const QFont labelFont = Typography::label(13, QFont::DemiBold);
    const double labelHeight = QFontMetricsF(labelFont).height();
    p.setFont(labelFont);
    p.setPen(selected_ ? Palette::textShell : Palette::textSecondary);
    p.drawText(QRectF(left, rect.top() + 10, width, labelHeight), Qt::AlignLeft | Qt::TextSingleLine, label_);
    p.setFont(Typography::body(11.5));
    p.setPen(Palette::textTertiary);
    p.drawText(QRectF(left, rect.top() + 10 + labelHeight + 3, width, rect.height()), Qt::AlignLeft | Qt::TextWordWrap,
        detail_);
}

} // namespace qv
