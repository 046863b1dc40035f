/*
 * Draws a title with either a symbol or a spinner beside it, centred as one group. The busy and
 * enabled flags are kept apart from the widget's own enabled state: refreshEnabled() combines them
 * and runs the spinner's timer, while the face's opacity reads the flags themselves. Painting then
 * walks x from left to right through the group.
 */
#include "ui/design/PrimaryButton.h"

#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace qv::VitrelUI {

namespace {
constexpr double spacing = 9;
constexpr double symbolSize = 14;
constexpr double spinnerSize = 16;
constexpr double verticalPadding = 18;
} // namespace

PrimaryButton::PrimaryButton(const QString& title, const QString& symbol, bool isBusy, bool isEnabled, QWidget* parent)
    : PressableButton(parent, 0.97, Haptic::ImpactMedium)
    , symbol_(symbol)
    , busy_(isBusy)
    , enabled_(isEnabled)
{
    setText(title);
    setFont(Vitrel::Typography::label(16, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    spin_.setInterval(80);
    connect(&spin_, &QTimer::timeout, this, [this] {
        // Twelve steps of 80 ms make one turn in 960 ms.
        spinStep_ = (spinStep_ + 1) % 12;
        update();
    });
    refreshEnabled();
}

void PrimaryButton::setBusy(bool busy)
{
    busy_ = busy;
    refreshEnabled();
}

void PrimaryButton::setActionEnabled(bool enabled)
{
    enabled_ = enabled;
    refreshEnabled();
}

void PrimaryButton::refreshEnabled()
{
    // Both setters come through here, so ending the busy state does not enable a button whose
    // action is disabled.
    setEnabled(enabled_ && !busy_);
    if (busy_)
        spin_.start();
    else
        spin_.stop();
    update();
}

bool PrimaryButton::symbolLeads() const
{
    // An empty symbol neither leads nor trails, and a busy button shows no symbol on either side.
    return !busy_ && !symbol_.isEmpty() && !symbol_.startsWith(QLatin1String("arrow"));
}

bool PrimaryButton::symbolTrails() const
{
    return !busy_ && symbol_.startsWith(QLatin1String("arrow"));
}

QSize PrimaryButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    double width = metrics.horizontalAdvance(text()) + 48;
    // The spinner reserves the same room as a symbol, so a button with a symbol keeps its width
    // when it turns busy.
    if (busy_ || symbolLeads() || symbolTrails())
        width += spacing + symbolSize;
    return QSize(int(std::ceil(width)), int(std::ceil(metrics.height() + 2 * verticalPadding)));
}

QSize PrimaryButton::minimumSizeHint() const
{
    return QSize(120, sizeHint().height());
}

void PrimaryButton::paintFace(QPainter& p, const QRectF& r)
{
    // Multiplied, not set, to keep the dimming of a press: 0.45 under a full press gives 0.405.
    p.setOpacity(p.opacity() * faceOpacity());
    p.fillPath(VitrelPaint::roundedRect(r, Vitrel::Radius::control), Vitrel::Palette::accent);

    const bool leading = busy_ || symbolLeads();
    const bool trailing = symbolTrails();
    // At most one side is taken, so this is 0 or 9 + 14 = 23. A face 300 wide with a symbol leaves
    // 300 - 32 - 23 = 245 for the title.
    const double extras = (leading ? spacing + symbolSize : 0) + (trailing ? spacing + symbolSize : 0);
    // The title stays on one line, shrinking to 80 % before it is cut.
    const double available = std::max(10.0, r.width() - 32 - extras);
    const QFont titleFont = VitrelPaint::fitFont(font(), text(), available, 0.8);
    const QFontMetricsF metrics(titleFont);
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, available);
    const double titleWidth = metrics.horizontalAdvance(shown);
    // Centres title and symbol together: a title 100 wide with a symbol starts 61.5 left of the
    // centre.
    double x = r.center().x() - (titleWidth + extras) / 2;
    const double cy = r.center().y();
    const QColor ink = Vitrel::Palette::accentInk;

    if (busy_) {
        // The spinner is 2 wider than the symbol's slot, so it overhangs by 1 on each side and the
        // title stays put.
        const QRectF box(x + (symbolSize - spinnerSize) / 2, cy - spinnerSize / 2, spinnerSize, spinnerSize);
        p.save();
        p.translate(box.center());
        for (int i = 0; i < 12; ++i) {
            QColor c = ink;
            // The stroke at spinStep_ is faintest, at 0.15, and the one before it is fully opaque.
            // Adding 12 keeps the remainder from going negative.
            c.setAlphaF(float(0.15 + 0.85 * ((i + 12 - spinStep_) % 12) / 11.0));
            p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -spinnerSize * 0.25), QPointF(0, -spinnerSize * 0.45));
            p.rotate(30);
        }
        p.restore();
        x += symbolSize + spacing;
    } else if (leading) {
        VitrelPaint::symbol(p, symbol_, QRectF(x, cy - symbolSize / 2, symbolSize, symbolSize), ink, 2);
        x += symbolSize + spacing;
    }
    p.setFont(titleFont);
    p.setPen(ink);
    p.drawText(
        QRectF(x, r.top(), titleWidth + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    x += titleWidth + spacing;
    if (trailing)
        VitrelPaint::symbol(p, symbol_, QRectF(x, cy - symbolSize / 2, symbolSize, symbolSize), ink, 2);
}

} // namespace qv::VitrelUI
