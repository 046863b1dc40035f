/*
 * Turns the bands into a cached layout of coloured cells and paints it up to the current progress.
 * A resize or a change of the trend setting drops the cache, and currentLayout() rebuilds it at
 * the next use; progress leaves it alone, so a reveal costs only repainting. layOut() and
 * visibleWindows() are static and depend on their arguments alone, apart from the shared palette
 * and helpers.
 */
#include "ui/exhibits/FingerprintField.h"

#include "core/exhibits/CinematicSmoothing.h"
#include "core/util/Settings.h"
#include "ui/design/Vitrel.h"
#include "ui/exhibits/ExhibitPalette.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

namespace qv {

namespace {

std::vector<SparseSeries> allSeries(const FingerprintVisual& visual)
{
    std::vector<SparseSeries> series;
    for (const auto& band : visual.bands)
        series.push_back(band.series);
    return series;
}

} // namespace

const QString FingerprintField::accessibleLabel
    = QStringLiteral("Signal families across the whole conversation history");

FingerprintField::FingerprintField(FingerprintVisual visual, double progress, double rowHeight, QWidget* parent)
    : QWidget(parent)
    , visual_(std::move(visual))
    , progress_(progress)
    , rowHeight_(rowHeight)
{
    // Ten bands at 22 give 220 + 24 = 244. The extra 24 lies below the plot, whose own height is
    // just the rows.
    setFixedHeight(int(std::ceil(rowHeight_ * double(visual_.bands.size()) + 24)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(accessibleLabel);
    // Switching the trend changes the cell values and so their colours, which are stored in the
    // layout; a repaint alone would show the old ones.
    Settings::shared().follow(Settings::chartTrendKey, this, [this] {
        layout_.reset();
        update();
    });
}

// Rounding up shows a window as soon as its share begins: 0.5 of 7 windows is 3.5, so 4 are
// painted. NaN and infinite progress count as 0.
int FingerprintField::visibleWindows(double progress, int windows)
{
    const double p = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    return std::min(windows, int(std::ceil(p * windows)));
}

bool FingerprintField::smoothed() const
{
    // The setting alone is not enough; the bands together must also be fit for smoothing.
    return Settings::shared().chartTrend() && CinematicSmoothing::canSmooth(allSeries(visual_));
}

FingerprintField::Layout FingerprintField::layOut(
    const FingerprintVisual& visual, double width, double rowHeight, bool smoothed)
{
    Layout out;
    const int n = int(visual.windows.count());
    out.windows = n;
    // Leaves before the pitch is computed, which divides by the window count.
    if (n == 0)
        return out;
    const double bands = double(visual.bands.size());
    // A width of 600 would give 204, so the cap of 176 applies and 424 is left for the plot. With
    // 53 windows the pitch is 8 and each cell is 7 wide.
    out.labelWidth = std::min(0.34 * width, 176.0);
    double plotWidth = width - out.labelWidth;
    if (plotWidth <= 1)
        plotWidth = 1;
    out.plot = QRectF(out.labelWidth, 0, plotWidth, rowHeight * bands);
    out.pitch = plotWidth / n;
    // The gap of 1 is kept only above a pitch of 4; narrower cells touch, and 0.6 keeps very dense
    // ones from vanishing.
    out.cellWidth = out.pitch > 4 ? std::max(out.pitch - 1, 0.6) : std::max(out.pitch, 0.6);
    // One scale for all bands, so brightness can be compared between rows.
    for (size_t i = 0; i < visual.bands.size(); ++i)
        out.brightness = i == 0 ? visual.bands[i].peak : std::max(out.brightness, visual.bands[i].peak);

    // Each band's label is cut to the label column as it is first drawn.
    for (size_t i = 0; i < visual.bands.size(); ++i)
        out.bandLabels.push_back(
            {visual.bands[i].label(), QPointF(out.labelWidth - 10, rowHeight * double(i) + rowHeight * 0.5),
                Qt::AlignRight | Qt::AlignVCenter, std::max(0.0, out.labelWidth - 10)});
    std::vector<SparseSeries> painted;
    for (const auto& band : visual.bands)
        painted.push_back(smoothed ? CinematicSmoothing::smooth(band.series) : band.series);
    // Windows form the outer loop because paintEvent() stops at the first cell past the reveal.
    for (int j = 0; j < n; ++j) {
        for (size_t i = 0; i < visual.bands.size(); ++i) {
            const SparseSeries& raw = visual.bands[i].series;
            // The measured series decides whether a cell exists, even when the smoothed one
            // supplies its value, so smoothing cannot fill a gap.
            if (j >= raw.size() || !raw[j] || !std::isfinite(*raw[j]))
                continue;
            const auto& value = j < painted[i].size() ? painted[i][j] : std::optional<double>();
            if (!value)
                continue;
            // With a brightness of 0.5, a value of 0.25 gives 0.12 + 0.88 * 0.5 = 0.56. A measured
            // zero keeps 0.12, which tells it apart from an unmeasured window.
            const double opacity = out.brightness > 0 ? 0.12 + 0.88 * std::min(*value / out.brightness, 1.0) : 0.12;
            out.cells.push_back({int(i), j,
                QRectF(out.labelWidth + out.pitch * j, rowHeight * double(i) + 2, out.cellWidth, rowHeight * 0.82),
                withOpacity(ExhibitPalette::family(visual.bands[i].id), std::clamp(opacity, 0.0, 1.0))});
        }
    }
    std::vector<double> xs(static_cast<size_t>(n));
    // Axis positions are the middle of each pitch, not of the slightly narrower cell.
    for (int k = 0; k < n; ++k)
        xs[size_t(k)] = out.labelWidth + out.pitch * (k + 0.5);
    out.axis = ExhibitLinePainter::windowAxis(out.plot, xs, visual.windows.labels);
    return out;
}

void FingerprintField::setProgress(double progress)
{
    if (progress == progress_)
        return;
    progress_ = progress;
    update();
}

// The reference points into the cache, so it must not be kept across a resize or a trend change.
const FingerprintField::Layout& FingerprintField::currentLayout()
{
    if (!layout_)
        layout_ = layOut(visual_, width(), rowHeight_, smoothed());
    return *layout_;
}

void FingerprintField::resizeEvent(QResizeEvent*)
{
    layout_.reset();
}

void FingerprintField::paintEvent(QPaintEvent*)
{
    const Layout& field = currentLayout();
    if (field.windows == 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont labelFont = Vitrel::Typography::label(11);
    for (const auto& label : field.bandLabels)
        ExhibitLinePainter::drawText(p, label, labelFont, Vitrel::Palette::textSecondary);
    const int visible = visibleWindows(progress_, field.windows);
    for (const Cell& cell : field.cells) {
        // Cells are ordered by window, so every later one is hidden too.
        if (cell.window >= visible)
            break;
        p.fillRect(cell.rect, cell.color);
    }
    ExhibitLinePainter::drawWindowAxis(p, field.axis);
}

} // namespace qv
