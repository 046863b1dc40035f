/*
 * Turns one line of copy, its tone and the stage size into a glowing image. The static functions
 * derive everything from tone and stage: the font size comes first, and the wrap width and line
 * spacing are multiples of it. wrapped() breaks the text, textSize() measures those breaks, and
 * render() draws them again into a box of that size. Nothing is cached here, so each call repeats
 * the layout and callers should keep the result.
 */
#include "ui/stage/BlackoutLine.h"

#include "core/stage/StageText.h"
#include "ui/design/BreakRule.h"
#include "ui/design/GlowLayer.h"
#include "ui/design/Vitrel.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QTextLayout>

namespace qv {

namespace {

// Type size for one tone: shares of the stage's height and width, then the smallest and largest
// size allowed.
struct Scale
{
    double height;
    double width;
    double floor;
    double ceiling;
};

Scale scaleOf(BlackoutLine::Tone tone)
{
    switch (tone) {
    case BlackoutLine::Tone::hero:
        return {0.054, 0.044, 23, 56};
    case BlackoutLine::Tone::body:
        return {0.03, 0.024, 17, 30};
    case BlackoutLine::Tone::monologue:
        return {0.044, 0.035, 22, 46};
    case BlackoutLine::Tone::finaleHero:
        return {0.036, 0.029, 21, 43};
    case BlackoutLine::Tone::finaleBody:
        return {0.025, 0.019, 16, 26};
    }
    return {0.03, 0.024, 17, 30};
}

} // namespace

BlackoutLine::BlackoutLine(QString text, Tone tone, QSizeF size)
    : text_(StageText::shown(text, StageText::blackoutLength))
    , tone_(tone)
    , size_(size)
{
}

bool BlackoutLine::isSerif(Tone tone)
{
    return tone == Tone::hero || tone == Tone::monologue || tone == Tone::finaleHero;
}

double BlackoutLine::fontSize(Tone tone, QSizeF stage)
{
    const Scale s = scaleOf(tone);
    const double h = std::max(stage.height(), 1.0);
    // The tighter of the two shares counts: a hero line on 1600 by 900 gets min(48.6, 70.4) =
    // 48.6. On 400 by 300 both shares fall below the floor, so it gets 23.
    return std::min(std::max(std::min(h * s.height, stage.width() * s.width), s.floor), s.ceiling);
}

double BlackoutLine::maxWidth(Tone tone, QSizeF stage)
{
    const double k = isSerif(tone) ? 34 : 46;
    // A hero line on 1600 by 900 wraps at 34 * 48.6 * 0.52, about 859, well inside the 1520 the
    // stage leaves. A stage narrower than 80 makes the result negative, which wrapped() raises to
    // 1.
    return std::min(k * fontSize(tone, stage) * 0.52, stage.width() - 80);
}

double BlackoutLine::lineSpacing(Tone tone, QSizeF stage)
{
    return isSerif(tone) ? 0 : 0.1 * fontSize(tone, stage);
}

QFont BlackoutLine::font(Tone tone, QSizeF stage)
{
    const double s = fontSize(tone, stage);
    return isSerif(tone) ? Vitrel::Typography::serif(s, QFont::Bold) : Vitrel::Typography::body(s);
}

BlackoutLine::Tone BlackoutLine::toneFor(int i, int count, bool finale)
{
    // The count is tested before the index, so a lone line becomes a monologue rather than a hero.
    if (count <= 1)
        return finale ? Tone::finaleHero : Tone::monologue;
    if (i == 0)
        return finale ? Tone::finaleHero : Tone::hero;
    return finale ? Tone::finaleBody : Tone::body;
}

const QLinearGradient& BlackoutLine::lit()
{
    static const QLinearGradient gradient = [] {
        QLinearGradient g(0, 0, 0, 1);
        g.setCoordinateMode(QGradient::ObjectMode);
        g.setColorAt(0, Vitrel::Palette::Stage::lit[0]);
        g.setColorAt(0.46, Vitrel::Palette::Stage::lit[1]);
        g.setColorAt(1, Vitrel::Palette::Stage::lit[2]);
        return g;
    }();
    return gradient;
}

QStringList BlackoutLine::wrapped() const
{
    QStringList lines;
    const QString text = BreakRule::laidOut(text_);
    QTextLayout layout(text, font(tone_, size_));
    QTextOption option;
    // A word wider than the line may be broken anywhere, so it cannot run past the wrap width the
    // way plain word wrapping would let it.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    const double width = std::max(1.0, maxWidth(tone_, size_));
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before the next createLine(), since it decides how much text
        // this line takes and where the next begins.
        line.setLineWidth(width);
        // The offsets belong to the string given to the layout, so the slice is cut from text and
        // not from text_. Trimming drops the space left at a break, which would otherwise push the
        // centred line sideways.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

QSizeF BlackoutLine::textSize() const
{
    const QFont f = font(tone_, size_);
    const QFontMetricsF metrics(f);
    const QStringList lines = wrapped();
    double widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const qsizetype n = lines.size();
    // Spacing falls between visual lines, not after the last: three lines of 30 with a spacing of
    // 2.5 take 90 + 5 = 95. The empty case is separate because n - 1 would be negative.
    const double height = n == 0 ? 0 : n * metrics.height() + (n - 1) * lineSpacing(tone_, size_);
    return QSizeF(std::ceil(widest), std::ceil(height));
}

QImage BlackoutLine::render(double ratio, QPointF* origin) const
{
    const QSizeF box = textSize();
    // The margin on all four sides gives the glows room to spread: a text box of 300 by 40 becomes
    // an image of 396 by 136.
    const QSizeF full(box.width() + 2 * glowMargin, box.height() + 2 * glowMargin);
    QImage text((full * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    text.setDevicePixelRatio(ratio);
    text.fill(Qt::transparent);
    const QFont f = font(tone_, size_);
    const QFontMetricsF metrics(f);
    const bool serif = isSerif(tone_);
    {
        QPainter p(&text);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(f);
        const QRectF textBox(glowMargin, glowMargin, box.width(), box.height());
        if (serif) {
            // The gradient spans the whole text box, so wrapped copy runs through one sweep of
            // colour instead of restarting on every visual line. Only the stops are taken from
            // lit(), as its own coordinates are for a unit box.
            QLinearGradient g(textBox.topLeft(), textBox.bottomLeft());
            g.setStops(lit().stops());
            p.setPen(QPen(QBrush(g), 0));
        } else {
            p.setPen(withOpacity(Vitrel::Palette::Stage::copy, 0.9));
        }
        double y = glowMargin;
        for (const QString& line : wrapped()) {
            p.drawText(QRectF(glowMargin, y, box.width(), metrics.height()), Qt::AlignHCenter | Qt::AlignVCenter, line);
            y += metrics.height() + lineSpacing(tone_, size_);
        }
    }
    // The layers go from back to front: the wide glow is the base, the near glow lies over it, and
    // the sharp text comes last so neither glow veils it. Both glows are made from the finished
    // text image, whose painter has ended by now.
    QImage out = GlowLayer::glow(text, 28, withOpacity(Vitrel::Palette::Stage::litGlowDeep, serif ? 0.16 : 0.08));
    {
        QPainter p(&out);
        p.drawImage(QPointF(0, 0),
            GlowLayer::glow(text, 12, withOpacity(Vitrel::Palette::Stage::litGlow, serif ? 0.28 : 0.14)));
        p.drawImage(QPointF(0, 0), text);
    }
    if (origin)
        *origin = QPointF(glowMargin, glowMargin);
    return out;
}

} // namespace qv
