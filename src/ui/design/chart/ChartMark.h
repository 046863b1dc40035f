#pragma once

// A mark is one layer of a chart (a line, an area, bars, a rule, points, a band). The scene calls
// layout() whenever the data, the domains or the size change, and the mark computes everything it draws
// then; paint() only strokes and fills what layout() prepared.

#include "core/design/ChartScale.h"

#include <limits>

#include <QColor>
#include <QRectF>

class QPainter;

namespace qv {

struct ChartLayout
{
    QRectF plot; // the plot rectangle in widget coordinates
    ChartScale x; // data x to pixels
    ChartScale y; // data y to pixels (range runs bottom to top)
    double devicePixelRatio = 1;
    QColor background; // the colour the chart is drawn over
};

class ChartMark
{
public:
    virtual ~ChartMark() = default;

    virtual void layout(const ChartLayout& layout) = 0;
    virtual void paint(QPainter& painter) const = 0;

    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }

    // Reveal up to a data x (playback); infinity shows everything. Marks that do not move ignore it.
    virtual void setRevealX(double x) { revealX_ = x; }
    double revealX() const { return revealX_; }

protected:
    // The reveal limit in pixels for the current layout.
    double revealPixel(const ChartLayout& layout) const;

private:
    bool visible_ = true;
    double revealX_ = std::numeric_limits<double>::infinity();
};

} // namespace qv
