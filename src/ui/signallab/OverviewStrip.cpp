/*
 * Paints a miniature of the whole time span with a window marking the visible range. setInputs
 * stores the data and sets the window's target through slot; when the range has changed, an
 * animation moves shownFrame_ there, repainting at each step. The paint event reads the data from
 * inputs_ but the window from shownFrame_, so the two can differ during a slide.
 */
#include "ui/signallab/OverviewStrip.h"

#include "ui/design/VitrelPaint.h"
#include "ui/signallab/Lab.h"

#include <algorithm>

#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace qv {

namespace {

QEasingCurve slideCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // Two control points, then the end point, which an easing curve needs at (1, 1). The slide
    // starts fast and settles slowly.
    curve.addCubicBezierSegment(QPointF(0.2, 0.7), QPointF(0.2, 1.0), QPointF(1, 1));
    return curve;
}

} // namespace

OverviewStrip::OverviewStrip(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    frame_.setDuration(500);
    frame_.setEasingCurve(slideCurve());
    connect(&frame_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        shownFrame_ = value.toRectF();
        update();
    });
}

// Maps the range to a left edge and a width. For a span of 0 to 1000, a range of 250 to 500 and a
// width of 200, that is 50 and 50. The width never drops below 0.6 percent of the strip, 1.2 here,
// so a tiny range stays visible; an empty span puts the edge at 0.
std::pair<double, double> OverviewStrip::slot(const Inputs& in, double width)
{
    const double span = in.allEnd - in.allStart;
    auto x = [&](double t) { return span > 0 ? width * (t - in.allStart) / span : 0.0; };
    const double x0 = x(in.range.min);
    return {x0, std::max(0.006 * width, x(in.range.max) - x0)};
}

void OverviewStrip::setInputs(Inputs inputs)
{
    // The first inputs have no earlier place to slide from, so they set the frame directly.
    const bool moved = placed_ && (inputs.range.min != inputs_.range.min || inputs.range.max != inputs_.range.max);
    inputs_ = std::move(inputs);
    // The frame is kept as fractions of the width, so a resize needs no animation.
    const auto [x0, w] = slot(inputs_, 1.0);
    const QRectF target(x0, 0, w, 1);
    if (moved) {
        frame_.stop();
        // Starting from the frame as shown lets a change in the middle of a slide carry on without
        // a jump.
        frame_.setStartValue(shownFrame_);
        frame_.setEndValue(target);
        frame_.start();
    } else if (frame_.state() != QAbstractAnimation::Running) {
        shownFrame_ = target;
    }
    placed_ = true;
    update();
}

void OverviewStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double W = width(), H = height();
    const QPainterPath frame = VitrelPaint::roundedRect(QRectF(rect()), 8);
    p.setClipPath(frame);
    p.fillRect(rect(), Lab::sunk);

    const Inputs& in = inputs_;
    const qsizetype n = in.volume.size();
    // Two samples are the least that make an outline, and they keep n - 1 below from being zero.
    if (n >= 2) {
        QPainterPath area(QPointF(0, H));
        for (qsizetype i = 0; i < n; ++i)
            area.lineTo(W * double(i) / double(n - 1), H - 0.875 * H * in.volume[i]);
        area.lineTo(W, H);
        area.closeSubpath();
        p.fillPath(area, withOpacity(Lab::fg, 0.09));

        const auto [x0, w] = slot(in, W);
        p.save();
        // Intersecting keeps the rounded clip set above; replacing it would let the tint run into
        // the corners.
        p.setClipRect(QRectF(x0, 0, w, H), Qt::IntersectClip);
        p.setOpacity(0.55);
        QLinearGradient tint(0, 0, W, 0);
        tint.setColorAt(0, Lab::you);
        tint.setColorAt(1, Lab::them);
        p.fillPath(area, tint);
        p.restore();

        const double span = in.allEnd - in.allStart;
        auto x = [&](double t) { return span > 0 ? W * (t - in.allStart) / span : 0.0; };
        if (in.phases.size() >= 2) {
            QPen pen(withOpacity(Lab::fg, 0.22), 0.6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            pen.setMiterLimit(10);
            // Dash lengths count in pen widths, so dividing by 0.6 gives dashes and gaps of 2
            // points.
            pen.setDashPattern({2 / 0.6, 2 / 0.6});
            p.setPen(pen);
            // Starts at the second phase, so lines mark the boundaries between phases and not the
            // start of the first.
            for (qsizetype i = 1; i < in.phases.size(); ++i) {
                const double px = x(in.phases[i].start);
                p.drawLine(QPointF(px, 0), QPointF(px, H));
            }
        }
        p.setPen(Qt::NoPen);
        for (const SignalLabData::TurningPoint& turn : in.turns) {
            p.setBrush(
                turn.direction == SignalLabData::TurningPoint::Direction::recovery ? Lab::recovery : Lab::strain);
            p.drawEllipse(QRectF(x(turn.ts) - 1.6, 3, 3.2, 3.2));
        }
    }

    // Scales the stored fractions to the current width. This stands outside the volume check, so
    // the window shows even without a curve.
    const QRectF window(shownFrame_.x() * W, 0, shownFrame_.width() * W, H);
    p.fillRect(window, withOpacity(Lab::fg, 0.04));
    p.fillRect(QRectF(window.left(), 0, 1, H), withOpacity(Lab::fg, 0.55));
    p.fillRect(QRectF(window.right() - 1, 0, 1, H), withOpacity(Lab::fg, 0.55));

    p.setClipping(false);
    p.setPen(QPen(Lab::hair, 1));
    p.setBrush(Qt::NoBrush);
    // The radius shrinks by the same half point as the inset, keeping the border parallel to the
    // clipped corners.
    p.drawPath(VitrelPaint::roundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7.5));
}

} // namespace qv
