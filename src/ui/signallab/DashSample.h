#pragma once

// The swatch in front of a line key entry: a short stroke in the line's colour, solid, dotted or
// dashed. The lab's longer patterns are drawn in their shortened forms ([2, 3] and [5, 3]).

#include <QColor>
#include <QList>
#include <QWidget>

namespace qv {

class DashSample : public QWidget
{
    Q_OBJECT

public:
    DashSample(QColor color, QList<double> dash, QWidget* parent = nullptr);

    // The pattern drawn for a line's pattern (lengths in points; empty is solid).
    static QList<double> look(const QList<double>& dash);
    static void paint(QPainter& painter, const QRectF& box, const QColor& color, const QList<double>& dash);

    QSize sizeHint() const override { return QSize(19, 2); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    QList<double> dash_;
};

} // namespace qv
