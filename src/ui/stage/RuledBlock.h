#pragma once

// Content set off by rules, as the story column draws its blocks: either a vertical rule along the
// leading edge for the content's full height with the content indented beside it, or a hairline along
// the top and the bottom edge with the content padded between them.

#include <QColor>
#include <QWidget>

namespace qv {

class RuledBlock : public QWidget
{
    Q_OBJECT

public:
    // A `ruleWidth`-point rule in `color` along the leading edge; the content starts `indent` points in.
    static RuledBlock* leading(QWidget* content, double ruleWidth, const QColor& color, int indent);
    // Hairlines along the top and bottom edges, with `padding` points between each and the content.
    static RuledBlock* betweenHairlines(QWidget* content, int padding);

    QWidget* content() const { return content_; }
    bool hasLeadingRule() const { return leading_; }
    QColor ruleColor() const { return color_; }
    double ruleWidth() const { return ruleWidth_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RuledBlock(QWidget* content, bool leading, double ruleWidth, const QColor& color, QMargins margins);

    QWidget* content_;
    bool leading_;
    double ruleWidth_;
    QColor color_;
};

} // namespace qv
