#include "ui/design/WrappedText.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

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
}

void WrappedText::setText(const QString& text)
{
    text_ = text;
    updateGeometry();
    update();
}

void WrappedText::setColor(const QColor& color)
{
    color_ = color;
    update();
}

double WrappedText::layOut(double width, QPainter* painter) const
{
    if (text_.isEmpty())
        return 0;
    QTextLayout layout(text_, font_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    double y = 0;
    layout.beginLayout();
    bool first = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, width));
        if (!first)
            y += lineSpacing_;
        line.setPosition(QPointF(0, y));
        y += line.height();
        first = false;
    }
    layout.endLayout();
    if (painter) {
        painter->setPen(color_);
        layout.draw(painter, QPointF(0, 0));
    }
    return y;
}

int WrappedText::heightForWidth(int width) const
{
    return int(std::ceil(layOut(width, nullptr)));
}

QSize WrappedText::sizeHint() const
{
    const double natural = QFontMetricsF(font_).horizontalAdvance(text_);
    const int width = int(std::ceil(std::min(natural + 1, 560.0)));
    return QSize(width, heightForWidth(width));
}

QSize WrappedText::minimumSizeHint() const
{
    return QSize(40, text_.isEmpty() ? 0 : int(std::ceil(QFontMetricsF(font_).height())));
}

void WrappedText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    layOut(width(), &p);
}

} // namespace qv::VitrelUI
