/*
 * Remembers the result for one text and font at a time, plus one fit of it. Each query goes
 * through `follow`, which measures again only when text or font differs, and `fitted` then refits
 * only for another width or scale. The returned references point at members, so a later call can
 * change what they show.
 */
#include "ui/design/KeptLine.h"

#include "ui/design/BreakRule.h"
#include "ui/design/VitrelPaint.h"

#include <QFontMetricsF>

namespace qv::VitrelUI {

QString KeptLine::cutAtLimit(QString text)
{
    if (text.size() <= drawnLimit)
        return text;
    // Leaves room for the ellipsis: 2,001 units become 1,999 plus "…", or 1,998 plus "…" when the
    // cut would split a pair.
    qsizetype kept = drawnLimit - 1;
    if (text.at(kept - 1).isHighSurrogate())
        --kept;
    text.truncate(kept);
    return text + QChar(0x2026);
}

QString KeptLine::drawnStart(const QString& text)
{
    return BreakRule::laidOut(cutAtLimit(text));
}

void KeptLine::follow(const QString& text, const QFont& font)
{
    // `measured_` makes the first call measure even an empty text in the default font.
    if (measured_ && text == text_ && font == font_)
        return;
    text_ = text;
    font_ = font;
    drawn_ = drawnStart(text);
    natural_ = QFontMetricsF(font).horizontalAdvance(drawn_);
    measured_ = true;
    // The old fit came from the previous text, even if the width is unchanged.
    isFitted_ = false;
    ++measurings_;
}

const QString& KeptLine::drawn(const QString& text, const QFont& font)
{
    follow(text, font);
    return drawn_;
}

double KeptLine::natural(const QString& text, const QFont& font)
{
    follow(text, font);
    return natural_;
}

const KeptLine::Fit& KeptLine::fitted(const QString& text, const QFont& font, double width, double minimumScale)
{
    follow(text, font);
    if (!isFitted_ || width != fittedWidth_ || minimumScale != fittedScale_) {
        VitrelPaint::FittedLine line;
        if (minimumScale >= 1)
            line = {font, QFontMetricsF(font).elidedText(drawn_, Qt::ElideRight, width)};
        else
            line = VitrelPaint::fitLine(font, drawn_, natural_, width, minimumScale);
        // A shrunk font changes the advance even when no text was cut, so both must match to reuse
        // `natural_`.
        const bool whole = line.text == drawn_ && line.font == font;
        fitted_ = {line.font, line.text, whole ? natural_ : QFontMetricsF(line.font).horizontalAdvance(line.text)};
        fittedWidth_ = width;
        fittedScale_ = minimumScale;
        isFitted_ = true;
        ++fittings_;
    }
    return fitted_;
}

void KeptLine::draw(QPainter& p, const QRectF& rect, int flags, const QString& fittedText)
{
    shaped_.draw(p, rect, flags, fittedText);
}

} // namespace qv::VitrelUI
