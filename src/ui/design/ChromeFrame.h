#pragma once

// Frames that give any content the design's chrome: a card (fill in rounded corners with a 1-point border
// inside the edge, 22-point corners by default) or a plate (the same in 16-point corners, marked with
// registration ticks by default), and a page that pads its content by the page gutter of its width.

#include "ui/design/Vitrel.h"

#include <QWidget>

namespace qv::VitrelUI {

class CardFrame : public QWidget
{
    Q_OBJECT

public:
    explicit CardFrame(QWidget* content, const QColor& fill = Vitrel::Palette::surface,
        double radius = Vitrel::Radius::card, const QColor& stroke = Vitrel::Palette::stroke,
        QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    double radius_;
    QColor stroke_;
};

class PlateFrame : public QWidget
{
    Q_OBJECT

public:
    explicit PlateFrame(QWidget* content, const QColor& fill = Vitrel::Palette::surface, double radius = 16,
        bool ticked = true, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    double radius_;
    bool ticked_;
};

// Pads its content on the leading and trailing edges by Vitrel::Metrics::pageGutter of its own width.
class GutteredPage : public QWidget
{
    Q_OBJECT

public:
    explicit GutteredPage(QWidget* content, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace qv::VitrelUI
