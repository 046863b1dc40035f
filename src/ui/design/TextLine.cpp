#include "ui/design/TextLine.h"

#include "ui/design/VitrelPaint.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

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
    updateGeometry();
    update();
}

QSize TextLine::sizeHint() const
{
    const QFontMetricsF metrics(font_);
    return QSize(int(std::ceil(metrics.horizontalAdvance(shownText()))) + 1, int(std::ceil(metrics.height())));
}

QSize TextLine::minimumSizeHint() const
{
    if (fixed_)
        return sizeHint();
    return QSize(std::min(sizeHint().width(), 24), sizeHint().height());
}

void TextLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    VitrelPaint::fittedText(p, QRectF(rect()), shownText(), font_, color_, fixed_ ? 1.0 : minimumScale_, alignment_);
}

} // namespace qv::VitrelUI
