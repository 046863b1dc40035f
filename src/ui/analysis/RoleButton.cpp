#include "ui/analysis/RoleButton.h"

#include "ui/design/FocusMark.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <QFontMetricsF>
#include <QPainter>

namespace qv {

using namespace Vitrel;

RoleButton::RoleButton(const QString& title, ParticipantSelection::Role role, bool active, QWidget* parent)
    : PressableButton(parent)
    , role_(role)
    , active_(active)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Choosing a role is on the way to the sheet's action: Return goes on to it, Space chooses.
    VitrelUI::FocusMark::leaveReturnToWindow(this);
}

QFont RoleButton::titleFont() const
{
    return Typography::tracked(
        Typography::label(Typography::labelSm + 1.5, QFont::DemiBold), 0.04 * Typography::labelSm);
}

QSize RoleButton::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()))) + 24, int(std::ceil(metrics.height())) + 12);
}

double RoleButton::baseline() const
{
    const QFontMetricsF metrics(titleFont());
    return (sizeHint().height() - metrics.height()) / 2 + metrics.ascent();
}

void RoleButton::paintFace(QPainter& p, const QRectF& rect)
{
    const bool me = role_ == ParticipantSelection::Role::me;
    const QColor tint = me ? Palette::you : Palette::them;
    const QColor soft = me ? Palette::youSoft : Palette::themSoft;
    // The ring is the colour of the Them edge: with the keyboard on a chosen button, the chip stands a
    // gap inside the ring, so the ring shows on every choice.
    const double inset = active_ && showsFocus() ? VitrelUI::FocusMark::width + 1.5 : 0;
    VitrelPaint::card(p, rect.adjusted(inset, inset, -inset, -inset), active_ ? soft : Palette::elevated,
        Radius::chip - inset, active_ ? tint : Qt::transparent);
    p.setFont(titleFont());
    p.setPen(active_ ? tint : Palette::textSecondary);
    p.drawText(rect, Qt::AlignCenter, text());
}

} // namespace qv
