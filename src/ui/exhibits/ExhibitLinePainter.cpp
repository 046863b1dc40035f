/*
 * Turns window series into placed bands, grid rules, labels and line marks, and paints them in a
 * still and a moving pass. The constructor fixes the data and the top value, layout() derives the
 * positions from them and the size, and setProgress() then shifts only the reveal. Painting
 * therefore needs a layout() first, which draw() runs by itself when size or pixel ratio differ.
 * Bands, labels, marker and lines share one mapping from window to x, which keeps them aligned.
 * With fewer than two windows nothing is laid out or painted.
 */
#include "ui/exhibits/ExhibitLinePainter.h"

#include "core/design/VitrelChartMath.h"
#include "core/exhibits/CinematicSmoothing.h"
#include "core/exhibits/ExhibitFormat.h"
#include "ui/design/Vitrel.h"
#include "ui/exhibits/ExhibitPalette.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

namespace qv {

namespace {

// A missing value and a NaN or infinite one are treated alike, as a gap.
bool finite(const std::optional<double>& v)
{
    return v && std::isfinite(*v);
}

// Gives the opaque colour that `color` would show over the background. Its own alpha counts too:
// alpha 0.5 at opacity 0.5 makes a = 0.25, so a red of 0.8 over a ground of 0.04 becomes 0.2 +
// 0.03 = 0.23.
QColor mixedOverBackground(const QColor& color, double opacity)
{
    const double a = std::clamp(color.alphaF() * opacity, 0.0, 1.0);
    const QColor ground = Vitrel::Palette::background;
    return QColor::fromRgbF(float(color.redF() * a + ground.redF() * (1 - a)),
        float(color.greenF() * a + ground.greenF() * (1 - a)), float(color.blueF() * a + ground.blueF() * (1 - a)));
}

QFont captionFont()
{
    return Vitrel::Typography::mono(8.5, QFont::DemiBold);
}

QFont markerFont()
{
    return Vitrel::Typography::mono(10, QFont::Medium);
}

} // namespace

ExhibitLinePainter::ExhibitLinePainter(TaxonomyWindows windows, std::vector<ExhibitLine> lines,
    std::vector<ExhibitBand> bands, std::optional<ExhibitMarker> marker, std::optional<double> maximum, double progress,
    bool trend)
    : windows_(std::move(windows))
    , lines_(std::move(lines))
    , bands_(std::move(bands))
    , marker_(std::move(marker))
    , maximum_(maximum)
    , progress_(progress)
    , trend_(trend)
{
    // The top comes from the measured values; smoothing is display-only and done once per data set.
    top_ = topValue(lines_, maximum_);
    if (trend_)
        for (ExhibitLine& line : lines_)
            line.values = CinematicSmoothing::smooth(line.values);
    // The window list, not the lines, sets the length of the chart; chartSeries() cuts longer
    // series to it.
    n_ = int(windows_.count());
}

ExhibitLinePainter::~ExhibitLinePainter() = default;
ExhibitLinePainter::ExhibitLinePainter(ExhibitLinePainter&&) noexcept = default;
ExhibitLinePainter& ExhibitLinePainter::operator=(ExhibitLinePainter&&) noexcept = default;

QFont ExhibitLinePainter::axisFont()
{
    return Vitrel::Typography::mono(9.5, QFont::Medium);
}

double ExhibitLinePainter::topValue(const std::vector<ExhibitLine>& lines, std::optional<double> maximum)
{
    double top = 0;
    if (finite(maximum)) {
        top = *maximum;
    } else {
        for (const ExhibitLine& line : lines)
            for (const auto& v : line.values)
                if (finite(v))
                    top = std::max(top, *v);
    }
    // The floor keeps divisions by the top defined when all values are missing, zero or negative.
    return std::max(top, 0.000001);
}

std::vector<ExhibitLinePainter::GridRule> ExhibitLinePainter::rateGrid(double top, const QRectF& plot)
{
    std::vector<GridRule> rules;
    const double step = VitrelChart::niceStep(top * 0.25, 0.1);
    // The slack saves the rule at the top from rounding: with a step of 0.1 and a top of 0.3, 3 *
    // 0.1 comes out slightly above 0.3 and would be dropped.
    const double limit = top + step * 0.001;
    if (limit < 0)
        return rules;
    // A step of 0.005 is half a percent and needs the decimal (\"0.5%\"); a step of 0.05 gives
    // \"5%\".
    const bool fine = step * 100 < 1;
    for (int k = 0;; ++k) {
        // Multiplied afresh each time, so rounding errors do not add up along the grid.
        const double g = k * step;
        if (g > limit)
            break;
        const double y = plot.bottom() - std::clamp(g / top, 0.0, 1.08) * plot.height();
        const QString label = fine ? QString::asprintf("%.1f%%", g * 100) : QString::asprintf("%.0f%%", g * 100);
        rules.push_back(
            {g, y, k == 0 ? 2.0 : 0.8, {label, QPointF(plot.left() - 7, y), Qt::AlignRight | Qt::AlignVCenter}});
    }
    return rules;
}

std::vector<int> ExhibitLinePainter::axisWindows(int m, double plotWidth)
{
    std::vector<int> out;
    if (m < 2)
        return out;
    // About one label per 120 units of width. A plot 400 wide with 24 windows gives k = 3 and c =
    // 3, hence windows 0, 11 and 23. Multiplying before dividing makes the last one exactly m - 1.
    const int k = int(plotWidth / 120);
    const int c = k < 3 ? 2 : std::min(k, 6);
    for (int i = 0; i < c; ++i)
        out.push_back(int((qint64(m) - 1) * i / (c - 1)));
    std::sort(out.begin(), out.end());
    // With fewer windows than labels the division repeats some: m = 3 and c = 6 give 0, 0, 0, 1,
    // 1, 2, which leaves 0, 1, 2.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<ExhibitLinePainter::Text> ExhibitLinePainter::windowAxis(
    const QRectF& plot, const std::vector<double>& xs, const QStringList& labels)
{
    std::vector<Text> out;
    const std::vector<int> shown = axisWindows(int(xs.size()), plot.width());
    for (size_t i = 0; i < shown.size(); ++i) {
        // The first label starts at its window and the last ends at its own, so neither sticks out
        // of the plot.
        const int w = shown[i];
        const Qt::Alignment horizontal
            = i == 0 ? Qt::AlignLeft : (i + 1 == shown.size() ? Qt::AlignRight : Qt::AlignHCenter);
        const QString label = w < labels.size() ? labels[w] : QString();
        const double x = xs[size_t(w)];
        // A centred label grows to both sides alike, so the nearer edge decides: in a plot from 46
        // to 446, a label at 146 has 2 * 100 = 200.
        const double room = horizontal == Qt::AlignLeft
            ? plot.right() - x
            : (horizontal == Qt::AlignRight ? x - plot.left() : 2 * std::min(x - plot.left(), plot.right() - x));
        out.push_back({ExhibitFormat::shortWindow(VitrelUI::KeptLine::cutAtLimit(label)), QPointF(x, plot.bottom() + 7),
            horizontal | Qt::AlignTop, std::max(room, 0.0)});
    }
    return out;
}

// Splits the progress into a position in window units. Progress 0.5 over 6 windows gives pos 2.5,
// base 2, next 3 and frac 0.5; at progress 1, base and next are both 5. A progress that is not
// finite counts as 0.
ExhibitLinePainter::Reveal ExhibitLinePainter::revealAt(double progress, int windows)
{
    Reveal r;
    r.p = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    r.pos = r.p * std::max(windows - 1, 0);
    r.base = int(std::floor(r.pos));
    r.next = std::min(r.base + 1, std::max(windows - 1, 0));
    r.frac = r.pos - r.base;
    return r;
}

ChartSeries ExhibitLinePainter::chartSeries(const SparseSeries& values, int windows, double top)
{
    const int count = int(std::min<qsizetype>(values.size(), windows));
    ChartSeries series;
    series.x.reserve(size_t(count));
    series.y.reserve(size_t(count));
    // An index outside the series counts as absent, so the first and last points need no case of
    // their own.
    const auto present = [&](int j) { return j >= 0 && j < count && finite(values[j]); };
    for (int j = 0; j < count; ++j) {
        double y = ChartSeries::missing;
        if (present(j) && (present(j - 1) || present(j + 1)))
            y = std::clamp(*values[j] / top, 0.0, 1.08) * top;
        // Gaps are appended too, so every window keeps its own point. The values 0.2, gap, 0.3,
        // 0.4 become gap, gap, 0.3, 0.4, and with a top of 0.4 a value of 0.5 is held at 1.08 *
        // 0.4 = 0.432.
        series.append(j, y);
    }
    return series;
}

double ExhibitLinePainter::x(int window) const
{
    // The first window lies on the left edge and the last on the right: in a plot from 46 with
    // width 422, window 2 of 5 is at 46 + 211 = 257. The lower limit of 1 avoids dividing by zero
    // for a single window.
    return plot_.left() + double(window) / std::max(n_ - 1, 1) * plot_.width();
}

double ExhibitLinePainter::y(double value) const
{
    // Uses the same limits as chartSeries(), so a value beyond the scale is placed where its line
    // is drawn.
    return plot_.bottom() - std::clamp(value / top_, 0.0, 1.08) * plot_.height();
}

void ExhibitLinePainter::layout(const QSizeF& size, double devicePixelRatio)
{
    size_ = size;
    ratio_ = devicePixelRatio;
    // The lists below are appended to, so without clearing, a second layout would double them.
    bandRects_.clear();
    grid_.clear();
    windowLabels_.clear();
    ghosts_.clear();
    revealedLines_.clear();
    if (n_ < 2)
        return;
    // The insets take 58 of the width, so a size of 50 would leave -8; the minimum of 1 keeps the
    // plot from turning inside out.
    plot_ = QRectF(insetLeading, insetTop, std::max(size.width() - insetLeading - insetTrailing, 1.0),
        std::max(size.height() - insetTop - insetBottom, 1.0));

    for (const ExhibitBand& band : bands_) {
        // Indices beyond the data are pulled to the nearest window. A band on a single window has
        // no width by itself and gets 2 units so that it can be seen.
        const int start = std::clamp(band.start, 0, n_ - 1);
        const int end = std::clamp(band.end, 0, n_ - 1);
        BandRect rect {
            QRectF(x(start), plot_.top(), std::max(x(end) - x(start), 2.0), plot_.height()), band.color, std::nullopt};
        // The caption's room runs to the plot's edge and not the band's; the clip in paintStill()
        // does the cutting at the band.
        if (band.label && rect.rect.width() > 70)
            rect.caption = Text {VitrelUI::KeptLine::cutAtLimit(*band.label).toUpper(),
                QPointF(rect.rect.left() + 5, plot_.top() + 3), Qt::AlignLeft | Qt::AlignTop,
                plot_.right() - rect.rect.left() - 5};
        bandRects_.push_back(std::move(rect));
    }
    grid_ = rateGrid(top_, plot_);
    std::vector<double> xs(static_cast<size_t>(n_));
    for (int j = 0; j < n_; ++j)
        xs[size_t(j)] = x(j);
    windowLabels_ = windowAxis(plot_, xs, windows_.labels);

    ChartLayout chart;
    chart.plot = plot_;
    chart.x = ChartScale {0, double(n_ - 1), plot_.left(), plot_.right()};
    // The range is reversed because y grows downwards: value 0 lies at the bottom and top_ at the
    // top.
    chart.y = ChartScale {0, top_, plot_.bottom(), plot_.top()};
    chart.devicePixelRatio = devicePixelRatio;
    chart.background = Vitrel::Palette::background;
    for (const ExhibitLine& line : lines_) {
        // One series for the ghost and the revealed line.
        const SeriesSource series(chartSeries(line.values, n_, top_));
        LineMark::Style style;
        style.color = line.color;
        style.width = line.width;
        if (line.dashed)
            style.dash = {VitrelChart::partnerDash[0], VitrelChart::partnerDash[1]};
        // Translucent strokes go through Qt's general path rasteriser, many times slower than an opaque
        // line: the lines are drawn opaque in their colour mixed over the exhibit's background instead,
        // which looks the same except where two lines cross.
        style.color = mixedOverBackground(line.color, line.opacity * VitrelChart::exhibitGhostOpacity);
        auto ghost = std::make_unique<LineMark>(series, style);
        // The style is reused, so width and dashes match the ghost; just the colour and the reveal
        // setting differ.
        style.color = mixedOverBackground(line.color, line.opacity);
        style.interpolateReveal = true;
        auto revealed = std::make_unique<LineMark>(series, style);
        ghost->layout(chart);
        revealed->layout(chart);
        ghosts_.push_back(std::move(ghost));
        revealedLines_.push_back(std::move(revealed));
    }
    // The marks are new and have not been given the reveal yet, so the stored progress is applied
    // to them.
    setProgress(progress_);
}

void ExhibitLinePainter::setProgress(double progress)
{
    progress_ = progress;
    reveal_ = revealAt(progress, n_);
    for (auto& line : revealedLines_) {
        // The position is in window units, like the x scale of the marks, and may fall between two
        // windows.
        line->setRevealX(reveal_.pos);
        line->setVisible(revealedShown());
    }
}

bool ExhibitLinePainter::markerShown() const
{
    // An index outside the windows is never shown. The slack lets a reveal that stops a rounding
    // error short, such as 6.9999 for window 7, still show the marker.
    return n_ >= 2 && marker_ && marker_->index >= 0 && marker_->index < n_ && reveal_.pos + 0.001 >= marker_->index;
}

std::optional<double> ExhibitLinePainter::markerX() const
{
    if (!markerShown())
        return std::nullopt;
    return x(marker_->index);
}

// The text is made anew on each call but carries the shared markerKept_, so its measurements last
// from frame to frame.
std::optional<ExhibitLinePainter::Text> ExhibitLinePainter::markerLabel() const
{
    const auto at = markerX();
    if (!at)
        return std::nullopt;
    // The label goes to the side with more room. In a plot from 46 to 468 a marker at 400 is past
    // the middle at 257, so its label ends at 394 and has 348 to fill.
    if (*at > plot_.center().x())
        return Text {marker_->label, QPointF(*at - 6, plot_.top() + 2), Qt::AlignRight | Qt::AlignTop,
            std::max(*at - 6 - plot_.left(), 0.0), markerKept_};
    return Text {marker_->label, QPointF(*at + 6, plot_.top() + 2), Qt::AlignLeft | Qt::AlignTop,
        std::max(plot_.right() - *at - 6, 0.0), markerKept_};
}

QString ExhibitLinePainter::shownText(const Text& text, const QFont& font)
{
    // Infinite room, the default that grid labels keep, means the text is not cut to a width.
    if (std::isfinite(text.room))
        return text.kept->fitted(text.text, font, text.room).text;
    return text.kept->drawn(text.text, font);
}

QRectF ExhibitLinePainter::textBox(const Text& text, const QFont& font)
{
    const QFontMetricsF metrics(font);
    // The width is that of the text after cutting, so a shortened label still ends or centres on
    // its anchor. A right-aligned text 24 wide anchored at 39 starts at 15.
    const double w = std::isfinite(text.room) ? text.kept->fitted(text.text, font, text.room).advance
                                              : text.kept->natural(text.text, font);
    const double h = metrics.height();
    double left = text.anchor.x();
    if (text.alignment & Qt::AlignRight)
        left -= w;
    else if (text.alignment & Qt::AlignHCenter)
        left -= w / 2;
    const double top = text.alignment & Qt::AlignVCenter ? text.anchor.y() - h / 2 : text.anchor.y();
    return QRectF(left, top, w, h);
}

void ExhibitLinePainter::drawText(QPainter& painter, const Text& text, const QFont& font, const QColor& color)
{
    // The box already accounts for the text's alignment, which is why the drawing below is left
    // and top aligned in every case.
    const QRectF box = textBox(text, font);
    painter.setFont(font);
    painter.setPen(color);
    // The line starts at the box's left edge with its baseline an ascent below the top, as a text drawn
    // at that baseline point; the slack keeps the box from clipping it.
    text.kept->draw(painter, box.adjusted(0, 0, box.height(), box.height()),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shownText(text, font));
}

void ExhibitLinePainter::drawRateGrid(QPainter& painter, const std::vector<GridRule>& grid, const QRectF& plot)
{
    const QFont font = axisFont();
    for (const GridRule& rule : grid) {
        painter.setPen(QPen(withOpacity(ExhibitPalette::rule, rule.opacityFactor), 1));
        painter.drawLine(QPointF(plot.left(), rule.y), QPointF(plot.right(), rule.y));
        drawText(painter, rule.label, font, Vitrel::Palette::textTertiary);
    }
}

void ExhibitLinePainter::drawWindowAxis(QPainter& painter, const std::vector<Text>& labels)
{
    const QFont font = axisFont();
    for (const Text& label : labels)
        drawText(painter, label, font, Vitrel::Palette::textTertiary);
}

void ExhibitLinePainter::paint(QPainter& painter) const
{
    paintStill(painter);
    paintMoving(painter);
}

void ExhibitLinePainter::paintStill(QPainter& painter) const
{
    if (n_ < 2)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const BandRect& band : bandRects_) {
        painter.fillRect(band.rect, band.color);
        if (band.caption) {
            // Neighbouring captions never run into each other: each stays inside its band.
            painter.save();
            // The clip stops 4 units before the band's right edge, and the restore lifts it again
            // so that the grid and the ghosts are not clipped.
            painter.setClipRect(band.rect.adjusted(0, 0, -4, 0));
            drawText(painter, *band.caption, captionFont(), Vitrel::Palette::textTertiary);
            painter.restore();
        }
    }
    drawRateGrid(painter, grid_, plot_);
    drawWindowAxis(painter, windowLabels_);
    // Every ghost lies under every revealed line, so the ghosts can be kept from frame to frame.
    for (const auto& ghost : ghosts_)
        ghost->paint(painter);
    painter.restore();
}

void ExhibitLinePainter::paintMoving(QPainter& painter) const
{
    if (n_ < 2)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The marker is drawn first, so the revealed lines pass over it. A marker position implies a
    // label, which makes the dereference below valid.
    if (const auto at = markerX()) {
        painter.setPen(QPen(withOpacity(ExhibitPalette::signal, 0.8), 1));
        painter.drawLine(QPointF(*at, plot_.top()), QPointF(*at, plot_.bottom()));
        drawText(painter, *markerLabel(), markerFont(), ExhibitPalette::signal);
    }
    for (const auto& line : revealedLines_)
        line->paint(painter);
    painter.restore();
}

void ExhibitLinePainter::draw(QPainter& painter, const QSizeF& size)
{
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The data is fixed at construction, so only size and ratio can outdate a layout. ratio_
    // starts at 0, which no real device ratio equals, so the first call lays out.
    if (size != size_ || ratio != ratio_)
        layout(size, ratio);
    paint(painter);
}

} // namespace qv
