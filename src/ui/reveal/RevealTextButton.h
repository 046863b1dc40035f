#pragma once

// A text button of the report window's screens: the text alone in its font and colour, with the
// design's press (a slight shrink and dim). It is its text alone: the focus mark is a line under it.

#include "ui/design/PressableButton.h"

#include <QColor>
#include <QFont>

namespace qv {

class RevealTextButton : public VitrelUI::PressableButton
{
    Q_OBJECT

public:
    RevealTextButton(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

    QColor color() const { return color_; }
    QFont textFont() const { return font_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintFace(QPainter& p, const QRectF& rect) override;
    double focusRadius() const override;

private:
    QFont font_;
    QColor color_;
};

} // namespace qv
