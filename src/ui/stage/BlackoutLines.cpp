/*
 * Lays out a group of lines as a centred column and draws it from cached images. The constructor
 * measures each line and fixes its box; images are made later, when paint() first knows the pixel
 * ratio. Lines, size and tones stay fixed after construction, so a changed stage needs a new
 * object.
 */
#include "ui/stage/BlackoutLines.h"

#include "ui/design/Vitrel.h"

#include <algorithm>

#include <QPainter>

namespace qv {

BlackoutLines::BlackoutLines(QStringList lines, QSizeF size, bool finale)
    : lines_(std::move(lines))
    , size_(size)
    , finale_(finale)
{
    const double gap = spacing(size.width());
    QList<QSizeF> sizes;
    double total = 0;
    for (int i = 0; i < lines_.size(); ++i) {
        const BlackoutLine line(lines_[i], BlackoutLine::toneFor(i, int(lines_.size()), finale_), size_);
        sizes << line.textSize();
        total += sizes.last().height() + (i > 0 ? gap : 0);
    }
    // Heights of 60 and 40 with a gap of 16 total 116, so on a stage 900 high the boxes start at
    // 392 and 468. A group taller than the stage starts above its top edge.
    double y = (size_.height() - total) / 2;
    for (const QSizeF& s : sizes) {
        boxes_ << QRectF((size_.width() - s.width()) / 2, y, s.width(), s.height());
        y += s.height() + gap;
    }
}

double BlackoutLines::spacing(double stageWidth)
{
    return Vitrel::Metrics::clamp(12, 1.4, 20, stageWidth);
}

QList<BlackoutLine::Tone> BlackoutLines::tones() const
{
    QList<BlackoutLine::Tone> out;
    for (int i = 0; i < lines_.size(); ++i)
        out << BlackoutLine::toneFor(i, int(lines_.size()), finale_);
    return out;
}

QList<QRectF> BlackoutLines::textBoxes() const
{
    return boxes_;
}

void BlackoutLines::prepare(double ratio) const
{
    // Since the lines cannot change, a matching ratio and image count prove the cache current.
    if (ratio_ == ratio && images_.size() == size_t(lines_.size()))
        return;
    ratio_ = ratio;
    images_.clear();
    origins_.clear();
    for (int i = 0; i < lines_.size(); ++i) {
        QPointF origin;
        images_.push_back(BlackoutLine(lines_[i], BlackoutLine::toneFor(i, int(lines_.size()), finale_), size_)
                              .render(ratio, &origin));
        origins_.push_back(origin);
    }
}

void BlackoutLines::paintLine(QPainter& p, size_t i, double visibility) const
{
    const double v = std::clamp(visibility, 0.0, 1.0);
    if (v <= 0)
        return;
    const QRectF box = boxes_.at(qsizetype(i));
    // The image is larger than the text box by its glow margin, so its origin is subtracted to
    // land the text on the box.
    const QPointF at = box.topLeft() - origins_[i] + QPointF(0, (1 - v) * rise);
    const double before = p.opacity();
    // Multiplying keeps an opacity the caller has already set on the painter.
    p.setOpacity(before * v);
    p.drawImage(at, images_[i]);
    p.setOpacity(before);
}

} // namespace qv
