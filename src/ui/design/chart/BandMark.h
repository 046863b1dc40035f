#pragma once

// A shaded span of x over the full plot height (phases, silences, highlighted windows), filled flat or
// with a vertical gradient, cut at the reveal point, with an optional caption at its top-left corner.

#include "ui/design/KeptLine.h"
#include "ui/design/chart/ChartMark.h"

#include <QColor>
#include <QFont>
#include <QString>

namespace qv {

class BandMark : public ChartMark
{
public:
    struct Style
    {
        QColor fill;
        QColor fillBottom; // valid: a vertical gradient from fill (top) to fillBottom
        QString label;
        QFont font;
        QColor labelColor;
        double minimumLabelWidth = 70; // captions only in bands wider than this
    };

    BandMark(double from, double to, Style style);

    Style& style() { return style_; }
    void layout(const ChartLayout& layout) override;
    void paint(QPainter& painter) const override;

    QRectF rect() const { return rect_; }
    // The caption as measured, cut and shaped, for tests and probes.
    const VitrelUI::KeptLine& labelLine() const { return label_; }

private:
    double from_, to_;
    Style style_;
    ChartLayout layout_;
    QRectF rect_;
    // The caption as measured, cut to the plot's width and shaped, kept between paints.
    mutable VitrelUI::KeptLine label_;
};

} // namespace qv
