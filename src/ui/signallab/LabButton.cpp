/*
 * Measures and paints a button from a single Look value. contentWidth adds up the mark, the text
 * and the trailing text; sizeHint turns that sum into the size asked for, and paintEvent uses it
 * again to decide whether the text must shrink and where the content starts. Setting a new look
 * renews the size policy, the layout's size hints and the picture.
 */
#include "ui/signallab/LabButton.h"

#include "ui/design/FocusMark.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace qv {

LabButton::LabButton(const QString& text, Look look, QWidget* parent)
    : QAbstractButton(parent)
    , look_(std::move(look))
{
    setText(text);
    VitrelUI::FocusMark::install(this, look_.radius);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text);
    setSizePolicy(look_.stretch ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LabButton::setLook(Look look)
{
    look_ = std::move(look);
    setSizePolicy(look_.stretch ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
    update();
}

double LabButton::contentWidth() const
{
    double w = 0;
    if (look_.leading)
        w += look_.leadingSize.width();
    else if (!look_.symbol.isEmpty())
        w += look_.symbolSize;
    // The gap counts only when a mark precedes the text. A 12-point symbol, a gap of 8, a 50-point
    // text and a 10-point trailing text after a gap of 4 make 84.
    if (!text().isEmpty()) {
        if (w > 0)
            w += look_.gap;
        w += measured_.natural(text(), look_.font);
    }
    if (!look_.trailing.isEmpty())
        w += look_.trailingGap + QFontMetricsF(look_.trailingFont).horizontalAdvance(look_.trailing);
    return w;
}

QSize LabButton::sizeHint() const
{
    const double w = look_.width > 0 ? look_.width : look_.padLeft + contentWidth() + look_.padRight;
    return QSize(int(std::ceil(w)), int(std::ceil(look_.height)));
}

QSize LabButton::minimumSizeHint() const
{
    // Text that may shrink, or a button that stretches, can be squeezed down to the paddings;
    // otherwise the full hint is the minimum.
    if (look_.minimumScale < 1 || look_.stretch)
        return QSize(int(look_.padLeft + look_.padRight), int(std::ceil(look_.height)));
    return sizeHint();
}

void LabButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(look_.opacity);
    const QRectF box = QRectF(rect());
    // An invalid QColor still reports full alpha, so validity has to be tested as well, here and
    // for the fill and border.
    if (look_.shadow.isValid() && look_.shadow.alpha() > 0) {
        // Two stacked shapes imitate a blur, the larger first: it grows 0.8 at the sides with the
        // alpha divided by 3.2, the smaller grows 0.4 with the alpha divided by 1.6.
        for (int i = 2; i >= 1; --i) {
            QColor c = look_.shadow;
            c.setAlphaF(float(c.alphaF() / (i * 1.6)));
            p.fillPath(VitrelPaint::roundedRect(
                           box.translated(0, 1).adjusted(-i * 0.4, -i * 0.2, i * 0.4, i * 0.4), look_.radius),
                c);
        }
    }
    if (look_.fill.isValid() && look_.fill.alpha() > 0)
        p.fillPath(VitrelPaint::roundedRect(box, look_.radius), look_.fill);
    if (look_.border.isValid() && look_.border.alpha() > 0) {
        p.setPen(QPen(look_.border, 1));
        p.setBrush(Qt::NoBrush);
        // A 1-point pen is centred on its path, so the half-point inset keeps the whole stroke
        // inside the widget.
        p.drawPath(VitrelPaint::roundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), look_.radius));
    }

    const QRectF inner = box.adjusted(look_.padLeft, 0, -look_.padRight, 0);
    QFont font = look_.font;
    const double natural = contentWidth();
    if (natural > inner.width() && look_.minimumScale < 1) {
        // Content 100 wide in a space of 80 gives a scale of 0.8; with a minimum scale of 0.9 it
        // stays at 0.9 and the text is cut below. Marks and trailing text keep their size.
        const double scale = std::max(look_.minimumScale, inner.width() / std::max(natural, 1.0));
        font.setPointSizeF(font.pointSizeF() * scale);
    }
    QFont textFont = font;
    textFont.setUnderline(look_.underline);
    double w = natural;
    // Only the text was scaled, so its old width is swapped for the new one to keep the alignment
    // right.
    if (font != look_.font && !text().isEmpty())
        w = natural - measured_.natural(text(), look_.font) + drawn_.natural(text(), textFont);
    double x = inner.left();
    // The floor at zero makes content that is too wide start at the left padding instead of
    // spilling over it.
    if (look_.align & Qt::AlignHCenter)
        x = inner.left() + std::max(0.0, (inner.width() - w) / 2);
    else if (look_.align & Qt::AlignRight)
        x = inner.right() - w;
    const double cy = box.center().y();
    if (look_.leading) {
        const QSizeF s = look_.leadingSize;
        look_.leading(p, QRectF(QPointF(x, cy - s.height() / 2), s));
        x += s.width() + look_.gap;
    } else if (!look_.symbol.isEmpty()) {
        const double s = look_.symbolSize;
        VitrelPaint::symbol(p, look_.symbol, QRectF(x, cy - s / 2, s, s),
            look_.symbolColor.isValid() ? look_.symbolColor : look_.textColor, look_.symbolWeight);
        x += s + look_.gap;
    }
    if (!text().isEmpty()) {
        p.setFont(textFont);
        p.setPen(look_.textColor);
        // The text gets its natural width or what is left before the right padding, never less
        // than zero, and fitted cuts it to that.
        const double tw = std::min(drawn_.natural(text(), textFont), std::max(0.0, inner.right() - x));
        drawn_.draw(p, QRectF(x, box.top(), tw + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
            drawn_.fitted(text(), textFont, tw + 0.5).text);
        x += tw;
    }
    if (!look_.trailing.isEmpty()) {
        x += look_.trailingGap;
        p.setFont(look_.trailingFont);
        p.setPen(look_.trailingColor);
        p.drawText(QRectF(x, box.top(), inner.right() - x + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
            look_.trailing);
    }
}

} // namespace qv
