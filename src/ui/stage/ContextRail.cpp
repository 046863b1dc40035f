/*
 * Lays out the role label and the dates on one line, the progress rail below them and, when there
 * is one, the footer. The rail widget keeps no progress of its own: at each paint it asks its
 * owner, so a change of progress is one stored number and a repaint, with no new layout. The
 * constructor, the setter and the drawing arithmetic pass through the same clamp, so the filled
 * line and the dot agree.
 */
#include "ui/stage/ContextRail.h"

#include "core/stage/StageText.h"
#include "ui/design/Mono.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/stage/ClampedText.h"

#include <algorithm>
#include <cmath>

#include <QBoxLayout>
#include <QPainter>

namespace qv {

namespace {

// Draws the track, the filled part and the dot for its owner. The owner also becomes its parent
// through the layout, so the plain pointer stays valid for as long as the rail can paint.
class Rail : public QWidget
{
public:
    explicit Rail(const ContextRail* owner)
        : owner_(owner)
    {
        // Tall enough for the dot: with the middle at 3 and a radius of 2.5, it spans 0.5 to 5.5.
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setObjectName(QStringLiteral("progressRail"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The track keeps the dot's radius clear at either end, so the dot on its end is never cut
        // by the rail's own edge (at the start and once the scene has played through).
        p.translate(ContextRail::dotRadius, 0);
        // A rail 100 wide leaves a 95-point track; one narrower than the dot gets a track of 0
        // instead of a negative width.
        const double w = std::max(0.0, width() - 2 * ContextRail::dotRadius);
        const double mid = height() / 2.0;
        p.fillRect(QRectF(0, mid - 0.5, w, 1), Vitrel::Palette::trackInactive);
        p.fillRect(QRectF(0, mid - 0.5, ContextRail::filledWidth(w, owner_->progress()), 1), Vitrel::Palette::accent);
        p.setPen(Qt::NoPen);
        p.setBrush(Vitrel::Palette::accent);
        // In widget coordinates, on that 100-point rail, the dot starts at 0 for progress 0 and at
        // 95 for progress 1, touching each edge without crossing it.
        p.drawEllipse(QRectF(ContextRail::dotLeft(w, owner_->progress()), mid - ContextRail::dotRadius,
            2 * ContextRail::dotRadius, 2 * ContextRail::dotRadius));
    }

private:
    const ContextRail* owner_;
};

} // namespace

QString ContextRail::datesText(const FindingFrame& frame)
{
    if (frame.startLabel == frame.endLabel)
        return frame.startLabel;
    return frame.startLabel + QStringLiteral(" to ") + frame.endLabel;
}

double ContextRail::clampedProgress(double progress)
{
    // Comparing with > comes first because it is false for NaN, which then takes the 0 branch.
    return progress > 0 ? std::min(progress, 1.0) : 0.0;
}

double ContextRail::filledWidth(double width, double progress)
{
    return width * clampedProgress(progress);
}

double ContextRail::dotLeft(double width, double progress)
{
    return filledWidth(width, progress) - dotRadius;
}

ContextRail::ContextRail(const FindingFrame& frame, double progress, QWidget* parent)
    : QWidget(parent)
    , frame_(frame)
    , progress_(clampedProgress(progress))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(9);
    auto* header = new QHBoxLayout;
    header->setSpacing(0);
    auto* role = new VitrelUI::SystemLabel(StageText::shown(frame.roleLabel, StageText::labelLength));
    role->setObjectName(QStringLiteral("roleLabel"));
    header->addWidget(role, 0, Qt::AlignBottom);
    // The least gap between the two labels; the stretch after it takes the rest and pushes the
    // dates to the right.
    header->addSpacing(10);
    header->addStretch(1);
    auto* dates = new VitrelUI::Mono(
        StageText::shown(datesText(frame), StageText::labelLength), 11, 0, Vitrel::Palette::textSecondary);
    dates->setObjectName(QStringLiteral("dates"));
    dates->setFixed(true);
    header->addWidget(dates, 0, Qt::AlignBottom);
    stack->addLayout(header);
    rail_ = new Rail(this);
    stack->addWidget(rail_);
    if (!frame.footer.isEmpty()) {
        QStringList pieces;
        for (const QString& entry : frame.footer)
            pieces << StageText::shown(entry, StageText::labelLength).toUpper();
        auto* footer = new ClampedText(pieces, QStringLiteral("  \u00B7  "),
            Vitrel::Typography::tracked(Vitrel::Typography::mono(9.5), 1.2), Vitrel::Palette::textQuaternary);
        footer->setObjectName(QStringLiteral("footer"));
        stack->addWidget(footer);
    }
}

void ContextRail::setProgress(double progress)
{
    const double p = clampedProgress(progress);
    // Both values are already clamped, so moving from 1.0 to 1.2 compares equal and causes no
    // repaint.
    if (p == progress_)
        return;
    progress_ = p;
    rail_->update();
}

} // namespace qv
