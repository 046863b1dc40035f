#pragma once

// Small pieces the lab's views and the sample page share: plain one-line texts in the lab's faces,
// the kicker with its two-coloured dot, a hairline, and a panel that paints a rounded, bordered
// ground behind its children.

#include <functional>

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QLabel;

namespace qv::LabPieces {

// One line of plain text (never markup).
QLabel* text(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
// Plain text that wraps and keeps the height it needs.
QWidget* wrapped(const QString& text, const QFont& font, const QColor& color, double lineSpacing = 0);
// The circle split down the middle: the user's colour left, the other person's right.
QWidget* splitDot(double diameter = 6);
// The dot and the text in capitals (mono 11, medium, tracked 1.5, muted).
QWidget* kicker(const QString& text);
// A filled line 1 point thick, horizontal or vertical.
QWidget* hairline(Qt::Orientation orientation, const QColor& color);

// A widget that paints its own ground: a rounded rectangle (radius 999 is a capsule) with a fill and
// an inner 1-point border; an optional painter runs over the ground.
class Panel : public QWidget
{
    Q_OBJECT

public:
    explicit Panel(double radius, QColor fill, QColor border, QWidget* parent = nullptr);
    void setColors(QColor fill, QColor border);
    void setPainter(std::function<void(QPainter&, const QRectF&)> paint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
    QColor fill_;
    QColor border_;
    std::function<void(QPainter&, const QRectF&)> paint_;
};

} // namespace qv::LabPieces
