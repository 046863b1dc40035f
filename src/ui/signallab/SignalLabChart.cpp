/*
 * Turns a set of inputs into a chart scene and keeps reveal, hover and tooltip in step with it.
 * setInputs rebuilds the whole scene, while setReveal only updates the marks and the view's reveal
 * point. Hover arrives from two sides, the view's signal and setHover, and both store it in hover_
 * before refreshing the tooltip. rebuild ends by applying the stored reveal and hover again, so a
 * new scene shows the current state.
 */
#include "ui/signallab/SignalLabChart.h"

#include "core/signallab/SignalLabChartMath.h"
#include "ui/design/chart/ChartView.h"
#include "ui/signallab/Lab.h"
#include "ui/signallab/SignalLabChartLayers.h"
#include "ui/signallab/SignalLabTooltip.h"

#include <algorithm>
#include <limits>

#include <QFontMetricsF>

namespace qv {

namespace {

// A point without a value keeps its time and gets the missing marker; dropping it would hide the
// gap from the chart.
ChartSeries seriesOf(const SignalLabMath::Line& line)
{
    ChartSeries series;
    series.x.reserve(size_t(line.points.size()));
    series.y.reserve(size_t(line.points.size()));
    for (const SignalLabMath::Point& point : line.points)
        series.append(point.ts, point.value.value_or(ChartSeries::missing));
    return series;
}

} // namespace

SignalLabChart::SignalLabChart(QWidget* parent)
    : QWidget(parent)
    , view_(new ChartView(this))
    , tooltip_(new SignalLabTooltip(this))
{
    view_->setCrosshairColor(withOpacity(Lab::fg, 0.28));
    ChartScene& scene = view_->scene();
    scene.setBackground(Lab::sunk);
    // The shared layer's own axis drawing is switched off because rebuild adds a LabAxesMark to
    // the scene instead.
    for (ChartAxis* axis : {&scene.xAxis(), &scene.yAxis()}) {
        axis->labels = false;
        axis->grid = false;
        axis->baseline = false;
    }
    // The view is the source here, so it is not told to show the hover again; the instant is
    // stored, shown in the card and passed on.
    connect(view_, &ChartView::hoverChanged, this, [this](std::optional<double> x) {
        hover_ = x;
        refreshTooltip();
        Q_EMIT hoverChanged(x);
    });
    rebuild();
}

void SignalLabChart::setInputs(Inputs inputs)
{
    inputs_ = std::move(inputs);
    rebuild();
}

void SignalLabChart::setReveal(double cutoff, bool live, double progress)
{
    inputs_.cutoff = cutoff;
    inputs_.live = live;
    inputs_.progress = progress;
    applyReveal();
    if (hover_)
        refreshTooltip();
}

// The early return matters when an owner hands back the instant it has just received from
// hoverChanged: nothing is done twice. This path does not itself emit hoverChanged.
void SignalLabChart::setHover(std::optional<double> hover)
{
    if (hover == hover_)
        return;
    hover_ = hover;
    view_->showHover(hover);
    refreshTooltip();
}

void SignalLabChart::resizeEvent(QResizeEvent*)
{
    view_->setGeometry(rect());
    tooltip_->setGeometry(rect());
    // The card's x depends on the plot's width, so an open card has to be placed again.
    refreshTooltip();
}

// Clearing the scene ends the use of the previous marks, so bands_ and playhead_ must both be set
// anew before applyReveal reaches them.
void SignalLabChart::rebuild()
{
    ChartScene& scene = view_->scene();
    scene.clear();
    const Inputs& in = inputs_;
    const double min = in.range.min, max = in.range.max;
    scene.xAxis().min = min;
    // The axis ends one millisecond before the window's end but stays at least one long, so an
    // empty window still has a usable span.
    scene.xAxis().max = std::max(max - 1, min + 1);
    scene.yAxis().min = 0;
    const double ceiling = SignalLabChartMath::yMax(in.lines);
    scene.yAxis().max = ceiling;
    // The plot starts where the widest value label leaves room for it.
    const QFontMetricsF labels(Lab::mono(10.5));
    double widest = 0;
    for (const QString& text : SignalLabChartMath::gridTexts(ceiling))
        widest = std::max(widest, labels.horizontalAdvance(text));
    left_ = SignalLabChartMath::leftFor(widest);
    scene.setInsets({left_, SignalLabChartMath::top, SignalLabChartMath::right, SignalLabChartMath::bottom});

    scene.addMark(std::make_unique<LabAxesMark>(min, max, in.narrow));
    bands_ = static_cast<LabBandsMark*>(
        &scene.addMark(std::make_unique<LabBandsMark>(min, max, in.narrow, in.phases, in.silences, in.turns)));

    const int n = int(in.lines.size());
    const SignalLabChartMath::LineLook look = SignalLabChartMath::lineLook(n);
    auto focused = [&](const SignalLabMath::Line& line) { return in.focus && *in.focus == line.signal.label; };
    // Sorted as a copy, because the tooltip reads inputs_.lines in their given order. The focused
    // line is added last and the rest keep their order: A, B, C with B in focus becomes A, C, B.
    QList<SignalLabMath::Line> ordered = in.lines;
    std::stable_sort(ordered.begin(), ordered.end(),
        [&](const SignalLabMath::Line& a, const SignalLabMath::Line& b) { return !focused(a) && focused(b); });
    for (const SignalLabMath::Line& line : ordered) {
        const bool isFocused = focused(line);
        // Without a focus no line is dimmed. A focus that matches no label dims all of them.
        const bool dimmed = in.focus && !isFocused;
        const QColor color = Lab::hex(line.tone.color);
        ChartSeries series = seriesOf(line);
        // The area takes the series first, since addLine below moves it away. Smoothing and
        // tension have to equal the line's, or the fill's edge would part from the stroke.
        if (look.areas && !dimmed) {
            AreaMark::Style area;
            area.color = color;
            area.topOpacity = 0.11;
            area.bottomOpacity = 0;
            area.smoothed = in.smoothed;
            area.tension = 0.225;
            area.endsAtShownPoint = true;
            scene.addArea(series, area);
        }
        LineMark::Style style;
        style.color = color;
        style.width = isFocused ? look.focusedWidth : look.baseWidth;
        style.opacity = dimmed ? 0.1 : 0.95;
        for (const double d : line.tone.dash)
            style.dash.append(d);
        style.smoothed = in.smoothed;
        style.tension = 0.225;
        style.glow = look.glows && !dimmed;
        style.glowBlur = 3;
        style.glowOpacity = 0.35;
        style.endDot = look.endDots;
        style.endDotRadius = look.dotRadius;
        style.endDotRing = Lab::bg;
        style.cap = Qt::RoundCap;
        style.curveEndsAtShownPoint = true;
        scene.addLine(std::move(series), style, line.name);
    }
    playhead_ = static_cast<LabPlayheadMark*>(&scene.addMark(std::make_unique<LabPlayheadMark>(min, max)));
    // Laid out before the reveal is applied, and the reveal has to follow because the marks were
    // just created and know nothing of it yet.
    view_->relayout();
    applyReveal();
    refreshTooltip();
}

void SignalLabChart::applyReveal()
{
    const LabReveal reveal {inputs_.cutoff, inputs_.live, inputs_.progress};
    if (bands_)
        bands_->setReveal(reveal);
    if (playhead_)
        playhead_->setReveal(reveal);
    // When not live, the reveal point lies at infinity, so no part of a line is held back whatever
    // the cutoff says.
    view_->setRevealX(inputs_.live ? inputs_.cutoff : std::numeric_limits<double>::infinity());
}

// Without a hover the card is given no content. Otherwise the plot rectangle is derived from the
// same left_ that rebuild gave the scene, so the card's x lines up with the plotted data.
void SignalLabChart::refreshTooltip()
{
    if (!hover_) {
        tooltip_->showCard(std::nullopt, 0);
        return;
    }
    SignalLabChartMath::Geometry g;
    g.plot = SignalLabChartMath::plotRect(QSizeF(size()), left_);
    g.min = inputs_.range.min;
    g.max = inputs_.range.max;
    g.yMax = SignalLabChartMath::yMax(inputs_.lines);
    tooltip_->showCard(
        SignalLabChartMath::tooltip(inputs_.lines, *hover_, inputs_.range.min, inputs_.range.max, inputs_.smoothed),
        g.x(*hover_));
}

} // namespace qv
