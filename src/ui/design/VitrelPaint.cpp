/*
 * Draws the interface's vector shapes with QPainter: bordered boxes, corner ticks, single lines of
 * text fitted to a width, and named symbols. The box helpers build on one another, plate on card
 * and card on fillAndStrokeInside, while fittedText goes through fitLine, which shrinks the font
 * before it cuts letters. A symbol is found by name in a static table whose entry fills a Glyph
 * with paths; symbol() then paints them, so colour, caps and joins are settled in one place.
 * Functions that set painter state save and restore it for the caller.
 */
#include "ui/design/VitrelPaint.h"

#include "ui/design/KeptLine.h"
#include "ui/design/Vitrel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

namespace qv::VitrelPaint {

// The radius is held between 0 and half the shorter side. A 10 by 4 box asked for a radius of 8
// gets 2, a pill, and a negative radius gives square corners.
QPainterPath roundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    const double r = std::max(0.0, std::min({radius, rect.width() / 2, rect.height() / 2}));
    path.addRoundedRect(rect, r, r);
    return path;
}

// The fill covers the whole box, and the stroke goes over it on a path moved inwards by half the
// line width, so its outer edge meets the box and never passes it. With a line width of 2 the path
// is inset by 1 and a radius of 8 becomes 7, which keeps the curves parallel.
void fillAndStrokeInside(
    QPainter& p, const QRectF& rect, double radius, const QColor& fill, const QColor& stroke, double lineWidth)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A colour without alpha means that part is not wanted, so no path is built for it.
    if (fill.alpha() > 0)
        p.fillPath(roundedRect(rect, radius), fill);
    if (stroke.alpha() > 0 && lineWidth > 0) {
        const double inset = lineWidth / 2;
        p.setPen(QPen(stroke, lineWidth));
        // drawPath also fills with the current brush, so the caller's brush has to be cleared
        // before the outline is drawn.
        p.setBrush(Qt::NoBrush);
        p.drawPath(roundedRect(rect.adjusted(inset, inset, -inset, -inset), radius - inset));
    }
    p.restore();
}

// The border is one design hairline wide and lies inside the box, so neighbouring cards do not
// paint over each other's edges.
void card(QPainter& p, const QRectF& rect, const QColor& fill, double radius, const QColor& stroke)
{
    fillAndStrokeInside(p, rect, radius, fill, stroke, Vitrel::Metrics::hairline);
}

// The ticks come after the card, or its fill would cover them.
void plate(QPainter& p, const QRectF& rect, const QColor& fill, double radius, bool ticked)
{
    card(p, rect, fill, radius, Vitrel::Palette::stroke);
    if (ticked)
        registrationTicks(p, rect);
}

// An open right angle along two sides of `r`, left unclosed so that it strokes as two arms. Any
// corner other than TopLeading gets the bottom-right angle.
QPainterPath registrationTick(const QRectF& r, Corner corner)
{
    QPainterPath path;
    if (corner == Corner::TopLeading) {
        path.moveTo(r.left(), r.bottom());
        path.lineTo(r.left(), r.top());
        path.lineTo(r.right(), r.top());
    } else {
        path.moveTo(r.left(), r.bottom());
        path.lineTo(r.right(), r.bottom());
        path.lineTo(r.right(), r.top());
    }
    return path;
}

void registrationTicks(QPainter& p, const QRectF& bounds)
{
    const double a = Vitrel::Metrics::aperture;
    // Both ticks keep 1 unit clear of the bounds. If the tick size were 10, bounds from 0 to 100
    // would put the first at 1 to 11 and the second at 89 to 99.
    const QRectF topLeft(bounds.left() + 1, bounds.top() + 1, a, a);
    const QRectF bottomRight(bounds.right() - 1 - a, bounds.bottom() - 1 - a, a, a);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Flat caps end the arms exactly at the tick's square, and the miter join keeps its corner
    // sharp.
    p.setPen(QPen(Vitrel::Palette::strokeStrong, Vitrel::Metrics::hairline, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(registrationTick(topLeft, Corner::TopLeading));
    p.drawPath(registrationTick(bottomRight, Corner::BottomTrailing));
    p.restore();
}

// Measures the text and leaves the rest to the overload below, which callers that already know the
// width can use without shaping the text again.
QFont fitFont(const QFont& font, const QString& text, double width, double minimumScale)
{
    return fitFont(font, QFontMetricsF(font).horizontalAdvance(text), width, minimumScale);
}

// `natural` is the text's width in `font` as given. The result may still be too wide for the text,
// because the scale stops at minimumScale; fitLine cuts what remains.
QFont fitFont(const QFont& font, double natural, double width, double minimumScale)
{
    // Text that fits keeps its font, and the second test keeps a zero width out of the division
    // below.
    if (natural <= width || natural <= 0)
        return font;
    // A text 100 wide in a width of 80 is scaled by 0.8. In a width of 50 with a minimum of 0.7 it
    // is scaled by 0.7 and stays about 70 wide.
    const double scale = std::max(minimumScale, width / natural);
    QFont shrunk = font;
    // The font has to be sized in points: pointSizeF() is -1 for one sized in pixels.
    shrunk.setPointSizeF(font.pointSizeF() * scale);
    // Absolute spacing is a fixed distance that does not follow the font size, so it is scaled by
    // hand. Percentage spacing follows the size by itself.
    if (font.letterSpacingType() == QFont::AbsoluteSpacing)
        shrunk.setLetterSpacing(QFont::AbsoluteSpacing, font.letterSpacing() * scale);
    return shrunk;
}

// Shrinks first and elides second, measuring with the shrunk font, so letters are dropped only
// once the smallest allowed size is still too wide. `natural` has to be the width of this same
// `text` in the unshrunk `font`.
FittedLine fitLine(const QFont& font, const QString& text, double natural, double width, double minimumScale)
{
    FittedLine fitted {fitFont(font, natural, width, minimumScale), {}};
    const QFontMetricsF metrics(fitted.font);
    // A long text is cut within its start when that start alone overflows the width: eliding the start
    // then leaves what eliding the whole would, without shaping the rest (an item a letter, for a text
    // that changes direction at every letter).
    constexpr qsizetype start = 256;
    // The extra 1 leaves room for a start of 257 units, the longest one taken below.
    if (natural > width && text.size() > start + 1) {
        // If unit 256 is the first half of a surrogate pair, the start takes one unit more, so
        // that the pair is not split.
        const QString head = text.left(text.at(start - 1).isHighSurrogate() ? start + 1 : start);
        // A start that fits in the shrunk font proves nothing about where the cut falls, so the
        // whole text is elided further down.
        if (metrics.horizontalAdvance(head) > width) {
            fitted.text = metrics.elidedText(head, Qt::ElideRight, width);
            return fitted;
        }
    }
    // elidedText returns a text that fits unchanged, so short texts pass through here as well.
    fitted.text = metrics.elidedText(text, Qt::ElideRight, width);
    return fitted;
}

void fittedText(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
    double minimumScale, Qt::Alignment alignment)
{
    // Only the start of a long text is measured and drawn, as a kept line does.
    const QString drawn = VitrelUI::KeptLine::drawnStart(text);
    // The width is measured on the shortened string, not on `text`, because fitLine needs the
    // width of the string it is given.
    const FittedLine fitted
        = fitLine(font, drawn, QFontMetricsF(font).horizontalAdvance(drawn), rect.width(), minimumScale);
    p.save();
    p.setFont(fitted.font);
    p.setPen(color);
    // TextSingleLine treats line breaks as spaces, so the result stays on one line whatever the
    // text contains.
    p.drawText(rect, int(alignment) | Qt::TextSingleLine, fitted.text);
    p.restore();
}

namespace {

// What one symbol draws: lines stroked in its colour and shapes filled with it.
struct Glyph
{
    // Kept apart from the solid shapes because symbol() paints the two with different pens and
    // brushes, the lines last and so on top.
    QPainterPath lines;
    QPainterPath solid;
    // A rim of this share of the line width round the solid shapes, which softens their corners.
    double solidRim = 0;
    // Symbols with inner detail draw finer lines, so that at a small size the detail stays apart.
    double lineScale = 1;
};

// Builds a symbol in `in`, its square less its margin; `s` is the side of the whole square.
using GlyphMaker = void (*)(Glyph& g, const QRectF& in, double s, double lineWidth);

struct SymbolEntry
{
    // The share of the square left clear on every side.
    double margin;
    // A plain function pointer, so the lambdas in the table cannot capture anything; what they
    // need has to arrive as arguments.
    GlyphMaker make;
};

// A four-pointed star whose sides curve in towards its centre.
QPainterPath sparkle(const QPointF& c, double r)
{
    QPainterPath path;
    // The control points lie close to the centre, 1.6 away for a radius of 10, and pull each side
    // deep inwards. A larger share would make the star fuller.
    const double waist = r * 0.16;
    path.moveTo(c.x(), c.y() - r);
    path.quadTo(c.x() + waist, c.y() - waist, c.x() + r, c.y());
    path.quadTo(c.x() + waist, c.y() + waist, c.x(), c.y() + r);
    path.quadTo(c.x() - waist, c.y() + waist, c.x() - r, c.y());
    path.quadTo(c.x() - waist, c.y() - waist, c.x(), c.y() - r);
    path.closeSubpath();
    return path;
}

// One opening quotation mark in `m`: a round drop at the bottom whose tail sweeps up to the top right.
QPainterPath quoteMark(const QRectF& m)
{
    // The drop takes the full width of `m`, so `m` has to be taller than wide for a tail to show
    // above it.
    const double r = m.width() / 2;
    const QPointF drop(m.left() + r, m.bottom() - r);
    QPainterPath tail;
    // The tail leaves from the drop's leftmost point, so its outer edge runs on from the circle
    // without a step.
    tail.moveTo(m.left(), drop.y());
    tail.cubicTo(m.left(), m.top() + m.height() * 0.3, m.left() + m.width() * 0.45, m.top() + m.height() * 0.04,
        m.right(), m.top());
    // This short edge gives the tip a thickness of 16% of the height instead of a point.
    tail.lineTo(m.right(), m.top() + m.height() * 0.16);
    tail.cubicTo(m.left() + m.width() * 0.62, m.top() + m.height() * 0.22, m.left() + m.width() * 0.42,
        m.top() + m.height() * 0.4, drop.x(), drop.y() - r);
    // The tail ends at the drop's centre, so the two shapes overlap well before they are joined.
    tail.lineTo(drop);
    tail.closeSubpath();
    QPainterPath round;
    round.addEllipse(drop, r, r);
    // United into one outline, since two overlapping shapes in one path would leave a hole where
    // they cross under the default odd-even fill.
    return tail.united(round);
}

// In a 24-unit square this margin leaves 2.88 clear on each side and 18.24 for the symbol. The two
// below leave 2.4 and 1.92.
constexpr double kitMargin = 0.12;
constexpr double panelMargin = 0.1;
constexpr double badgeMargin = 0.08;

// Built on the first call and kept from then on. The makers only add to the Glyph and never see a
// painter. `in` reaches them as a square, so they may mix its width and height freely.
const QHash<QString, SymbolEntry>& symbolTable()
{
    static const QHash<QString, SymbolEntry> table {
        // Arrows and marks.
        {QStringLiteral("arrow.right"),
            {kitMargin,
                [](Glyph& g, const QRectF& in, double s, double) {
                    // Shaft and head are separate strokes that meet at the tip. In a 24-unit
                    // square the head runs from (13.2, 3.84) to the tip at (21.12, 12), close to
                    // 45 degrees.
                    const QPointF c = in.center();
                    g.lines.moveTo(in.left(), c.y());
                    g.lines.lineTo(in.right(), c.y());
                    g.lines.moveTo(c.x() + s * 0.05, in.top() + s * 0.04);
                    g.lines.lineTo(in.right(), c.y());
                    g.lines.lineTo(c.x() + s * 0.05, in.bottom() - s * 0.04);
                }}},
        {QStringLiteral("arrow.up"),
            {kitMargin,
                [](Glyph& g, const QRectF& in, double s, double) {
                    // The right arrow turned a quarter, with the same 0.04 and 0.05 offsets; the
                    // three straight arrows match only while these stay equal.
                    const QPointF c = in.center();
                    g.lines.moveTo(c.x(), in.bottom());
                    g.lines.lineTo(c.x(), in.top());
                    g.lines.moveTo(in.left() + s * 0.04, c.y() - s * 0.05);
                    g.lines.lineTo(c.x(), in.top());
                    g.lines.lineTo(in.right() - s * 0.04, c.y() - s * 0.05);
                }}},
        {QStringLiteral("arrow.down"),
            {kitMargin,
                [](Glyph& g, const QRectF& in, double s, double) {
                    const QPointF c = in.center();
                    g.lines.moveTo(c.x(), in.top());
                    g.lines.lineTo(c.x(), in.bottom());
                    // The offset from the centre is added here and subtracted in the upward arrow,
                    // which keeps the head on the side of the tip.
                    g.lines.moveTo(in.left() + s * 0.04, c.y() + s * 0.05);
                    g.lines.lineTo(c.x(), in.bottom());
                    g.lines.lineTo(in.right() - s * 0.04, c.y() + s * 0.05);
                }}},
        {QStringLiteral("arrow.up.right"),
            {kitMargin,
                [](Glyph& g, const QRectF& in, double, double) {
                    g.lines.moveTo(in.bottomLeft());
                    g.lines.lineTo(in.topRight());
                    // The arms lie along the top and right edges of the square, each 70% of its
                    // side long.
                    g.lines.moveTo(in.left() + in.width() * 0.3, in.top());
                    g.lines.lineTo(in.topRight());
                    g.lines.lineTo(in.right(), in.top() + in.height() * 0.7);
                }}},
        {QStringLiteral("arrow.clockwise"),
            {kitMargin,
                [](Glyph& g, const QRectF& in, double, double) {
                    // Three quarters of a circle, open at the top right, with the arrowhead at its end.
                    const double radius = in.width() / 2;
                    // Qt counts arc angles in degrees anticlockwise from three o'clock, so 60 plus
                    // a sweep of 300 ends at the rightmost point. arcMoveTo is needed first,
                    // because arcTo would otherwise draw a line to the arc's start.
                    g.lines.arcMoveTo(in, 60);
                    g.lines.arcTo(in, 60, 300);
                    // The arrowhead is placed from where the arc really ends, so it follows when
                    // the angles change.
                    const QPointF end = g.lines.currentPosition();
                    g.lines.moveTo(end.x() - radius * 0.55, end.y() - radius * 0.05);
                    g.lines.lineTo(end);
                    g.lines.lineTo(end.x() + radius * 0.05, end.y() - radius * 0.6);
                }}},
        {QStringLiteral("arrow.counterclockwise"),
            {kitMargin,
                [](Glyph& g, const QRectF& in, double, double) {
                    // The clockwise arrow mirrored: open at the top left, the arrowhead at its end.
                    const double radius = in.width() / 2;
                    // Starting at 120 with a sweep of -300 ends at -180, the leftmost point. The
                    // offsets of the head change sign in x alone.
                    g.lines.arcMoveTo(in, 120);
                    g.lines.arcTo(in, 120, -300);
                    const QPointF end = g.lines.currentPosition();
                    g.lines.moveTo(end.x() + radius * 0.55, end.y() - radius * 0.05);
                    g.lines.lineTo(end);
                    g.lines.lineTo(end.x() - radius * 0.05, end.y() - radius * 0.6);
                }}},
        {QStringLiteral("arrow.uturn.left"),
            {panelMargin,
                [](Glyph& g, const QRectF& in, double, double) {
                    // The shape starts 20% in from the left and the top; the head's upper arm uses
                    // the room above and reaches exactly to the top of the square.
                    const QRectF turn(in.left() + in.width() * 0.2, in.top() + in.height() * 0.2, in.width() * 0.8,
                        in.height() * 0.6);
                    g.lines.moveTo(turn.left(), turn.top());
                    g.lines.lineTo(turn.center().x(), turn.top());
                    // The arc's box is centred on the end of the line before it, so the half
                    // circle starts there without a connecting stroke, goes round the right side
                    // and ends at the bottom.
                    g.lines.arcTo(
                        QRectF(turn.center().x() - turn.height() / 2, turn.top(), turn.height(), turn.height()), 90,
                        -180);
                    // The lower arm stops 20% of the shape's width short of the left side, which
                    // keeps it clear of the arrowhead.
                    g.lines.lineTo(turn.left() + turn.width() * 0.2, turn.bottom());
                    g.lines.moveTo(turn.left() + in.width() * 0.2, turn.top() - in.height() * 0.2);
                    g.lines.lineTo(turn.left(), turn.top());
                    g.lines.lineTo(turn.left() + in.width() * 0.2, turn.top() + in.height() * 0.2);
                }}},
        {QStringLiteral("chevron.down"),
            {panelMargin,
                [](Glyph& g, const QRectF& in, double, double) {
                    // The tip lies 0.22 below the centre and the ends 0.2 above it, so the angle
                    // is centred almost exactly on the square.
                    const QPointF c = in.center();
                    g.lines.moveTo(in.left() + in.width() * 0.1, c.y() - in.height() * 0.2);
                    g.lines.lineTo(c.x(), c.y() + in.height() * 0.22);
                    g.lines.lineTo(in.right() - in.width() * 0.1, c.y() - in.height() * 0.2);
                }}},
        {QStringLiteral("chevron.right"),
            {panelMargin,
                [](Glyph& g, const QRectF& in, double, double) {
                    // The downward chevron turned a quarter, with the same shares of the square.
                    const QPointF c = in.center();
                    g.lines.moveTo(c.x() - in.width() * 0.2, in.top() + in.height() * 0.1);
                    g.lines.lineTo(c.x() + in.width() * 0.22, c.y());
                    g.lines.lineTo(c.x() - in.width() * 0.2, in.bottom() - in.height() * 0.1);
                }}},
        {QStringLiteral("chevron.left"),
            {0,
                [](Glyph& g, const QRectF& in, double s, double) {
                    // With a margin of 0, `in` is the whole square and the insets are shares of
                    // `s`. This chevron is 0.76 of the square high, against 0.64 for the
                    // right-pointing one, so the two are not mirror images.
                    const QPointF c = in.center();
                    g.lines.moveTo(c.x() + s * 0.18, in.top() + s * 0.12);
                    g.lines.lineTo(c.x() - s * 0.2, c.y());
                    g.lines.lineTo(c.x() + s * 0.18, in.bottom() - s * 0.12);
                }}},
        {QStringLiteral("minus"),
            {kitMargin,
                [](Glyph& g, const QRectF& in, double, double) {
                    // The same bar as the horizontal one of the plus, so swapping the two symbols
                    // does not move it.
                    g.lines.moveTo(in.left(), in.center().y());
                    g.lines.lineTo(in.right(), in.center().y());
                }}},
        {QStringLiteral("plus"),
            {kitMargin,
                [](Glyph& g, const QRectF& in, double, double) {
                    const QPointF c = in.center();
                    g.lines.moveTo(in.left(), c.y());
                    g.lines.lineTo(in.right(), c.y());
                    g.lines.moveTo(c.x(), in.top());
                    g.lines.lineTo(c.x(), in.bottom());
                }}},
        {QStringLiteral("xmark"),
            {kitMargin,
                [](Glyph& g, const QRectF& in, double, double) {
                    g.lines.moveTo(in.topLeft());
                    g.lines.lineTo(in.bottomRight());
                    g.lines.moveTo(in.topRight());
                    g.lines.lineTo(in.bottomLeft());
                }}},
        {QStringLiteral("checkmark"),
            {kitMargin,
                [](Glyph& g, const QRectF& in, double, double) {
                    // The short arm ends 38% across and 12% above the bottom; the long one rises
                    // from there to 10% below the top.
                    g.lines.moveTo(in.left(), in.center().y());
                    g.lines.lineTo(in.left() + in.width() * 0.38, in.bottom() - in.height() * 0.12);
                    g.lines.lineTo(in.right(), in.top() + in.height() * 0.1);
                }}},
        {QStringLiteral("checkmark.circle"),
            {panelMargin,
                [](Glyph& g, const QRectF& in, double, double) {
                    g.lines.addEllipse(in);
                    // Cutting 28% from each side leaves the middle 44%, whose corners lie about
                    // 0.31 of the width from the centre, well inside the circle's radius of 0.5.
                    const QRectF m
                        = in.adjusted(in.width() * 0.28, in.height() * 0.28, -in.width() * 0.28, -in.height() * 0.28);
                    g.lines.moveTo(m.left(), m.center().y());
                    g.lines.lineTo(m.left() + m.width() * 0.38, m.bottom() - m.height() * 0.1);
                    g.lines.lineTo(m.right(), m.top() + m.height() * 0.1);
                }}},
        {QStringLiteral("xmark.circle"),
            {panelMargin,
                [](Glyph& g, const QRectF& in, double, double) {
                    g.lines.addEllipse(in);
                    // The same inner square as in the circled check, so both marks sit alike in
                    // their circles.
                    const QRectF m
                        = in.adjusted(in.width() * 0.28, in.height() * 0.28, -in.width() * 0.28, -in.height() * 0.28);
                    g.lines.moveTo(m.topLeft());
                    g.lines.lineTo(m.bottomRight());
                    g.lines.moveTo(m.topRight());
                    g.lines.lineTo(m.bottomLeft());
                }}},
        {QStringLiteral("checkmark.seal"),
            {badgeMargin,
                [](Glyph& g, const QRectF& in, double, double) {
                    // A scalloped disc of twelve bumps round a check.
                    const QPointF c = in.center();
                    const double outer = in.width() * 0.48;
                    const double inner = in.width() * 0.4;
                    // Twelve outer and twelve inner points take turns, 15 degrees apart. The
                    // number has to stay even, or the last point would not fall on the first.
                    constexpr int points = 24;
                    // The loop runs one step past the last point: step 24 is even and a full turn,
                    // so it lands on step 0 and closes the outline.
                    for (int i = 0; i <= points; ++i) {
                        const double angle = i * 2 * std::numbers::pi / points;
                        const double r = i % 2 ? inner : outer;
                        const QPointF point(c.x() + r * std::cos(angle), c.y() + r * std::sin(angle));
                        if (i == 0)
                            g.lines.moveTo(point);
                        else
                            g.lines.lineTo(point);
                    }
                    // The check stays within the inner radius of 0.4; its farthest point is about
                    // 0.24 of the width from the centre.
                    g.lines.moveTo(in.left() + in.width() * 0.3, in.top() + in.height() * 0.52);
                    g.lines.lineTo(in.left() + in.width() * 0.45, in.top() + in.height() * 0.66);
                    g.lines.lineTo(in.left() + in.width() * 0.7, in.top() + in.height() * 0.36);
                }}},
        {QStringLiteral("exclamationmark.triangle"),
            {panelMargin,
                [](Glyph& g, const QRectF& in, double s, double) {
                    const QPointF c = in.center();
                    g.lines.moveTo(c.x(), in.top());
                    g.lines.lineTo(in.right(), in.bottom());
                    g.lines.lineTo(in.left(), in.bottom());
                    g.lines.closeSubpath();
                    // Bar and dot are outlined here, not filled. The filled variant below uses the
                    // same measures, so a change to one belongs in the other too.
                    g.lines.addRect(
                        QRectF(c.x() - s * 0.045, in.top() + in.height() * 0.36, s * 0.09, in.height() * 0.3));
                    g.lines.addEllipse(QRectF(c.x() - s * 0.05, in.bottom() - in.height() * 0.2, s * 0.1, s * 0.1));
                }}},
        {QStringLiteral("exclamationmark.triangle.fill"),
            {panelMargin,
                [](Glyph& g, const QRectF& in, double s, double) {
                    // The mark is cut out of the filled triangle.
                    const QPointF c = in.center();
                    QPainterPath triangle;
                    triangle.moveTo(c.x(), in.top());
                    triangle.lineTo(in.right(), in.bottom());
                    triangle.lineTo(in.left(), in.bottom());
                    triangle.closeSubpath();
                    QPainterPath mark;
                    mark.addRect(QRectF(c.x() - s * 0.045, in.top() + in.height() * 0.36, s * 0.09, in.height() * 0.3));
                    mark.addEllipse(QRectF(c.x() - s * 0.05, in.bottom() - in.height() * 0.2, s * 0.1, s * 0.1));
                    // Subtracting the mark lets whatever is behind the symbol show through it, so
                    // no background colour has to be known here.
                    g.solid = triangle.subtracted(mark);
                }}},
        {QStringLiteral("play.fill"),
            {kitMargin,
                [](Glyph& g, const QRectF& in, double, double) {
                    // The left edge stands 12% in, which brings the triangle's centre of mass from
                    // 33% to about 41% of the width, nearer the middle of the square.
                    g.solid.moveTo(in.left() + in.width() * 0.12, in.top());
                    g.solid.lineTo(in.right(), in.center().y());
                    g.solid.lineTo(in.left() + in.width() * 0.12, in.bottom());
                    g.solid.closeSubpath();
                    // At a line width of 2 the rim is 1.2 wide. Half of it lies outside the shape,
                    // which grows by 0.6 on each side.
                    g.solidRim = 0.6;
                }}},
        {QStringLiteral("pause.fill"),
            {0,
                [](Glyph& g, const QRectF& in, double s, double) {
                    // The bars span 0.15 to 0.4 and 0.6 to 0.85 of the square, leaving a gap of
                    // 0.2, and take its full height. They round their own corners and so need no
                    // rim.
                    g.solid.addRoundedRect(QRectF(in.left() + s * 0.15, in.top(), s * 0.25, s), s * 0.08, s * 0.08);
                    g.solid.addRoundedRect(QRectF(in.right() - s * 0.4, in.top(), s * 0.25, s), s * 0.08, s * 0.08);
                }}},
        {QStringLiteral("circle.dotted"),
            {0,
                [](Glyph& g, const QRectF& in, double s, double lineWidth) {
                    // Ten dots round a circle: a step still to come.
                    const QPointF c = in.center();
                    // The dots' centres lie about 0.25 of the square apart, which limits how large
                    // a dot may grow before neighbours touch.
                    const double r = s * 0.4;
                    // The one maker that uses the line width: the dots follow the stroke, not the
                    // square. A width of 2 gives a radius of 1.24, and widths under 1 count as 1,
                    // giving 0.62.
                    const double dot = std::max(1.0, lineWidth) * 0.62;
                    for (int i = 0; i < 10; ++i) {
                        const double a = i * 2 * std::numbers::pi / 10;
                        g.solid.addEllipse(QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a)), dot, dot);
                    }
                }}},

        // Things.
        {QStringLiteral("magnifyingglass"),
            {kitMargin,
                [](Glyph& g, const QRectF& in, double, double) {
                    // The lens takes 68% of the square from the top left and leaves the rest for
                    // the handle.
                    const QRectF lens(in.left(), in.top(), in.width() * 0.68, in.height() * 0.68);
                    g.lines.addEllipse(lens);
                    // 0.7071 is the cosine of 45 degrees: the handle starts on the rim of the lens
                    // instead of at its centre, so no line crosses the glass.
                    g.lines.moveTo(lens.center() + QPointF(lens.width() / 2 * 0.7071, lens.height() / 2 * 0.7071));
                    g.lines.lineTo(in.bottomRight());
                }}},
        {QStringLiteral("eye"),
            {panelMargin,
                [](Glyph& g, const QRectF& in, double, double) {
                    const QPointF c = in.center();
                    const QRectF lid(in.left(), c.y() - in.height() * 0.32, in.width(), in.height() * 0.64);
                    g.lines.moveTo(lid.left(), c.y());
                    // A quadratic curve reaches only halfway to its control point, so that point
                    // lies beyond the lid: 0.544 of the height above the centre gives a lid that
                    // peaks at 0.272.
                    g.lines.quadTo(c.x(), lid.top() - lid.height() * 0.35, lid.right(), c.y());
                    g.lines.quadTo(c.x(), lid.bottom() + lid.height() * 0.35, lid.left(), c.y());
                    const double pupil = in.width() * 0.26;
                    g.lines.addEllipse(QRectF(c.x() - pupil / 2, c.y() - pupil / 2, pupil, pupil));
                }}},
        {QStringLiteral("person.2"),
            {kitMargin,
                [](Glyph& g, const QRectF& in, double, double) {
                    // Two heads and shoulders, the second behind and to the right of the first.
                    const double head = in.width() * 0.26;
                    g.lines.addEllipse(QRectF(in.left() + in.width() * 0.08, in.top(), head, head));
                    // The arc begins at 87% of the height, not at the bottom, so arcTo first adds
                    // a short upright from this point to the arc's start.
                    g.lines.moveTo(in.left(), in.bottom());
                    // The box reaches below the square, but the sweep from 180 by -180 draws its
                    // upper half alone, whose top lies at 42% of the height.
                    g.lines.arcTo(
                        QRectF(in.left(), in.top() + in.height() * 0.42, in.width() * 0.42, in.height() * 0.9), 180,
                        -180);
                    g.lines.addEllipse(
                        QRectF(in.left() + in.width() * 0.58, in.top() + in.height() * 0.05, head, head));
                    g.lines.moveTo(in.left() + in.width() * 0.52, in.top() + in.height() * 0.62);
                    // This arc starts at 150 degrees instead of 180, leaving out the lowest part
                    // of the shoulders on the side towards the first figure.
                    g.lines.arcTo(QRectF(in.left() + in.width() * 0.52, in.top() + in.height() * 0.46,
                                      in.width() * 0.46, in.height() * 0.9),
                        150, -150);
                }}},
        {QStringLiteral("heart"),
            {badgeMargin,
                [](Glyph& g, const QRectF& b, double, double) {
                    // The right half mirrors the left: each x there is 1 minus its partner, such
                    // as 0.22 and 0.78 or -0.02 and 1.02. An edit to one side needs the same on
                    // the other. The control points pass the square slightly, the curve does not.
                    const double w = b.width();
                    const double h = b.height();
                    g.lines.moveTo(b.left() + w * 0.5, b.top() + h * 0.92);
                    g.lines.cubicTo(b.left() + w * 0.1, b.top() + h * 0.62, b.left() - w * 0.02, b.top() + h * 0.3,
                        b.left() + w * 0.22, b.top() + h * 0.14);
                    g.lines.cubicTo(b.left() + w * 0.36, b.top() + h * 0.04, b.left() + w * 0.48, b.top() + h * 0.14,
                        b.left() + w * 0.5, b.top() + h * 0.26);
                    g.lines.cubicTo(b.left() + w * 0.52, b.top() + h * 0.14, b.left() + w * 0.64, b.top() + h * 0.04,
                        b.left() + w * 0.78, b.top() + h * 0.14);
                    g.lines.cubicTo(b.left() + w * 1.02, b.top() + h * 0.3, b.left() + w * 0.9, b.top() + h * 0.62,
                        b.left() + w * 0.5, b.top() + h * 0.92);
                    g.lines.closeSubpath();
                }}},
        {QStringLiteral("house"),
            {badgeMargin,
                [](Glyph& g, const QRectF& b, double, double) {
                    g.lines.moveTo(b.left() + b.width() * 0.06, b.top() + b.height() * 0.5);
                    g.lines.lineTo(b.center().x(), b.top() + b.height() * 0.08);
                    g.lines.lineTo(b.right() - b.width() * 0.06, b.top() + b.height() * 0.5);
                    // The walls start at 0.4 of the height, just under the roof, which passes
                    // about 0.37 there.
                    g.lines.moveTo(b.left() + b.width() * 0.2, b.top() + b.height() * 0.4);
                    g.lines.lineTo(b.left() + b.width() * 0.2, b.bottom() - b.height() * 0.06);
                    g.lines.lineTo(b.right() - b.width() * 0.2, b.bottom() - b.height() * 0.06);
                    g.lines.lineTo(b.right() - b.width() * 0.2, b.top() + b.height() * 0.4);
                }}},
        {QStringLiteral("sparkles"),
            {kitMargin,
                [](Glyph& g, const QRectF& in, double, double) {
                    // A large star low on the left, a smaller one at the top right and a speck beside it.
                    const double w = in.width();
                    // The first star's right tip ends at 0.78 of the width and the speck's left
                    // tip begins at 0.8. Larger radii would make them overlap, and overlapping
                    // shapes in one path leave a gap in the fill.
                    g.solid.addPath(sparkle(QPointF(in.left() + w * 0.38, in.top() + w * 0.6), w * 0.4));
                    g.solid.addPath(sparkle(QPointF(in.left() + w * 0.8, in.top() + w * 0.2), w * 0.2));
                    g.solid.addPath(sparkle(QPointF(in.left() + w * 0.9, in.top() + w * 0.64), w * 0.1));
                    // Half the rim of the play symbol, so the thin tips are softened without
                    // turning blunt.
                    g.solidRim = 0.3;
                }}},
        {QStringLiteral("quote.opening"),
            {kitMargin,
                [](Glyph& g, const QRectF& in, double, double) {
                    // Two marks side by side, a little shorter than the square, centred in it.
                    const double w = in.width() * 0.44;
                    // The marks span 0.02 to 0.46 and 0.54 to 0.98 of the width, and 0.06 to 0.9
                    // of the height. Each is taller than wide, as quoteMark needs.
                    const double top = in.top() + in.height() * 0.06;
                    const double h = in.height() * 0.84;
                    g.solid = quoteMark(QRectF(in.left() + in.width() * 0.02, top, w, h))
                                  .united(quoteMark(QRectF(in.right() - w - in.width() * 0.02, top, w, h)));
                }}},
        {QStringLiteral("wifi.exclamationmark"),
            {kitMargin,
                [](Glyph& g, const QRectF& in, double s, double) {
                    // Two arcs of the signal, an exclamation mark beside them.
                    const QRectF outer(
                        in.left() - in.width() * 0.1, in.top() + in.height() * 0.1, in.width() * 0.9, in.height());
                    // Starting at 45 and sweeping 90 draws the top quarter of the ellipse,
                    // symmetrical about the vertical.
                    g.lines.arcMoveTo(outer, 45);
                    g.lines.arcTo(outer, 45, 90);
                    // Taking 22% off each side keeps the centre and leaves 56% of the size, so the
                    // arcs stay concentric and the dot below sits at their common centre.
                    const QRectF inner = outer.adjusted(
                        outer.width() * 0.22, outer.height() * 0.22, -outer.width() * 0.22, -outer.height() * 0.22);
                    g.lines.arcMoveTo(inner, 45);
                    g.lines.arcTo(inner, 45, 90);
                    g.lines.addEllipse(
                        QRectF(outer.center().x() - s * 0.05, outer.center().y() - s * 0.05, s * 0.1, s * 0.1));
                    g.lines.moveTo(in.right(), in.top());
                    g.lines.lineTo(in.right(), in.top() + in.height() * 0.6);
                    g.lines.moveTo(in.right(), in.bottom());
                    // So short that only its round caps show, which makes the dot of the
                    // exclamation mark.
                    g.lines.lineTo(in.right(), in.bottom() - 0.01);
                }}},
        {QStringLiteral("keyboard"),
            {0,
                [](Glyph& g, const QRectF& in, double s, double) {
                    const QRectF body(in.left() + s * 0.04, in.top() + s * 0.2, s * 0.92, s * 0.6);
                    g.lines.addRoundedRect(body, s * 0.08, s * 0.08);
                    // The keys are dots: lines too short to see but for their round caps.
                    for (int row = 0; row < 2; ++row)
                        for (int col = 0; col < 5; ++col) {
                            // The columns fall at 0.16, 0.33, 0.5, 0.67 and 0.84 of the width,
                            // even about the middle, and the rows at 0.27 and 0.51 of the height.
                            const QPointF key(body.left() + body.width() * (0.16 + col * 0.17),
                                body.top() + body.height() * (0.27 + row * 0.24));
                            g.lines.moveTo(key);
                            g.lines.lineTo(key + QPointF(0.01, 0));
                        }
                    // The space bar, spanning 0.28 to 0.72 of the width below the two rows of
                    // keys.
                    g.lines.moveTo(body.left() + body.width() * 0.28, body.top() + body.height() * 0.76);
                    g.lines.lineTo(body.right() - body.width() * 0.28, body.top() + body.height() * 0.76);
                }}},
        {QStringLiteral("bubble.left.and.text.bubble.right"),
            {panelMargin,
                [](Glyph& g, const QRectF& in, double s, double) {
                    // A bubble at the back left, a second with two text lines in front at the right.
                    g.lines.addRoundedRect(
                        QRectF(in.left(), in.top(), in.width() * 0.62, in.height() * 0.5), s * 0.1, s * 0.1);
                    // The front bubble ends at 86% of the height; the rest is left for its tail.
                    const QRectF front(in.left() + in.width() * 0.3, in.top() + in.height() * 0.36, in.width() * 0.7,
                        in.height() * 0.5);
                    g.lines.addRoundedRect(front, s * 0.1, s * 0.1);
                    // The tail is a single slanting stroke from the bubble's lower edge to the
                    // bottom of the square.
                    g.lines.moveTo(front.right() - s * 0.14, front.bottom());
                    g.lines.lineTo(front.right() - s * 0.04, in.bottom());
                    g.lines.moveTo(front.left() + s * 0.1, front.top() + front.height() * 0.38);
                    g.lines.lineTo(front.right() - s * 0.1, front.top() + front.height() * 0.38);
                    g.lines.moveTo(front.left() + s * 0.1, front.top() + front.height() * 0.68);
                    // The second line of text stops earlier than the first, 0.25 from the right
                    // edge instead of 0.1, like the last line of a paragraph.
                    g.lines.lineTo(front.right() - s * 0.25, front.top() + front.height() * 0.68);
                }}},
        {QStringLiteral("chart.xyaxis.line"),
            {0,
                [](Glyph& g, const QRectF& in, double s, double) {
                    // Both axes are one stroke with its corner at the bottom left, so the join
                    // there is rounded like the others.
                    g.lines.moveTo(in.left() + s * 0.1, in.top() + s * 0.08);
                    g.lines.lineTo(in.left() + s * 0.1, in.bottom() - s * 0.1);
                    g.lines.lineTo(in.right() - s * 0.06, in.bottom() - s * 0.1);
                    // The curve's heights from the top are 0.7, 0.5, 0.62 and 0.22: up, a small
                    // dip, then a steep rise.
                    g.lines.moveTo(in.left() + s * 0.22, in.bottom() - s * 0.3);
                    g.lines.lineTo(in.left() + s * 0.42, in.top() + s * 0.5);
                    g.lines.lineTo(in.left() + s * 0.6, in.top() + s * 0.62);
                    g.lines.lineTo(in.right() - s * 0.1, in.top() + s * 0.22);
                }}},
        {QStringLiteral("text.alignleft"),
            {0,
                [](Glyph& g, const QRectF& in, double s, double) {
                    // Each row starts at 0.08, so the longest, at 0.84, ends at 0.92 and leaves
                    // the same space on the right.
                    const double widths[] = {0.84, 0.6, 0.84, 0.46};
                    for (int i = 0; i < 4; ++i) {
                        // The rows lie at 0.2, 0.4, 0.6 and 0.8 of the height, one for each width
                        // above; the loop count has to match that list.
                        const double y = in.top() + s * (0.2 + i * 0.2);
                        g.lines.moveTo(in.left() + s * 0.08, y);
                        g.lines.lineTo(in.left() + s * (0.08 + widths[i]), y);
                    }
                }}},

        // Files and actions on them; their inner detail draws finer.
        {QStringLiteral("doc.text"),
            {kitMargin,
                [](Glyph& g, const QRectF& in, double, double) {
                    // A page with its top-right corner folded over, two lines of text on it.
                    const double left = in.left() + in.width() * 0.12;
                    const double right = in.right() - in.width() * 0.12;
                    const double fold = in.width() * 0.28;
                    // The outline starts at the fold, goes round by the left, and returns along
                    // the diagonal. The last two strokes then draw the turned-down flap.
                    g.lines.moveTo(right - fold, in.top());
                    g.lines.lineTo(left, in.top());
                    g.lines.lineTo(left, in.bottom());
                    g.lines.lineTo(right, in.bottom());
                    g.lines.lineTo(right, in.top() + fold);
                    g.lines.lineTo(right - fold, in.top());
                    g.lines.lineTo(right - fold, in.top() + fold);
                    g.lines.lineTo(right, in.top() + fold);
                    // Both text lines lie below the flap, which ends at 0.28 of the height.
                    for (const double at : {0.56, 0.78}) {
                        g.lines.moveTo(left + in.width() * 0.16, in.top() + in.height() * at);
                        g.lines.lineTo(right - in.width() * 0.16, in.top() + in.height() * at);
                    }
                    // A line width of 2 is drawn as 1.5.
                    g.lineScale = 0.75;
                }}},
        {QStringLiteral("doc.on.doc"),
            {kitMargin,
                [](Glyph& g, const QRectF& in, double s, double) {
                    // Two sheets, the copy behind and above to the right; of the back one only what the
                    // front one leaves uncovered.
                    const QRectF back(in.left() + in.width() * 0.3, in.top(), in.width() * 0.62, in.height() * 0.74);
                    // The front sheet covers 0.08 to 0.7 across and 0.26 to 1 down, the back one
                    // 0.3 to 0.92 and 0 to 0.74.
                    const QRectF front(in.left() + in.width() * 0.08, in.top() + in.height() * 0.26, in.width() * 0.62,
                        in.height() * 0.74);
                    const double radius = s * 0.06;
                    // The back outline starts on the front sheet's top edge and, further down,
                    // ends on its right edge. It therefore stops exactly where the front sheet
                    // begins, and moving either sheet moves both ends with it.
                    g.lines.moveTo(back.left(), front.top());
                    g.lines.lineTo(back.left(), back.top() + radius);
                    // Each corner is a curve with its control point at the sheet's true corner,
                    // close to the round corners addRoundedRect gives the front sheet.
                    g.lines.quadTo(back.topLeft(), QPointF(back.left() + radius, back.top()));
                    g.lines.lineTo(back.right() - radius, back.top());
                    g.lines.quadTo(back.topRight(), QPointF(back.right(), back.top() + radius));
                    g.lines.lineTo(back.right(), back.bottom() - radius);
                    g.lines.quadTo(back.bottomRight(), QPointF(back.right() - radius, back.bottom()));
                    g.lines.lineTo(front.right(), back.bottom());
                    g.lines.addRoundedRect(front, radius, radius);
                    g.lineScale = 0.75;
                }}},
        {QStringLiteral("square.and.arrow.down"),
            {kitMargin,
                [](Glyph& g, const QRectF& in, double, double) {
                    // An open tray with an arrow coming down into it.
                    const QPointF c = in.center();
                    // The walls start at 0.45 of the height and leave the top open for the arrow,
                    // whose tip stops at 0.7, clear of the floor.
                    g.lines.moveTo(in.left(), in.top() + in.height() * 0.45);
                    g.lines.lineTo(in.left(), in.bottom());
                    g.lines.lineTo(in.right(), in.bottom());
                    g.lines.lineTo(in.right(), in.top() + in.height() * 0.45);
                    g.lines.moveTo(c.x(), in.top());
                    g.lines.lineTo(c.x(), in.top() + in.height() * 0.7);
                    // The arms go 0.26 across and 0.26 down, a true 45 degrees.
                    g.lines.moveTo(c.x() - in.width() * 0.26, in.top() + in.height() * 0.44);
                    g.lines.lineTo(c.x(), in.top() + in.height() * 0.7);
                    g.lines.lineTo(c.x() + in.width() * 0.26, in.top() + in.height() * 0.44);
                    g.lineScale = 0.75;
                }}},
        {QStringLiteral("arrow.down.circle"),
            {kitMargin,
                [](Glyph& g, const QRectF& in, double, double) {
                    const QPointF c = in.center();
                    g.lines.addEllipse(in);
                    // The shaft keeps 24% of the height clear at both ends, so it does not touch
                    // the circle.
                    g.lines.moveTo(c.x(), in.top() + in.height() * 0.24);
                    g.lines.lineTo(c.x(), in.bottom() - in.height() * 0.24);
                    g.lines.moveTo(c.x() - in.width() * 0.2, c.y() + in.height() * 0.04);
                    g.lines.lineTo(c.x(), in.bottom() - in.height() * 0.24);
                    g.lines.lineTo(c.x() + in.width() * 0.2, c.y() + in.height() * 0.04);
                    g.lineScale = 0.75;
                }}},
        {QStringLiteral("trash"),
            {kitMargin,
                [](Glyph& g, const QRectF& in, double, double) {
                    // A lid with its handle over a can that narrows towards the bottom.
                    const QPointF c = in.center();
                    // The lid's height is the base for the handle, the rim and the can, so they
                    // stay joined when it changes.
                    const double lid = in.top() + in.height() * 0.18;
                    g.lines.moveTo(in.left(), lid);
                    g.lines.lineTo(in.right(), lid);
                    g.lines.moveTo(c.x() - in.width() * 0.16, lid);
                    g.lines.lineTo(c.x() - in.width() * 0.16, in.top());
                    g.lines.lineTo(c.x() + in.width() * 0.16, in.top());
                    g.lines.lineTo(c.x() + in.width() * 0.16, lid);
                    // The can is 0.76 of the width at the lid and 0.6 at the bottom.
                    g.lines.moveTo(in.left() + in.width() * 0.12, lid);
                    g.lines.lineTo(in.left() + in.width() * 0.2, in.bottom());
                    g.lines.lineTo(in.right() - in.width() * 0.2, in.bottom());
                    g.lines.lineTo(in.right() - in.width() * 0.12, lid);
                    g.lineScale = 0.75;
                }}},
        {QStringLiteral("rectangle.portrait.and.arrow.right"),
            {kitMargin,
                [](Glyph& g, const QRectF& in, double, double) {
                    // A door frame open on its right side, with an arrow leaving through it.
                    const QPointF c = in.center();
                    // The frame's right side is drawn as two stubs of 30% of the height, which
                    // leaves the middle 40% open for the arrow.
                    const double door = in.left() + in.width() * 0.58;
                    g.lines.moveTo(door, in.top() + in.height() * 0.3);
                    g.lines.lineTo(door, in.top());
                    g.lines.lineTo(in.left(), in.top());
                    g.lines.lineTo(in.left(), in.bottom());
                    g.lines.lineTo(door, in.bottom());
                    g.lines.lineTo(door, in.bottom() - in.height() * 0.3);
                    // The shaft runs from inside the frame, at 0.3 of the width, through the gap
                    // to the right edge of the square.
                    g.lines.moveTo(in.left() + in.width() * 0.3, c.y());
                    g.lines.lineTo(in.right(), c.y());
                    g.lines.moveTo(in.right() - in.width() * 0.22, c.y() - in.height() * 0.22);
                    g.lines.lineTo(in.right(), c.y());
                    g.lines.lineTo(in.right() - in.width() * 0.22, c.y() + in.height() * 0.22);
                    g.lineScale = 0.75;
                }}},
    };
    return table;
}

} // namespace

// The match is exact and case-sensitive, the same lookup symbol() makes, so a name accepted here
// is one that symbol() draws.
bool hasSymbol(const QString& name)
{
    return symbolTable().contains(name);
}

// Sorted because a QHash keeps its keys in no fixed order.
QStringList symbolNames()
{
    QStringList names = symbolTable().keys();
    names.sort();
    return names;
}

// Returns false for an unknown name before touching the painter, so a caller can draw something
// else in its place.
bool symbol(QPainter& p, const QString& name, const QRectF& box, const QColor& color, double lineWidth)
{
    const auto entry = symbolTable().constFind(name);
    if (entry == symbolTable().constEnd())
        return false;
    // The symbol keeps its proportions in the largest square centred in the box: a box 30 by 20
    // gives a side of 20 with 5 free at the left and right.
    const double s = std::min(box.width(), box.height());
    const QRectF square(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    const double margin = s * entry->margin;
    Glyph glyph;
    // The maker gets the square less its margin, but `s` stays the full side, so measures taken
    // from `s` do not depend on the margin.
    entry->make(glyph, square.adjusted(margin, margin, -margin, -margin), s, lineWidth);

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // An empty path is skipped, since many symbols have either lines or solid shapes and not both.
    if (!glyph.solid.isEmpty()) {
        if (glyph.solidRim > 0)
            p.setPen(QPen(color, lineWidth * glyph.solidRim, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        else
            p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(glyph.solid);
    }
    if (!glyph.lines.isEmpty()) {
        // Round caps are needed, not just a matter of looks: the keyboard's keys and the dot of
        // the wifi symbol's mark are strokes too short to show without them.
        p.setPen(QPen(color, lineWidth * glyph.lineScale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(glyph.lines);
    }
    p.restore();
    return true;
}

} // namespace qv::VitrelPaint
