/*
 * Paints a button by hand and measures it to match. The pressed and released signals move press_
 * between 0 and 1, through the spring or at once under reduced motion, and each change repaints at
 * the opacity faceOpacity() derives from it. sizeHint() and paintEvent() add up the same text
 * advance, symbol size and gap, so a change to the label's layout has to be made in both.
 */
#include "ui/reveal/RevealButton.h"

#include "core/design/MotionSettings.h"
#include "ui/design/FocusMark.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelMotion.h"
#include "ui/design/VitrelPaint.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace qv {

namespace {

constexpr double symbolGap = 8;

double symbolSize(const QFont& font)
{
    // Ties the symbol to the font: an ascent of 12 gives 10.8, rounded to 11.
    return std::round(QFontMetricsF(font).ascent() * 0.9);
}

} // namespace

RevealButton::RevealButton(Kind kind, const QString& text, const QString& symbol, SymbolSide side, QWidget* parent)
    : QAbstractButton(parent)
    , kind_(kind)
    , symbol_(symbol)
    , side_(side)
    , animation_(new SpringAnimation(this))
{
    setText(text);
    VitrelUI::FocusMark::install(this, Vitrel::Radius::tick);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    // A button with a symbol alone gets no accessible name here, so its creator has to set one.
    if (!text.isEmpty())
        setAccessibleName(text);
    const auto animate = [this](bool down) {
        // Stopped first in both cases: a spring still running would go on writing press_ over the
        // value set below.
        animation_->stop();
        if (Vitrel::Motion::reduceMotion()) {
            press_ = down ? 1 : 0;
            update();
            return;
        }
        animation_->setMotion(Vitrel::Motion::control());
        // Starts from where the face is now, so a release at 0.6 runs from 0.6 down to 0 without a
        // jump.
        animation_->setStartValue(press_);
        animation_->setEndValue(down ? 1.0 : 0.0);
        animation_->start();
    };
    connect(this, &QAbstractButton::pressed, this, [animate] { animate(true); });
    connect(this, &QAbstractButton::released, this, [animate] { animate(false); });
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        press_ = v.toDouble();
        update();
    });
}

void RevealButton::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    update();
}

QFont RevealButton::labelFont() const
{
    return Vitrel::Typography::label(13, kind_ == Kind::primary ? QFont::DemiBold : QFont::Medium);
}

QColor RevealButton::labelColor() const
{
    switch (kind_) {
    case Kind::primary:
        return Vitrel::Palette::accentInk;
    case Kind::secondary:
        return Vitrel::Palette::textSecondary;
    case Kind::utility:
        return active_ ? Vitrel::Palette::accent : Vitrel::Palette::textTertiary;
    }
    // The switch covers each kind; this return serves only a value outside the enum.
    return Vitrel::Palette::textTertiary;
}

double RevealButton::faceOpacity() const
{
    if (!isEnabled())
        return 0.35;
    // The clamp keeps a spring that overshoots within the range: 0.5 gives 0.9, and 1.1 still
    // gives 0.8.
    return 1 - 0.2 * std::clamp(press_, 0.0, 1.0);
}

double RevealButton::textAdvance(const QFont& font) const
{
    if (text().isEmpty())
        return 0;
    // The cache is checked against the current text and font, so no setter has to reset it. The
    // initial -1 forces the first measurement.
    if (measured_ < 0 || text() != measuredText_ || font != measuredFont_) {
        measuredText_ = text();
        measuredFont_ = font;
        measured_ = QFontMetricsF(font).horizontalAdvance(measuredText_);
    }
    return measured_;
}

QSize RevealButton::sizeHint() const
{
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    double w = textAdvance(font);
    if (!symbol_.isEmpty())
        w += symbolSize(font) + (text().isEmpty() ? 0 : symbolGap);
    // Rounded up so that a fractional width does not cut the label. With text 60 wide, a symbol of
    // 11 and the gap of 8, the width is 79 + 28 = 107.
    return QSize(int(std::ceil(w + 2 * horizontalMargin)), int(std::ceil(metrics.height() + 2 * verticalMargin)));
}

void RevealButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

void RevealButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(faceOpacity());
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (kind_ == Kind::primary)
        p.fillPath(VitrelPaint::roundedRect(r, Vitrel::Radius::tick), Vitrel::Palette::accent);
    else
        VitrelPaint::fillAndStrokeInside(
            p, r, Vitrel::Radius::tick, Qt::transparent, Vitrel::Palette::strokeStrong, Vitrel::Metrics::hairline);

    const QFont font = labelFont();
    const QColor color = labelColor();
    const double textWidth = textAdvance(font);
    const double sym = symbol_.isEmpty() ? 0 : symbolSize(font);
    const double total = textWidth + sym + (sym > 0 && textWidth > 0 ? symbolGap : 0);
    // Centres text and symbol as one group: at a width of 107 and a total of 79, x starts at 14,
    // the horizontal margin.
    double x = (width() - total) / 2;
    const double cy = height() / 2.0;
    // Draws at x and then moves x past the symbol and its gap, so the calls below must stay in
    // reading order: leading symbol, text, trailing symbol.
    const auto drawSymbol = [&] {
        VitrelPaint::symbol(p, symbol_, QRectF(x, cy - sym / 2, sym, sym), color, 1.5);
        x += sym + (textWidth > 0 ? symbolGap : 0);
    };
    if (sym > 0 && side_ == SymbolSide::leading)
        drawSymbol();
    if (textWidth > 0) {
        p.setFont(font);
        p.setPen(color);
        // The extra pixel of width does not shift the text, which is aligned to the left.
        shaped_.draw(p, QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        x += textWidth + (sym > 0 ? symbolGap : 0);
    }
    if (sym > 0 && side_ == SymbolSide::trailing)
        drawSymbol();
}

} // namespace qv
