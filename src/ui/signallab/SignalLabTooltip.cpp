/*
 * Paints a floating card, with its shadow, inside a widget that is otherwise left clear.
 * showCard() stores the content and the crosshair's x and asks for a repaint; paintEvent() then
 * takes the place from cardRect() and the height from cardHeight(). Nothing is laid out by Qt, so
 * cardHeight() and paintEvent() have to add up the same fonts, gaps and row heights. The blurred
 * shadow and the fitted names are kept between paints.
 */
#include "ui/signallab/SignalLabTooltip.h"

#include "ui/design/VitrelPaint.h"
#include "ui/design/chart/Blur.h"
#include "ui/signallab/Lab.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QPainter>

namespace qv {

namespace {

constexpr double padX = 12, padY = 10, spacing = 4, rowHeight = 16;
constexpr double shadowRadius = 16, shadowDrop = 12;

QFont headerFont()
{
    return Lab::tracked(Lab::mono(11), 0.4);
}

} // namespace

SignalLabTooltip::SignalLabTooltip(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SignalLabTooltip::showCard(std::optional<SignalLabChartMath::Tooltip> card, double crosshairX)
{
    card_ = std::move(card);
    crosshairX_ = crosshairX;
    update();
}

// Sums the header, the rows, the footer if there is one, and the padding at top and bottom. Three
// rows add 3 * (4 + 16) = 60, and the padding adds 20. A change to the vertical steps in
// paintEvent() must be made here too, or the text will no longer fit the card.
double SignalLabTooltip::cardHeight(const SignalLabChartMath::Tooltip& card)
{
    const double header = QFontMetricsF(headerFont()).height();
    double h = header;
    h += card.rows.size() * (spacing + rowHeight);
    if (!card.footer.isEmpty())
        h += spacing + QFontMetricsF(Lab::sans(card.footerMuted ? 12 : 11, QFont::Normal)).height();
    return h + 2 * padY;
}

QRectF SignalLabTooltip::cardRect() const
{
    if (!card_)
        return {};
    const QPointF origin = SignalLabChartMath::tooltipOrigin(crosshairX_, width());
    // Leaves 16 units of the widget's width free and stops at the maximum width; a widget narrower
    // than 16 gives a width of 0, not a negative one.
    const double w = std::min(width() - 16.0, SignalLabChartMath::tooltipMaxWidth);
    return QRectF(origin, QSizeF(std::max(w, 0.0), cardHeight(*card_)));
}

void SignalLabTooltip::paintEvent(QPaintEvent*)
{
    if (!card_)
        return;
    const QRectF rect = cardRect();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // The shadow is blurred once per card size.
    const double ratio = p.device()->devicePixelRatioF();
    // The crosshair's position is not part of the test, so moving a card of unchanged size reuses
    // the image. A new pixel ratio, as on another screen, renders it again.
    if (shadowFor_ != rect.size() || shadow_.devicePixelRatio() != ratio) {
        shadowFor_ = rect.size();
        // Two blur radii of room on each side let the blur fade out before the image's edge: a 200
        // by 100 card gets 264 by 164, which is 528 by 328 pixels at ratio 2.
        const QSizeF outer = rect.size() + QSizeF(4 * shadowRadius, 4 * shadowRadius);
        shadow_ = QImage((outer * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        shadow_.setDevicePixelRatio(ratio);
        shadow_.fill(Qt::transparent);
        QPainter s(&shadow_);
        s.setRenderHint(QPainter::Antialiasing);
        s.fillPath(VitrelPaint::roundedRect(QRectF(QPointF(2 * shadowRadius, 2 * shadowRadius), rect.size()), 10),
            QColor(0, 0, 0, int(0.35 * 255)));
        // The painter must let go of the image before the blur works on its pixels.
        s.end();
        blurImage(shadow_, shadowRadius * ratio);
    }
    // Undoes the 32-unit margin around the card in the image, then moves the shadow down by 12, so
    // it is drawn 20 above the card's top.
    p.drawImage(rect.topLeft() + QPointF(-2 * shadowRadius, -2 * shadowRadius + shadowDrop), shadow_);

    VitrelPaint::fillAndStrokeInside(p, rect, 10, withOpacity(Lab::bg, 0.97), withOpacity(Lab::fg, 0.12), 1);

    const QRectF content = rect.adjusted(padX, padY, -padX, -padY);
    double y = content.top();
    p.setFont(headerFont());
    p.setPen(withOpacity(Lab::fg, 0.7));
    const double headerHeight = QFontMetricsF(p.font()).height();
    p.drawText(
        QRectF(content.left(), y, content.width(), headerHeight), Qt::AlignLeft | Qt::AlignVCenter, card_->header);
    y += headerHeight;

    const QFont nameFont = Lab::sans(12, QFont::Normal);
    const QFont valueFont = Lab::mono(12, QFont::DemiBold);
    const QFont countFont = Lab::sans(11, QFont::Normal);
    // The list grows but is not cut for a shorter card. When it grows it is replaced, so names
    // kept so far are fitted again.
    if (nameLines_.size() < size_t(card_->rows.size()))
        nameLines_ = std::vector<VitrelUI::KeptLine>(size_t(card_->rows.size()));
    for (qsizetype i = 0; i < card_->rows.size(); ++i) {
        const SignalLabChartMath::TooltipRow& row = card_->rows[i];
        y += spacing;
        const QRectF line(content.left(), y, content.width(), rowHeight);
        p.setPen(Qt::NoPen);
        p.setBrush(Lab::hex(row.color));
        p.drawRoundedRect(QRectF(line.left(), line.center().y() - 1, 10, 2), 1, 1);
        // Each row is filled from the right: counts, value, then the name in what is left. With a
        // 200-unit line, counts of 40 and a value of 30, right goes to 152 and then 116, leaving
        // the name 116 - 18 = 98.
        double right = line.right();
        if (!row.counts.isEmpty()) {
            p.setFont(countFont);
            const double w = QFontMetricsF(countFont).horizontalAdvance(row.counts);
            p.setPen(withOpacity(Lab::fg, 0.55));
            p.drawText(QRectF(right - w, line.top(), w, rowHeight), Qt::AlignRight | Qt::AlignVCenter, row.counts);
            right -= w + 8;
        }
        p.setFont(valueFont);
        const double vw = QFontMetricsF(valueFont).horizontalAdvance(row.value);
        p.setPen(Lab::fg);
        p.drawText(QRectF(right - vw, line.top(), vw, rowHeight), Qt::AlignRight | Qt::AlignVCenter, row.value);
        right -= vw + 6;
        const double nameLeft = line.left() + 18;
        p.setFont(nameFont);
        VitrelUI::KeptLine& kept = nameLines_[size_t(i)];
        const double nameWidth = std::max(0.0, right - nameLeft);
        kept.draw(p, QRectF(nameLeft, line.top(), nameWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
            kept.fitted(row.name, nameFont, nameWidth).text);
        y += rowHeight;
    }
    if (!card_->footer.isEmpty()) {
        y += spacing;
        // The size must follow the same footerMuted choice as in cardHeight().
        const QFont font = Lab::sans(card_->footerMuted ? 12 : 11, QFont::Normal);
        p.setFont(font);
        p.setPen(card_->footerMuted ? Lab::muted : withOpacity(Lab::fg, 0.5));
        p.drawText(QRectF(content.left(), y, content.width(), QFontMetricsF(font).height()),
            Qt::AlignLeft | Qt::AlignVCenter, card_->footer);
    }
}

} // namespace qv
