/*
 * Draws a card with a title and an arrow centred on it as one run. The hint leaves 48 beside the
 * run and painting gives up only 32, so at the hinted width the title has 16 to spare and is not
 * elided.
 */
#include "ui/design/SecondaryButton.h"

#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace qv::VitrelUI {

namespace {
constexpr double arrowSize = 13;
constexpr double spacing = 9;
} // namespace

SecondaryButton::SecondaryButton(const QString& title, QWidget* parent)
    : PressableButton(parent, 0.97, Haptic::ImpactLight)
{
    setText(title);
    setFont(Vitrel::Typography::label(16, QFont::Medium));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SecondaryButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + spacing + arrowSize + 48)),
        int(std::ceil(metrics.height() + 36)));
}

QSize SecondaryButton::minimumSizeHint() const
{
    // At 120 wide the title still gets 120 - 32 - 9 - 13 = 66, and a longer one is elided.
    return QSize(120, sizeHint().height());
}

void SecondaryButton::paintFace(QPainter& p, const QRectF& r)
{
    VitrelPaint::card(
        p, r, Vitrel::Palette::surfaceHigh, Vitrel::Radius::control, withOpacity(Vitrel::Palette::cool, 0.28));
    const QFontMetricsF metrics(font());
    const double available = std::max(10.0, r.width() - 32 - spacing - arrowSize);
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, available);
    // Measured again after the cut, so that the arrow follows the text actually shown.
    const double titleWidth = metrics.horizontalAdvance(shown);
    // In a face from 0 to 300, a title of 100 makes a run of 122 that starts at 89, with the arrow
    // at 198.
    const double x = r.center().x() - (titleWidth + spacing + arrowSize) / 2;
    p.setFont(font());
    p.setPen(Vitrel::Palette::textPrimary);
    p.drawText(
        QRectF(x, r.top(), titleWidth + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    VitrelPaint::symbol(p, QStringLiteral("arrow.right"),
        QRectF(x + titleWidth + spacing, r.center().y() - arrowSize / 2, arrowSize, arrowSize),
        Vitrel::Palette::textPrimary, 1.6);
}

} // namespace qv::VitrelUI
