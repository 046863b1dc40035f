#include "ui/design/BandChip.h"

#include "core/design/SentenceCase.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace qv::VitrelUI {

namespace {
QFont labelFont()
{
    return SystemLabel::font(Vitrel::Typography::labelSm);
}
} // namespace

BandChip::BandChip(const QString& band, std::optional<QString> caption, QWidget* parent)
    : QWidget(parent)
    , band_(band)
    , caption_(std::move(caption))
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QColor BandChip::tint(const QString& band)
{
    const QString words = band.toLower();
    const auto has = [&](const char* word) { return words.contains(QLatin1String(word)); };
    if (has("high") || has("strong") || has("grounded"))
        return Vitrel::Palette::positive;
    if (has("low") || has("weak") || has("thin"))
        return Vitrel::Palette::caution;
    if (has("unknown") || has("insufficient"))
        return Vitrel::Palette::textTertiary;
    return Vitrel::Palette::accent;
}

QString BandChip::shownText() const
{
    const QString joined = caption_ ? *caption_ + QStringLiteral(" \u00B7 ") + band_ : band_;
    return Vitrel::sentenceCase(joined);
}

double BandChip::textAdvance() const
{
    if (!advance_)
        advance_ = QFontMetricsF(labelFont()).horizontalAdvance(shownText());
    return *advance_;
}

QString BandChip::fittedText(double width) const
{
    if (width != elidedWidth_) {
        elidedWidth_ = width;
        elided_ = QFontMetricsF(labelFont()).elidedText(shownText(), Qt::ElideRight, width);
    }
    return elided_;
}

QSize BandChip::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    return QSize(int(std::ceil(9 + 5 + 7 + textAdvance() + 9)) + 1, int(std::ceil(metrics.height() + 10)));
}

QSize BandChip::minimumSizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    const QSize whole = sizeHint();
    const int least = int(std::ceil(9 + 5 + 7 + metrics.horizontalAdvance(QChar(0x2026)) + 9)) + 1;
    return QSize(std::min(whole.width(), least), whole.height());
}

void BandChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = tint(band_);
    const QRectF r = QRectF(rect());
    p.fillPath(VitrelPaint::roundedRect(r, Vitrel::Radius::pill), withOpacity(color, 0.1));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(9 + 2.5, r.center().y()), 2.5, 2.5);
    p.setFont(labelFont());
    p.setPen(color);
    const QRectF textRect = r.adjusted(9 + 5 + 7, 0, -9, 0);
    // Given less than its width, the text ends in "…" rather than being cut at the edge.
    const QString shown = width() >= sizeHint().width() ? shownText() : fittedText(textRect.width());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace qv::VitrelUI
