/*
 * Paints the closing lines from one clock: clock_ feeds seconds_, and visibility() derives from
 * that time how far each line has come in. setShown() starts or resets the clock, complete() jumps
 * past its end, and relayout() recomputes the text boxes when the stage size changes. The lines
 * are laid out on the whole stage but the widget is only a strip as tall as their text, so
 * paintEvent() shifts from one to the other.
 */
#include "ui/reveal/FinaleLines.h"

#include <algorithm>
#include <cmath>

#include <QEasingCurve>
#include <QPainter>

namespace qv {

namespace {

const QEasingCurve& arrival()
{
    // Built once, as visibility() asks for it for each line on every frame.
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.16, 1), QPointF(0.3, 1), QPointF(1, 1));
        return c;
    }();
    return curve;
}

} // namespace

FinaleLines::FinaleLines(QStringList lines, QSizeF stage, double fadeInSeconds, bool reduceMotion, QWidget* parent)
    : QWidget(parent)
    , texts_(std::move(lines))
    , stage_(stage)
    , fadeIn_(fadeInSeconds)
    , reduceMotion_(reduceMotion)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(texts_.join(QLatin1Char(' ')));
    clock_.setStartValue(0.0);
    clock_.setEndValue(1.0);
    connect(&clock_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // Turns the clock's 0 to 1 into seconds: 0.5 of a 2000 ms run is 1 s.
        seconds_ = v.toDouble() * clock_.duration() / 1000.0;
        update();
    });
    relayout();
}

double FinaleLines::visibility(int i, double seconds, double fadeInSeconds, bool reduceMotion)
{
    // Under reduced motion the index is ignored: all lines fade together within 0.2 s.
    if (reduceMotion) {
        const double t = std::clamp(seconds / 0.2, 0.0, 1.0);
        return QEasingCurve(QEasingCurve::OutQuad).valueForProgress(t);
    }
    const double start = i * BlackoutLines::staggerSeconds;
    // Without a fade each line switches on at its start, which also avoids dividing by zero.
    if (fadeInSeconds <= 0)
        return seconds >= start ? 1 : 0;
    const double t = std::clamp((seconds - start) / fadeInSeconds, 0.0, 1.0);
    return std::clamp(arrival().valueForProgress(t), 0.0, 1.0);
}

void FinaleLines::setShown(bool shown)
{
    // Repeating the current state must not restart the entrance.
    if (shown == shown_)
        return;
    shown_ = shown;
    clock_.stop();
    seconds_ = 0;
    if (shown_) {
        // Long enough for the last line to finish: three lines need the fade plus two staggers.
        // The maximum keeps an empty list from counting as minus one.
        const double total
            = reduceMotion_ ? 0.2 : fadeIn_ + BlackoutLines::staggerSeconds * std::max<qsizetype>(0, texts_.size() - 1);
        clock_.setDuration(std::max(1, int(std::ceil(total * 1000))));
        clock_.start();
    }
    update();
}

void FinaleLines::complete()
{
    if (!shown_)
        return;
    clock_.stop();
    seconds_ = 1e9;
    update();
}

void FinaleLines::setStageSize(QSizeF stage)
{
    if (stage == stage_)
        return;
    stage_ = stage;
    relayout();
}

void FinaleLines::relayout()
{
    lines_ = BlackoutLines(texts_, stage_, true);
    bounds_ = QRectF();
    for (const QRectF& box : lines_.textBoxes())
        bounds_ = bounds_.isNull() ? box : bounds_.united(box);
    // New text boxes can change the strip's height, so the layout has to ask for the size again.
    updateGeometry();
    update();
}

QSize FinaleLines::sizeHint() const
{
    return QSize(int(std::ceil(stage_.width())), int(std::ceil(bounds_.height() + 2 * BlackoutLines::rise)));
}

QSize FinaleLines::minimumSizeHint() const
{
    // The width may shrink below the stage's, but the height is held so no line is cut off.
    return QSize(0, sizeHint().height());
}

void FinaleLines::paintEvent(QPaintEvent*)
{
    if (!shown_ && seconds_ <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The group is laid out on the stage; its lines sit centred in this strip.
    p.translate((width() - stage_.width()) / 2, BlackoutLines::rise - bounds_.top());
    // A stopped clock on shown lines means the entrance is over, so a huge time stands in and
    // every line is fully visible.
    const double seconds = clock_.state() == QAbstractAnimation::Running ? seconds_ : (shown_ ? 1e9 : 0.0);
    lines_.paint(
        p, devicePixelRatioF(), [&](int i) { return shown_ ? visibility(i, seconds, fadeIn_, reduceMotion_) : 0.0; });
}

} // namespace qv
