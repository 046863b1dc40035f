#pragma once

// The few pictograms of the read flow, drawn as strokes so they need no icon theme: a document
// with a downward arrow (the drop zone), a circle with a clockwise arrow (a read to start again)
// and a circle with an arrow turning back (a question asked once more).

#include <QColor>
#include <QWidget>

namespace qv {

class FlowGlyph : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { dropDocument, startAgain, askedAgain };

    // `size` is the glyph's height in points; `weight` scales its stroke (1 regular, below 1 light).
    FlowGlyph(Kind kind, double size, const QColor& color, double weight = 1, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    QColor color() const { return color_; }
    void setColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kind_;
    double size_;
    QColor color_;
    double weight_;
};

} // namespace qv
