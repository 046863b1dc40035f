/*
 * Paints two bars per slice on a shared baseline, with labels under the two ends. draws() is the
 * one gate for size, visibility and painting, so a strip with nothing to show also takes no
 * height. barHeight() divides by the peak and needs one above 0, which the gate ensures before
 * paintEvent calls it.
 */
#include "ui/stage/VolumeStrip.h"

#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

namespace qv {

namespace {

constexpr double gap = 3;
constexpr double labelGap = 5;
constexpr double labelSize = 9;

double labelHeight()
{
    return std::ceil(QFontMetricsF(VitrelUI::SystemLabel::font(labelSize)).height());
}

} // namespace

VolumeStrip::VolumeStrip(QList<Entry> series, QWidget* parent)
    : QWidget(parent)
    , series_(std::move(series))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is worked out once, which is enough because series_ does not change after
    // construction.
    setFixedHeight(sizeHint().height());
    setVisible(draws(series_));
    setAccessibleName(QString());
}

double VolumeStrip::peak(const QList<Entry>& series)
{
    double top = 0;
    for (const Entry& e : series)
        top = std::max({top, e.you, e.them});
    return top;
}

bool VolumeStrip::draws(const QList<Entry>& series)
{
    return series.size() >= 2 && peak(series) > 0;
}

double VolumeStrip::barHeight(double value, double peak)
{
    // With a peak of 100, a value of 50 gives 22 and a value of 1 gives 0.44, raised to 2; a 0
    // also shows as a bar of 2.
    return std::max(value * barsHeight / peak, 2.0);
}

bool VolumeStrip::hasEndLabels(const QList<Entry>& series)
{
    // Both ends need a label; with one missing, neither is drawn and sizeHint() reserves no room.
    return !series.isEmpty() && series.first().label && series.last().label;
}

QSize VolumeStrip::sizeHint() const
{
    if (!draws(series_))
        return QSize(0, 0);
    const double h = barsHeight + (hasEndLabels(series_) ? labelGap + labelHeight() : 0);
    return QSize(200, int(std::ceil(h)));
}

QSize VolumeStrip::minimumSizeHint() const
{
    return QSize(40, sizeHint().height());
}

void VolumeStrip::paintEvent(QPaintEvent*)
{
    if (!draws(series_))
        return;
    QPainter p(this);
    const double top = peak(series_);
    const qsizetype n = series_.size();
    // For a width of 200 and 5 slices, the 4 gaps take 12, a slot is 37.6 and a bar 18.3: two bars
    // and the 1 point between them fill the slot.
    const double slot = (width() - gap * double(n - 1)) / double(n);
    // The lower bound applies once a slot is narrower than 2 points and keeps the bar width
    // positive.
    const double bar = std::max((slot - 1) / 2, 0.5);
    const QColor you = withOpacity(Vitrel::Palette::you, 0.85);
    const QColor them = withOpacity(Vitrel::Palette::them, 0.55);
    for (qsizetype i = 0; i < n; ++i) {
        const double x = double(i) * (slot + gap);
        const double hy = barHeight(series_[i].you, top);
        const double ht = barHeight(series_[i].them, top);
        // y grows downwards, so the bar's height is taken off the baseline to make it stand on it.
        p.fillRect(QRectF(x, barsHeight - hy, bar, hy), you);
        p.fillRect(QRectF(x + bar + 1, barsHeight - ht, bar, ht), them);
    }
    if (!hasEndLabels(series_))
        return;
    const QFont font = VitrelUI::SystemLabel::font(labelSize);
    const QRectF labels(0, barsHeight + labelGap, width(), labelHeight());
    const QString first = VitrelUI::sentenceCase(*series_.first().label);
    const QString last = VitrelUI::sentenceCase(*series_.last().label);
    // Each label gets half the width less 4 points: at 200 they span 0 to 96 and 104 to 200, so
    // long labels shrink before they can meet.
    const QRectF half(labels.left(), labels.top(), labels.width() / 2 - 4, labels.height());
    VitrelPaint::fittedText(p, half, first, font, Vitrel::Palette::textQuaternary, 0.8);
    VitrelPaint::fittedText(p, half.translated(labels.width() / 2 + 4, 0), last, font, Vitrel::Palette::textQuaternary,
        0.8, Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace qv
