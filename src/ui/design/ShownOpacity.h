#pragma once

// An opacity for a whole widget and its children, as one layer, that draws only the part of the widget
// its window shows. Qt's own opacity effect renders the whole widget into one picture on every frame;
// a page that runs to thousands of rows below the window made a picture of hundreds of megabytes and a
// frame of a second. At full opacity the widget paints as it does without the effect.

#include <QGraphicsEffect>
#include <QPointer>

namespace qv::VitrelUI {

class ShownOpacity : public QGraphicsEffect
{
    Q_OBJECT
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)

public:
    // Installs itself on `target`, which takes ownership.
    explicit ShownOpacity(QWidget* target, double opacity = 1);

    double opacity() const { return opacity_; }
    void setOpacity(double opacity);

    // How many pixels the last frame drawn at a partial opacity held.
    qint64 lastLayerPixels() const { return lastLayerPixels_; }

protected:
    void draw(QPainter* painter) override;

private:
    QPointer<QWidget> target_;
    double opacity_;
    qint64 lastLayerPixels_ = 0;
};

} // namespace qv::VitrelUI
