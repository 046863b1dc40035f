/*
 * Paints a flat bar under an optional header line. headerHeight decides where the bar starts,
 * barRect and fillRect derive their geometry from it, and the size hint adds up the same parts. In
 * the header the trailing figure is placed first at its full width and the label is fitted into
 * what remains. Text measurements are kept in mutable members, filled by the first paint that
 * needs them.
 */
#include "ui/design/ConfidenceBar.h"

#include "core/design/SentenceCase.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/VitrelPaint.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace qv::VitrelUI {

namespace {
constexpr double barHeight = 3;
constexpr double headerGap = 7;

QFont labelFont()
{
    return SystemLabel::font(Vitrel::Typography::labelSm);
}

QFont trailingFont()
{
    return Vitrel::Typography::figure(Vitrel::Typography::proseSm, QFont::Normal);
}
} // namespace

ConfidenceBar::ConfidenceBar(
    double value, std::optional<QString> label, const QColor& tint, std::optional<QString> trailing, QWidget* parent)
    : QWidget(parent)
    , value_(value)
    , label_(std::move(label))
    , tint_(tint)
    , trailing_(std::move(trailing))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double ConfidenceBar::fillFraction(double value)
{
    // NaN would pass through std::clamp unchanged, and infinity is treated as no value too: both
    // give 0, while 1.4 gives 1.
    if (!std::isfinite(value))
        return 0;
    return std::clamp(value, 0.0, 1.0);
}

double ConfidenceBar::headerHeight() const
{
    if (!hasHeader())
        return 0;
    // Takes the taller of both fonts even when one text is absent, so bars with either text line
    // up.
    return std::ceil(std::max(QFontMetricsF(labelFont()).height(), QFontMetricsF(trailingFont()).height()));
}

QSize ConfidenceBar::sizeHint() const
{
    const double header = headerHeight();
    // A header of 15 gives 15 + 7 + 3 = 25; without one the height is 3.
    return QSize(200, int(std::ceil(header + (hasHeader() ? headerGap : 0) + barHeight)));
}

QRectF ConfidenceBar::barRect() const
{
    const double header = headerHeight();
    return QRectF(0, header + (hasHeader() ? headerGap : 0), width(), barHeight);
}

QRectF ConfidenceBar::fillRect() const
{
    QRectF bar = barRect();
    bar.setWidth(bar.width() * fillFraction(value_));
    return bar;
}

void ConfidenceBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double header = headerHeight();
    double trailingWidth = 0;
    if (trailing_) {
        const QFont font = trailingFont();
        if (!trailingAdvance_)
            trailingAdvance_ = QFontMetricsF(font).horizontalAdvance(*trailing_);
        trailingWidth = *trailingAdvance_;
        p.setFont(font);
        p.setPen(Vitrel::Palette::textSecondary);
        p.drawText(QRectF(0, 0, width(), header), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, *trailing_);
    }
    if (label_) {
        // With a width of 200 and a figure 42 wide, the label gets 200 - 42 - 8 = 150. The floor
        // at 0 covers a figure wider than the widget.
        const double room = std::max(0.0, width() - trailingWidth - (trailing_ ? 8 : 0));
        if (shownLabel_.isNull())
            shownLabel_ = Vitrel::sentenceCase(*label_);
        const KeptLine::Fit& fitted = labelLine_.fitted(shownLabel_, labelFont(), room, 0.8);
        p.save();
        p.setFont(fitted.font);
        p.setPen(Vitrel::Palette::textTertiary);
        labelLine_.draw(
            p, QRectF(0, 0, room, header), int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, fitted.text);
        p.restore();
    }
    p.fillRect(barRect(), Vitrel::Palette::trackInactive);
    p.fillRect(fillRect(), tint_);
}

} // namespace qv::VitrelUI
