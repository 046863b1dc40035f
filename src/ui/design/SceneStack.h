#pragma once

// A stack of scenes that changes scene with the design's scene transition: the next scene enters from the
// trailing edge while fading in and the previous one leaves towards the leading edge while fading out,
// with the scene spring; with reduced motion the two only cross-fade. The change itself (the current
// index) happens at once; only the picture animates, over snapshots of the two scenes.

#include "ui/design/VitrelMotion.h"

#include <QPixmap>
#include <QStackedWidget>

namespace qv::VitrelUI {

class SceneStack : public QStackedWidget
{
    Q_OBJECT

public:
    explicit SceneStack(QWidget* parent = nullptr);

    void showScene(int index);
    bool isTransitioning() const { return animation_.state() == QAbstractAnimation::Running; }

private:
    class Overlay;

    Overlay* overlay_;
    SpringAnimation animation_;
};

} // namespace qv::VitrelUI
