#include "ui/design/WrappedText.h"

#include "ui/design/TextReflow.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace qv::VitrelUI {

WrappedText::WrappedText(
    const QString& text, const QFont& font, const QColor& color, double lineSpacing, QWidget* parent)
    : QWidget(parent)
    , text_(text)
    , font_(font)
    , color_(color)
    , lineSpacing_(lineSpacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    reset();
}

void WrappedText::reset()
{
    layout_.clearLayout();
    layout_.setText(text_);
    layout_.setFont(font_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout_.setTextOption(option);
    layout_.setCacheEnabled(true);
    laidWidth_ = -1;
    laidHeight_ = 0;
    heights_.clear();
    natural_ = -1;
}

void WrappedText::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    reset();
    updateGeometry();
    update();
}

void WrappedText::setColor(const QColor& color)
{
    color_ = color;
    update();
}

double WrappedText::layOut(double width) const
{
    if (text_.isEmpty())
        return 0;
    if (width == laidWidth_)
        return laidHeight_;
    double y = 0;
    bool first = true;
    TextReflow::breakLines(layout_, [&](QTextLine& line) {
        line.setLineWidth(std::max(1.0, width));
        if (!first)
            y += lineSpacing_;
        line.setPosition(QPointF(0, y));
        y += line.height();
        first = false;
    });
    laidWidth_ = width;
    laidHeight_ = y;
    return y;
}

int WrappedText::heightForWidth(int width) const
{
    for (const auto& [w, h] : heights_)
        if (w == width)
            return h;
    const int height = int(std::ceil(layOut(width)));
    if (heights_.size() >= 4)
        heights_.removeFirst();
    heights_.append({width, height});
    return height;
}

QSize WrappedText::sizeHint() const
{
    if (natural_ < 0)
        natural_ = QFontMetricsF(font_).horizontalAdvance(text_);
    const int width = int(std::ceil(std::min(natural_ + 1, 560.0)));
    return QSize(width, heightForWidth(width));
}

QSize WrappedText::minimumSizeHint() const
{
    return QSize(40, text_.isEmpty() ? 0 : int(std::ceil(QFontMetricsF(font_).height())));
}

void WrappedText::paintEvent(QPaintEvent*)
{
    if (text_.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(color_);
    layOut(width());
    layout_.draw(&p, QPointF(0, 0));
}

} // namespace qv::VitrelUI
