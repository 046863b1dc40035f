/*
 * Draws a line of text through two lazily filled caches: its natural width, and its fitted form
 * for one widget width. Size hints read the first, and painting reads the second, which is built
 * from the first. Setters that can alter a width go through textChanged(), which empties both;
 * colour and alignment only repaint. A subclass whose shownText() changes for a reason of its own
 * has to call textChanged() too, or the old line stays.
 */
#include "ui/design/TextLine.h"

#include "ui/design/Tooltip.h"
#include "ui/design/VitrelPaint.h"

#include <cmath>

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace qv::VitrelUI {

TextLine::TextLine(const QString& text, QWidget* parent)
    : QWidget(parent)
    , text_(text)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TextLine::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    textChanged();
}

void TextLine::setTextFont(const QFont& font)
{
    font_ = font;
    textChanged();
}

void TextLine::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void TextLine::setMinimumScale(double scale)
{
    minimumScale_ = scale;
    textChanged();
}

void TextLine::setFixed(bool fixed)
{
    fixed_ = fixed;
    setSizePolicy(fixed ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Fixed);
    textChanged();
}

void TextLine::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

void TextLine::textChanged()
{
    natural_.reset();
    // No widget is -1 wide, so the next fittedAt() is sure to fit again.
    fittedWidth_ = -1;
    updateGeometry();
    update();
}

QString TextLine::drawnText() const
{
    return KeptLine::cutAtLimit(shownText());
}

double TextLine::naturalWidth() const
{
    if (!natural_)
        natural_ = QFontMetricsF(font_).horizontalAdvance(drawnText());
    return *natural_;
}

// Keeps one width only. The reference points at the cache, so its content changes with the next
// fit at another width.
const VitrelPaint::FittedLine& TextLine::fittedAt(int width) const
{
    if (fittedWidth_ != width) {
        fittedWidth_ = width;
        fitted_ = VitrelPaint::fitLine(font_, drawnText(), naturalWidth(), width, fixed_ ? 1.0 : minimumScale_);
    }
    return fitted_;
}

QString TextLine::fittedText() const
{
    return fittedAt(width()).text;
}

QSize TextLine::sizeHint() const
{
    const QFontMetricsF metrics(font_);
    return QSize(int(std::ceil(naturalWidth())) + 1, int(std::ceil(metrics.height())));
}

QSize TextLine::minimumSizeHint() const
{
    if (fixed_)
        return sizeHint();
    // A long line may be squeezed to 24 while a short one asks for no more than its own width: 300
    // gives 24, 15 gives 15.
    return QSize(std::min(sizeHint().width(), 24), sizeHint().height());
}

// A text over the limit counts as cut at any width. Otherwise it is measured in the font shrunk as
// far as allowed, with half a point of tolerance so that rounding alone does not count as a cut.
bool TextLine::isCut() const
{
    if (shownText().size() > drawnLimit)
        return true;
    const QString shown = drawnText();
    const double width = this->width();
    const QFont font = VitrelPaint::fitFont(font_, naturalWidth(), width, fixed_ ? 1.0 : minimumScale_);
    return QFontMetricsF(font).horizontalAdvance(shown) > width + 0.5;
}

double TextLine::baseline() const
{
    const QFontMetricsF metrics(font_);
    // The hint's height is rounded up, and half the surplus lies above the text: a height of 15.4
    // and an ascent of 12 give 0.3 + 12 = 12.3.
    return (sizeHint().height() - metrics.height()) / 2 + metrics.ascent();
}

bool TextLine::event(QEvent* event)
{
    // A tooltip set by the owner wins; otherwise a cut line offers its whole text.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (isCut())
            Tooltip::show(static_cast<QHelpEvent*>(event)->globalPos(), drawnText(), this);
        else
            QToolTip::hideText();
        // The event ends here in both cases, so QWidget's own tooltip handling does not run after
        // it.
        return true;
    }
    return QWidget::event(event);
}

void TextLine::paintEvent(QPaintEvent*)
{
    const VitrelPaint::FittedLine& fitted = fittedAt(width());
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(fitted.font);
    p.setPen(color_);
    shaped_.draw(p, QRectF(rect()), int(alignment_) | Qt::TextSingleLine, fitted.text);
}

} // namespace qv::VitrelUI
