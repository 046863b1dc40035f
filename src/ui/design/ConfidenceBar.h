#pragma once

// A thin 3-point bar of one fraction (clamped to 0…1) on an inactive track, with an optional small label
// at the leading edge and an optional figure, worded by the caller, at the trailing edge.

#include "ui/design/KeptLine.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <optional>

#include <QWidget>

namespace qv::VitrelUI {

class ConfidenceBar : public QWidget
{
    Q_OBJECT

public:
    explicit ConfidenceBar(double value, std::optional<QString> label = std::nullopt,
        const QColor& tint = Vitrel::Palette::accent, std::optional<QString> trailing = std::nullopt,
        QWidget* parent = nullptr);

    static double fillFraction(double value);
    // The bar's rectangle and its fill inside the widget.
    QRectF barRect() const;
    QRectF fillRect() const;
    bool hasHeader() const { return label_ || trailing_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(60, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double headerHeight() const;

    double value_;
    std::optional<QString> label_;
    QColor tint_;
    std::optional<QString> trailing_;
    // The texts never change: the figure is measured once, and the label's start measured once and
    // fitted once per room it is given, so a paint only draws.
    mutable std::optional<double> trailingAdvance_;
    mutable QString shownLabel_;
    mutable KeptLine labelLine_;
};

} // namespace qv::VitrelUI
