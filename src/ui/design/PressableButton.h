#pragma once

// The behaviour every pressable control shares: while pressed it shrinks slightly about its centre
// (0.985 by default) and dims to 0.9, animated with the control spring (at once when motion is reduced).
// Subclasses draw their face in paintFace(); the base applies the press transform around it. Desktop
// pointers have no haptics, so the haptic of the design is recorded but plays nothing. Focus from the
// keyboard draws the focus mark over the face, in the corners the subclass names.

#include "ui/design/VitrelMotion.h"

#include <QAbstractButton>

namespace qv::VitrelUI {

class PressableButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Haptic { None, Selection, ImpactLight, ImpactMedium };

    explicit PressableButton(QWidget* parent = nullptr, double pressedScale = 0.985, Haptic haptic = Haptic::Selection);

    double pressedScale() const { return pressedScale_; }
    Haptic haptic() const { return haptic_; }
    // The current press amount, 0 (released) to 1 (fully pressed); springs may overshoot a little.
    double pressAmount() const { return press_; }
    // Whether the button shows that the keyboard is on it.
    bool showsFocus() const;

protected:
    virtual void paintFace(QPainter& painter, const QRectF& rect) = 0;
    // The corners of the focus mark: those of the face.
    virtual double focusRadius() const;
    void paintEvent(QPaintEvent* event) override;

private:
    void animatePress(bool down);

    double pressedScale_;
    Haptic haptic_;
    double press_ = 0;
    SpringAnimation animation_;
};

} // namespace qv::VitrelUI
