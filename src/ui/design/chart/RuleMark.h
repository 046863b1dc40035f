#pragma once

// A straight rule across the plot at one value: horizontal at a y value (thresholds, baselines) or
// vertical at an x value (playheads, markers, crosshairs), optionally dashed, with an optional label.

#include "ui/design/KeptLine.h"
#include "ui/design/chart/ChartMark.h"

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QString>

namespace qv {

class RuleMark : public ChartMark
{
public:
    enum class Orientation { Horizontal, Vertical };
    struct Style
    {
        QColor color;
        double width = 1;
        QList<qreal> dash; // in points; empty is solid
        double insetStart = 0; // points left out at the start (top of a vertical rule)
        QString label;
        QFont font;
        QColor labelColor;
        bool followsReveal = false; // a vertical playhead drawn at the reveal point instead of `value`
    };

    RuleMark(Orientation orientation, double value, Style style);

    double value() const { return value_; }
    void setValue(double value) { value_ = value; }
    Style& style() { return style_; }

    void layout(const ChartLayout& layout) override;
    void paint(QPainter& painter) const override;

    QLineF line() const { return line_; }
    // The label as measured, cut and shaped, for tests and probes.
    const VitrelUI::KeptLine& labelLine() const { return label_; }

private:
    Orientation orientation_;
    double value_;
    Style style_;
    ChartLayout layout_;
    QRectF plot_;
    QLineF line_;
    // The label as measured, cut to the room it has and shaped, kept between paints.
    mutable VitrelUI::KeptLine label_;
};

} // namespace qv
