#pragma once

// A staggered entrance for any widget: while hidden the content is transparent and sits `distance` points
// lower; shown, it fades in and rises into place with the arrive spring, delayed by its position in the
// group (0.045 s a step, at most 0.36 s). With reduced motion it only fades, over 0.2 s, without delay or
// displacement. Implemented as a graphics effect, so layouts are untouched.

#include "core/design/VitrelValues.h"
#include "ui/design/VitrelMotion.h"

#include <QGraphicsEffect>
#include <QTimer>

namespace qv::VitrelUI {

class Entrance : public QGraphicsEffect
{
    Q_OBJECT

public:
    // Installs itself on `target` (which takes ownership), starting hidden.
    explicit Entrance(QWidget* target, int position = 0, double distance = Vitrel::Motion::entranceRise);

    void setShown(bool shown);
    bool isShown() const { return shown_; }
    double opacity() const { return amount_; }
    double offset() const;

protected:
    void draw(QPainter* painter) override;

private:
    int position_;
    double distance_;
    bool shown_ = false;
    bool reduced_ = false;
    double amount_ = 0; // 0 hidden, 1 in place
    SpringAnimation animation_;
    QTimer delay_;
};

} // namespace qv::VitrelUI
