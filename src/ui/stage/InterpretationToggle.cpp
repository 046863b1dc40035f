/*
 * Paints a checkable button as a chevron and a line of text, with the button's checked flag as its
 * only state. A click or setOpen changes that flag, and the toggled signal then refreshes the
 * label and passes the change on. The size hint and the painting share the constants and the font
 * below, so they must change together.
 */
#include "ui/stage/InterpretationToggle.h"

#include "ui/design/FocusMark.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <cmath>

#include <QPainter>

namespace qv {

namespace {

constexpr double chevronBox = 10;
constexpr double gap = 8;
constexpr double padding = 6;

QFont textFont()
{
    return Vitrel::Typography::label(13, QFont::Medium);
}

} // namespace

InterpretationToggle::InterpretationToggle(bool isOpen, QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    // Set before the connection is made, so the starting state is not reported; the label is
    // therefore set by hand below.
    setChecked(isOpen);
    VitrelUI::FocusMark::install(this, Vitrel::Radius::tick);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setText(label(isOpen));
    // The label changes first, because the size hint measures it and listeners should find it up
    // to date.
    connect(this, &QAbstractButton::toggled, this, [this](bool open) {
        setText(label(open));
        updateGeometry();
        Q_EMIT openChanged(open);
    });
}

QString InterpretationToggle::label(bool isOpen)
{
    return isOpen ? closeText : openText;
}

QString InterpretationToggle::symbol(bool isOpen)
{
    return isOpen ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
}

QSize InterpretationToggle::sizeHint() const
{
    const QFontMetricsF metrics(textFont());
    // Rounded up so the text is not cut: an advance of 100.2 gives 118.2, hence 119.
    return QSize(int(std::ceil(chevronBox + gap + metrics.horizontalAdvance(text()))),
        int(std::ceil(metrics.height() + 2 * padding)));
}

void InterpretationToggle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = Vitrel::Palette::textSecondary;
    // Centred on the height: in a row 28 high the chevron covers 9 to 19.
    VitrelPaint::symbol(
        p, symbol(isOpen()), QRectF(0, height() / 2.0 - chevronBox / 2, chevronBox, chevronBox), color, 1.6);
    p.setFont(textFont());
    p.setPen(color);
    p.drawText(
        QRectF(chevronBox + gap, 0, width() - chevronBox - gap, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace qv
