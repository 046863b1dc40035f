#pragma once

// A second full-width choice: raised fill, a cool border at 0.28, medium title followed by an arrow.

#include "ui/design/PressableButton.h"

namespace qv::VitrelUI {

class SecondaryButton : public PressableButton
{
    Q_OBJECT

public:
    explicit SecondaryButton(const QString& title, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintFace(QPainter& p, const QRectF& rect) override;
};

} // namespace qv::VitrelUI
