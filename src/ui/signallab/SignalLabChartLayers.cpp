/*
 * Draws three layers of a chart: a grid with its labels and baseline, shaded bands with captions
 * and dashed turn lines, and a vertical playhead. Each mark is built with a fixed min and max,
 * combines them with the shared ChartLayout into a Geometry in layout(), and reads that Geometry
 * in paint(). So layout() has to run before the first paint(), and again when the plot or the
 * vertical domain changes. The bands and the playhead also read the LabReveal last handed to
 * setReveal(), which moves the cutoff without a new layout.
 */
#include "ui/signallab/SignalLabChartLayers.h"

#include "ui/signallab/Lab.h"

#include <utility>

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

namespace qv {

namespace {

using namespace SignalLabChartMath;

// Takes just the plot rectangle and the top of the vertical domain from the layout. The horizontal
// window is the mark's own, so marks on one chart line up only when they are built with the same
// min and max.
Geometry geometryOf(const ChartLayout& layout, double min, double max)
{
    Geometry g;
    g.plot = layout.plot;
    g.min = min;
    g.max = max;
    g.yMax = layout.y.domainMax;
    return g;
}

// The top left corner of a w × h box whose given anchor stands at `at`.
std::pair<double, double> boxCorner(const QPointF& at, double w, double h, Qt::Alignment anchor)
{
    // With neither right nor centre set, x stays the left edge, and likewise y the top. A box 40
    // wide and 10 high at (100, 50), anchored right and vertically centred, gets the corner (60,
    // 45).
    double x = at.x(), y = at.y();
    if (anchor & Qt::AlignRight)
        x -= w;
    else if (anchor & Qt::AlignHCenter)
        x -= w / 2;
    if (anchor & Qt::AlignBottom)
        y -= h;
    else if (anchor & Qt::AlignVCenter)
        y -= h / 2;
    return {x, y};
}

// Draws one line of text with the point `at` on the given anchor of its box.
void anchoredText(QPainter& painter, const QPointF& at, const QString& text, Qt::Alignment anchor)
{
    const QFontMetricsF metrics(painter.font());
    const double w = metrics.horizontalAdvance(text);
    const double h = metrics.height();
    const auto [x, y] = boxCorner(at, w, h, anchor);
    // drawText() with a point puts the baseline there, not the top of the text, so the ascent is
    // added to the box's top.
    painter.drawText(QPointF(x, y + metrics.ascent()), text);
}

// The same for a text that is kept as measured and shaped, cut to `room`.
void anchoredText(QPainter& painter, VitrelUI::KeptLine& kept, const QPointF& at, const QString& text,
    Qt::Alignment anchor, double room)
{
    const QFontMetricsF metrics(painter.font());
    // A negative room counts as zero. The box below takes its width from the advance of the cut
    // text, so a shortened caption is still anchored by what is really drawn.
    const VitrelUI::KeptLine::Fit& fitted = kept.fitted(text, painter.font(), std::max(room, 0.0));
    const double w = fitted.advance;
    const double h = metrics.height();
    const auto [x, y] = boxCorner(at, w, h, anchor);
    // Drawn from the box's top left corner with its baseline an ascent below; the slack keeps the box
    // from clipping it.
    kept.draw(painter, QRectF(x, y, w + h, 2 * h), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, fitted.text);
}

QColor turnColor(SignalLabData::TurningPoint::Direction direction)
{
    return direction == SignalLabData::TurningPoint::Direction::recovery ? Lab::recovery : Lab::strain;
}

} // namespace

LabAxesMark::LabAxesMark(double min, double max, bool narrow)
    : min_(min)
    , max_(max)
    , narrow_(narrow)
{
}

void LabAxesMark::layout(const ChartLayout& layout)
{
    geometry_ = geometryOf(layout, min_, max_);
    grid_ = SignalLabChartMath::gridLabels(geometry_);
    dates_ = SignalLabChartMath::dateLabels(geometry_, narrow_);
}

void LabAxesMark::paint(QPainter& painter) const
{
    const QRectF plot = geometry_.plot;
    painter.save();
    // Antialiasing is off while the lines are drawn, so a thin horizontal line does not blur over
    // two rows of pixels, and is put back on before each run of text.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(withOpacity(Lab::fg, 0.055), 1));
    // Starts at 1, so the first grid label gets its text but no line; the stronger baseline along
    // the plot's bottom is drawn separately below.
    for (int i = 1; i < grid_.size(); ++i)
        painter.drawLine(QPointF(plot.left(), grid_[i].at.y()), QPointF(plot.right(), grid_[i].at.y()));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(Lab::mono(10.5));
    painter.setPen(withOpacity(Lab::fg, 0.38));
    for (const Label& label : grid_)
        anchoredText(painter, label.at, label.text, Qt::AlignRight | Qt::AlignVCenter);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(withOpacity(Lab::fg, 0.1), 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(withOpacity(Lab::fg, 0.46));
    for (const Label& label : dates_)
        anchoredText(painter, label.at, label.text, Qt::AlignCenter);
    painter.restore();
}

LabBandsMark::LabBandsMark(double min, double max, bool narrow, QList<SignalLabMath::Phase> phases,
    QList<SignalLabMath::Silence> silences, QList<SignalLabData::TurningPoint> turns)
    : min_(min)
    , max_(max)
    , narrow_(narrow)
    , phases_(std::move(phases))
    , silences_(std::move(silences))
    , turns_(std::move(turns))
{
    // Only the start of a phase's name can show in its caption.
    for (SignalLabMath::Phase& phase : phases_)
        phase.name = VitrelUI::KeptLine::cutAtLimit(phase.name);
    // One caption cache for each phase, matched by position in paint(). Building the vector by
    // count makes the entries in place and copies no KeptLine.
    phaseCaptions_ = std::vector<VitrelUI::KeptLine>(size_t(phases_.size()));
}

void LabBandsMark::layout(const ChartLayout& layout)
{
    geometry_ = geometryOf(layout, min_, max_);
}

void LabBandsMark::paint(QPainter& painter) const
{
    const Geometry& g = geometry_;
    const QRectF plot = g.plot;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Turns a band's two times into x positions and spans the plot's full height.
    auto bandRect = [&](const Band& band) {
        return QRectF(QPointF(g.x(band.lo), plot.top()), QPointF(g.x(band.hi), plot.bottom()));
    };

    painter.setFont(Lab::mono(9.5, QFont::Medium));
    const QList<Band> phases = phaseBands(phases_, g, reveal_.cutoff, reveal_.live, narrow_);
    for (qsizetype i = 0; i < phases.size(); ++i) {
        const Band& band = phases[i];
        const QRectF rect = bandRect(band);
        if (band.shaded)
            painter.fillRect(rect, withOpacity(Lab::fg, 0.022));
        // The band's position selects its cache, and the size check keeps the index inside the
        // vector whatever number of bands comes back.
        if (!band.label.isEmpty() && size_t(i) < phaseCaptions_.size()) {
            painter.setPen(withOpacity(Lab::fg, 0.42));
            // The caption is cut to the width of the plot, not of its band, so over a narrow band
            // it can run on to the right.
            anchoredText(painter, phaseCaptions_[size_t(i)], rect.topLeft() + QPointF(10, 10), band.label,
                Qt::AlignLeft | Qt::AlignTop, plot.width());
        }
    }

    painter.setFont(Lab::mono(9));
    for (const Band& band : silenceBands(silences_, g, reveal_.cutoff, reveal_.live)) {
        const QRectF rect = bandRect(band);
        // The gradient is given in the painter's own coordinates, so it has to run from this
        // rectangle's top to its bottom to fade over the whole band.
        QLinearGradient gradient(0, rect.top(), 0, rect.bottom());
        gradient.setColorAt(0, withOpacity(Lab::silence, 0.13));
        gradient.setColorAt(1, withOpacity(Lab::silence, 0.03));
        painter.fillRect(rect, gradient);
        if (!band.label.isEmpty()) {
            painter.setPen(withOpacity(Lab::fg, 0.4));
            anchoredText(
                painter, QPointF(rect.center().x(), rect.bottom() - 6), band.label, Qt::AlignHCenter | Qt::AlignBottom);
        }
    }

    for (const TurnMark& mark : turnMarks(turns_, g, reveal_.cutoff, narrow_)) {
        const QColor color = turnColor(mark.direction);
        const double x = g.x(mark.ts);
        // A turn that is not yet passed keeps its place on the chart but is much fainter, 0.16
        // against 0.7; its label follows with 0.25 against 0.9.
        QPen pen(withOpacity(color, mark.passed ? 0.7 : 0.16), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        pen.setDashPattern({2, 4}); // in pen widths, and the pen is 1 wide
        painter.setPen(pen);
        // The line starts 14 below the plot's top, leaving room for the label centred at 6.
        painter.drawLine(QPointF(x, plot.top() + 14), QPointF(x, plot.bottom()));
        if (mark.labelled) {
            painter.setPen(withOpacity(color, mark.passed ? 0.9 : 0.25));
            const bool recovery = mark.direction == SignalLabData::TurningPoint::Direction::recovery;
            anchoredText(painter, QPointF(x, plot.top() + 6),
                recovery ? QStringLiteral("RECOVERY") : QStringLiteral("STRAIN"), Qt::AlignCenter);
        }
    }
    painter.restore();
}

LabPlayheadMark::LabPlayheadMark(double min, double max)
    : min_(min)
    , max_(max)
{
}

void LabPlayheadMark::layout(const ChartLayout& layout)
{
    geometry_ = geometryOf(layout, min_, max_);
}

void LabPlayheadMark::paint(QPainter& painter) const
{
    // A default LabReveal is not live and has progress 1, so a playhead that was never given a
    // reveal draws nothing. It also disappears once progress reaches 1.
    if (!reveal_.live || reveal_.progress >= 1)
        return;
    const double x = geometry_.x(reveal_.cutoff);
    painter.save();
    painter.setPen(QPen(withOpacity(Lab::fg, 0.32), 1));
    painter.drawLine(QPointF(x, geometry_.plot.top()), QPointF(x, geometry_.plot.bottom()));
    painter.restore();
}

} // namespace qv
