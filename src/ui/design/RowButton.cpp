/*
 * Draws a pill-shaped button whose colours follow from its kind, with the title and an optional
 * symbol centred as one run. sizeHint() and paintFace() add up the same parts: the title, two side
 * paddings and, when the symbol can be drawn, its size and gap. Change one sum and the other must
 * follow, or titles are cut at the hinted size. Both take the title's width from the same kept
 * line, title_.
 */
#include "ui/design/RowButton.h"

#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace qv::VitrelUI {

namespace {
constexpr double symbolSize = 10;
constexpr double spacing = 5;
constexpr double padH = 14;
constexpr double padV = 8;
} // namespace

RowButton::RowButton(const QString& title, Kind kind, const QString& symbol, QWidget* parent)
    : PressableButton(parent, 0.97, Haptic::ImpactLight)
    , kind_(kind)
    , symbol_(symbol)
{
    setText(title);
    setFont(Vitrel::Typography::label(13, kind == Kind::Lead ? QFont::DemiBold : QFont::Medium));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QColor RowButton::foreground() const
{
    switch (kind_) {
    case Kind::Lead:
        return Vitrel::Palette::accentInk;
    case Kind::Danger:
        return Vitrel::Palette::caution;
    case Kind::Quiet:
        break;
    }
    return Vitrel::Palette::textPrimary;
}

QColor RowButton::fill() const
{
    // Quiet and Danger share one faint fill; text and border colours alone tell them apart.
    return kind_ == Kind::Lead ? Vitrel::Palette::accent : colorFromLabHex(0xFFFFFF, 0.06);
}

QColor RowButton::border() const
{
    switch (kind_) {
    case Kind::Lead:
        return Qt::transparent;
    case Kind::Danger:
        return withOpacity(Vitrel::Palette::caution, 0.35);
    case Kind::Quiet:
        break;
    }
    return Vitrel::Palette::stroke;
}

QSize RowButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    double width = title_.natural(text(), font()) + 2 * padH;
    if (VitrelPaint::hasSymbol(symbol_))
        width += symbolSize + spacing;
    // A title 60 wide with a drawable symbol asks for 60 + 28 + 15 = 103. Fractions round up,
    // since rounding down would leave the title short of room.
    return QSize(int(std::ceil(width)), int(std::ceil(metrics.height() + 2 * padV)));
}

QSize RowButton::minimumSizeHint() const
{
    // A layout may squeeze the button to 64 wide, or to its hint when that is less; paintFace()
    // then cuts the title to fit.
    return QSize(std::min(sizeHint().width(), 64), sizeHint().height());
}

void RowButton::paintFace(QPainter& p, const QRectF& r)
{
    VitrelPaint::fillAndStrokeInside(p, r, Vitrel::Radius::pill, fill(), border(), Vitrel::Metrics::hairline);
    // A symbol the design cannot draw takes no room, so the title stays centred.
    const bool hasSymbol = VitrelPaint::hasSymbol(symbol_);
    const double extra = hasSymbol ? symbolSize + spacing : 0;
    // Narrow buttons would give a negative width, so it stops at 0: 40 wide with a symbol leaves
    // 40 - 28 - 15 = -3.
    const KeptLine::Fit& shown = title_.fitted(text(), font(), std::max(0.0, r.width() - 2 * padH - extra));
    const double width = shown.advance + extra;
    // In a face from 0 to 120, a title of 50 with a symbol makes a run of 65 that starts at 27.5;
    // the title then starts at 42.5.
    double x = r.center().x() - width / 2;
    if (hasSymbol) {
        VitrelPaint::symbol(
            p, symbol_, QRectF(x, r.center().y() - symbolSize / 2, symbolSize, symbolSize), foreground(), 1.6);
        x += extra;
    }
    p.setFont(font());
    p.setPen(foreground());
    title_.draw(p, QRectF(x, r.top(), width - extra + 1, r.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown.text);
}

double RowButton::focusRadius() const
{
    return Vitrel::Radius::pill;
}

} // namespace qv::VitrelUI
