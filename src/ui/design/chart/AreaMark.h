#pragma once

// The area between a series and a baseline value, filled with a vertical gradient over the whole plot
// height (the colour at `topOpacity` at the top fading to `bottomOpacity` at the bottom). Gaps split the
// area; each run of values is filled on its own.

#include "core/design/ChartSeries.h"
#include "core/design/SeriesSource.h"
#include "ui/design/chart/AreaRaster.h"
#include "ui/design/chart/ChartMark.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>

class QLinearGradient;

namespace qv {

class AreaMark : public ChartMark
{
public:
    struct Style
    {
        QColor color;
        double topOpacity = 0.11;
        double bottomOpacity = 0;
        double baseline = 0; // the data value the area falls to
        bool smoothed = false;
        double tension = 0.225;
        bool centripetal = false; // Catmull-Rom instead of the cardinal curve, clipped to the plot
        // While revealed, the area ends at its last shown point (otherwise at the reveal point).
        bool endsAtShownPoint = false;
    };

    AreaMark(ChartSeries series, Style style);
    AreaMark(SeriesSource source, Style style);
    ~AreaMark() override;

    const SeriesSource& source() const { return source_; }
    // The shown points (a copy).
    ChartSeries series() const { return source_.shownSeries(); }
    void setSeries(ChartSeries series) { source_ = SeriesSource(std::move(series)); }
    void setSource(SeriesSource source) { source_ = std::move(source); }
    // How many points the last layout mapped: the shown ones, or their reduction to the plot's columns.
    int laidOutPoints() const { return laidOut_; }
    Style& style() { return style_; }

    void layout(const ChartLayout& layout) override;
    void paint(QPainter& painter) const override;

    // The outline of each filled run (made when first asked for after a layout).
    const std::vector<QPainterPath>& areas() const;

    // Several areas with nothing hidden are filled straight into the image together, a strip of columns
    // at a time: whether this one is drawn so, and the spans of its runs set up on a raster over the
    // painter's image, appended to `spans` from `used` on (which it moves past them).
    bool fillsStraight() const;
    void prepareStraight(QPainter& painter, std::vector<AreaRaster::Spans>& spans, size_t& used) const;

private:
    QLinearGradient gradient() const;
    void fillInto(AreaRaster& raster, const QLinearGradient& gradient) const;

    SeriesSource source_;
    Style style_;
    int laidOut_ = 0;
    ChartLayout layout_;
    mutable std::vector<QPainterPath> areas_;
    mutable bool areasReady_ = false;
    std::vector<double> xs_; // the drawn points' x, ascending
    // The line along the top of each area, flattened, and the baseline, for the raster.
    std::vector<std::vector<QPointF>> tops_;
    double base_ = 0;
    // The filled areas drawn once per layout, then only copied and cut at the reveal.
    mutable QImage image_;
    mutable bool imageReady_ = false;
};

} // namespace qv
