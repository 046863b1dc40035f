/*
 * Turns a band and its optional caption into one painted capsule. The constructor fixes the text
 * and tint, the size hints measure that text, and painting either draws it whole or asks the kept
 * line for a cut version. Hints and painting share the same horizontal spacing, 9 + 5 + 7 before
 * the text and 9 after it, so a change to one has to be made in all of them.
 */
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
    const QString joined = caption_ ? *caption_ + QStringLiteral(" \u00B7 ") + band_ : band_;
    shown_ = Vitrel::sentenceCase(joined);
    tint_ = tint(band_);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QColor BandChip::tint(const QString& band)
{
    const QString words = band.toLower();
    const auto has = [&](const char* word) { return words.contains(QLatin1String(word)); };
    // Words match as substrings in any letter case, and the first group that matches wins:
    // "HIGHEST" holds "high" and turns positive, and a band holding both "high" and "low" is
    // positive too.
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
    return shown_;
}

QSize BandChip::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    return QSize(
        int(std::ceil(9 + 5 + 7 + line_.natural(shown_, labelFont()) + 9)) + 1, int(std::ceil(metrics.height() + 10)));
}

QSize BandChip::minimumSizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    const QSize whole = sizeHint();
    // Room for the dot, the spacing and a lone ellipsis. The smaller of this and the full width is
    // used, so a text narrower than an ellipsis does not get a minimum above its hint.
    const int least = int(std::ceil(9 + 5 + 7 + metrics.horizontalAdvance(QChar(0x2026)) + 9)) + 1;
    return QSize(std::min(whole.width(), least), whole.height());
}

void BandChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = tint_;
    const QRectF r = QRectF(rect());
    p.fillPath(VitrelPaint::roundedRect(r, Vitrel::Radius::pill), withOpacity(color, 0.1));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(9 + 2.5, r.center().y()), 2.5, 2.5);
    p.setFont(labelFont());
    p.setPen(color);
    const QRectF textRect = r.adjusted(9 + 5 + 7, 0, -9, 0);
    // Given less than its width, the text ends in "…" rather than being cut at the edge.
    const QFont font = labelFont();
    const QString& shown
        = width() >= sizeHint().width() ? line_.drawn(shown_, font) : line_.fitted(shown_, font, textRect.width()).text;
    line_.draw(p, textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace qv::VitrelUI
