#pragma once

// A circular button of the reveal's top bar: one symbol centred in a 32-point circle with a thin
// border; its label is both its accessible name and its help text. It takes no keyboard focus.

#include "ui/design/PressableButton.h"

namespace qv {

class RoundIconButton : public VitrelUI::PressableButton
{
    Q_OBJECT

public:
    static constexpr int diameter = 32;

    RoundIconButton(const QString& symbol, const QString& label, QWidget* parent = nullptr);

    QString symbol() const { return symbol_; }
    QString label() const { return label_; }

    QSize sizeHint() const override { return QSize(diameter, diameter); }

protected:
    void paintFace(QPainter& p, const QRectF& rect) override;
    double focusRadius() const override;

private:
    QString symbol_;
    QString label_;
};

} // namespace qv
