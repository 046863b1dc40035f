#pragma once

// A text button of the report window's screens: the text alone in its font and colour, with the
// design's press (a slight shrink and dim). The text stands a few points in from the sides, where the
// focus mark goes round it.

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

    // The room between the text and the sides; above and below, the line's own leading is enough.
    static constexpr int padH = 6;

protected:
    void paintFace(QPainter& p, const QRectF& rect) override;
    double focusRadius() const override;

private:
    QFont font_;
    QColor color_;
};

} // namespace qv
