/*
 * Paints the chart from two cached images: one holds what the progress does not change, and each
 * paint event copies it into a frame and draws the marker and revealed lines over it. The painter
 * is built when first needed, from the current data and size. New data, a changed trend setting or
 * a resize drops both painter and still image, while a new progress only moves the reveal.
 */
#include "ui/exhibits/ExhibitLineChart.h"

#include "core/exhibits/CinematicSmoothing.h"
#include "core/util/Settings.h"

#include <cstring>

#include <QPainter>

namespace qv {

ExhibitLineChart::ExhibitLineChart(TaxonomyWindows windows, std::vector<ExhibitLine> lines,
    std::vector<ExhibitBand> bands, std::optional<ExhibitMarker> marker, std::optional<double> maximum, double progress,
    int height, QWidget* parent)
    : QWidget(parent)
    , windows_(std::move(windows))
    , lines_(std::move(lines))
    , bands_(std::move(bands))
    , marker_(std::move(marker))
    , maximum_(maximum)
    , progress_(progress)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Line chart"));
    // The trend choice changes the line values themselves, so the drawing is dropped and not just
    // repainted.
    Settings::shared().follow(Settings::chartTrendKey, this, [this] { invalidate(); });
}

ExhibitLineChart::~ExhibitLineChart() = default;

bool ExhibitLineChart::smoothed() const
{
    if (!Settings::shared().chartTrend())
        return false;
    std::vector<SparseSeries> series;
    series.reserve(lines_.size());
    for (const ExhibitLine& line : lines_)
        series.push_back(line.values);
    return CinematicSmoothing::canSmooth(series);
}

void ExhibitLineChart::setProgress(double progress)
{
    if (progress == progress_)
        return;
    progress_ = progress;
    // Without a painter the value waits in progress_, and ensurePainter() passes it on.
    if (painter_)
        painter_->setProgress(progress);
    update();
}

void ExhibitLineChart::setLines(std::vector<ExhibitLine> lines)
{
    lines_ = std::move(lines);
    invalidate();
}

void ExhibitLineChart::setBands(std::vector<ExhibitBand> bands)
{
    bands_ = std::move(bands);
    invalidate();
}

void ExhibitLineChart::invalidate()
{
    // frame_ may stay: each paint that uses it overwrites it in full.
    painter_.reset();
    still_ = QImage();
    update();
}

ExhibitLinePainter& ExhibitLineChart::ensurePainter(double ratio)
{
    // The ratio counts only while building; an existing painter keeps the one it was laid out for.
    if (!painter_) {
        painter_.emplace(windows_, lines_, bands_, marker_, maximum_, progress_, smoothed());
        painter_->layout(QSizeF(size()), ratio);
    }
    return *painter_;
}

const ExhibitLinePainter& ExhibitLineChart::painter()
{
    return ensurePainter(devicePixelRatioF());
}

void ExhibitLineChart::resizeEvent(QResizeEvent*)
{
    painter_.reset();
    still_ = QImage();
}

void ExhibitLineChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const double ratio = p.device()->devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // Catches the first paint and a changed pixel ratio, which need not come with a resize: 480 x
    // 220 going from ratio 1 to 1.5 needs 720 x 330 pixels.
    if (still_.size() != pixels) {
        painter_.reset();
        still_ = QImage();
    }
    ExhibitLinePainter& chart = ensurePainter(ratio);
    if (!chart.drawsAnything() || pixels.isEmpty())
        return;
    if (still_.isNull()) {
        still_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        still_.setDevicePixelRatio(ratio);
        still_.fill(Qt::transparent);
        QPainter layer(&still_);
        chart.paintStill(layer);
    }
    if (frame_.size() != still_.size()) {
        frame_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        frame_.setDevicePixelRatio(ratio);
    }
    // Both images have the same size and format, hence the same byte count. The copy replaces
    // every pixel, so the previous frame needs no clearing.
    std::memcpy(frame_.bits(), still_.constBits(), size_t(still_.sizeInBytes()));
    {
        // The inner scope ends this painter before frame_ itself is drawn.
        QPainter layer(&frame_);
        chart.paintMoving(layer);
    }
    p.drawImage(QPointF(0, 0), frame_);
}

} // namespace qv
