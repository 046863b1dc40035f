/*
 * Wraps a content widget in margins and paints rules in the space they leave. The two static
 * makers choose the margins and the mode, and paintEvent reads that mode to draw either one
 * vertical rule or two horizontal ones.
 */
#include "ui/stage/RuledBlock.h"

#include "ui/design/Vitrel.h"

#include <QBoxLayout>
#include <QPainter>

namespace qv {

RuledBlock::RuledBlock(QWidget* content, bool leading, double ruleWidth, const QColor& color, QMargins margins)
    : content_(content)
    , leading_(leading)
    , ruleWidth_(ruleWidth)
    , color_(color)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    layout->addWidget(content);
}

RuledBlock* RuledBlock::leading(QWidget* content, double ruleWidth, const QColor& color, int indent)
{
    // Child widgets paint over their parent, so the indent has to be at least the rule's width or
    // the content can cover it.
    return new RuledBlock(content, true, ruleWidth, color, QMargins(indent, 0, 0, 0));
}

RuledBlock* RuledBlock::betweenHairlines(QWidget* content, int padding)
{
    return new RuledBlock(content, false, 1, Vitrel::Palette::hairline, QMargins(0, padding, 0, padding));
}

void RuledBlock::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (leading_) {
        // In a right-to-left layout the rule moves to the right edge: a width of 300 with a rule
        // of 2 starts it at 298.
        const double x = layoutDirection() == Qt::RightToLeft ? width() - ruleWidth_ : 0;
        p.fillRect(QRectF(x, 0, ruleWidth_, height()), color_);
        return;
    }
    p.fillRect(QRectF(0, 0, width(), 1), color_);
    p.fillRect(QRectF(0, height() - 1, width(), 1), color_);
}

} // namespace qv
