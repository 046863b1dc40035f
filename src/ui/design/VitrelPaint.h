#pragma once

// Drawing routines shared by the components: card and plate chrome, registration ticks, capsules,
// fitting one line of text, and the symbols every view shows (drawn as paths, so no icon theme is
// needed).

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace qv::VitrelPaint {

enum class Corner { TopLeading, TopTrailing, BottomLeading, BottomTrailing };

// A rounded rectangle whose radius never exceeds half its shorter side (so 999 makes a capsule).
QPainterPath roundedRect(const QRectF& rect, double radius);
// Fill plus a border stroked inside the outline (the line lies wholly within the shape).
void fillAndStrokeInside(
    QPainter& p, const QRectF& rect, double radius, const QColor& fill, const QColor& stroke, double lineWidth = 1);
// Card chrome: fill in a rounded rectangle, 1-point border inside it.
void card(QPainter& p, const QRectF& rect, const QColor& fill, double radius, const QColor& stroke);
// Plate chrome: card chrome plus, when ticked, registration ticks at the top-left and bottom-right.
void plate(QPainter& p, const QRectF& rect, const QColor& fill, double radius, bool ticked);
// The L-shaped registration tick for a corner, inside `rect` (top-leading: left and top edges; any other
// corner: bottom and right edges).
QPainterPath registrationTick(const QRectF& rect, Corner corner);
// Draws the two registration ticks of a plate 1 point inside its bounding box.
void registrationTicks(QPainter& p, const QRectF& bounds);

// The font to draw `text` in within `width`: the font itself when it fits, else scaled down to at most
// `minimumScale` of its size.
QFont fitFont(const QFont& font, const QString& text, double width, double minimumScale);
// The same for a text of the given natural width (its advance in `font`), measured before.
QFont fitFont(const QFont& font, double natural, double width, double minimumScale);
// One line of `text` fitted into `width`: the font shrunk by fitFont (from the text's natural width in
// `font`), then the text elided at the end if it still does not fit.
struct FittedLine
{
    QFont font;
    QString text;
};
FittedLine fitLine(const QFont& font, const QString& text, double natural, double width, double minimumScale);
// Draws one line of plain text shrunk by fitFont and then elided at the end if it still does not fit.
void fittedText(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
    double minimumScale, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

// The application's one symbol painter: every symbol a view shows, by name ("arrow.right", "chevron.down",
// "play.fill", "sparkles", "quote.opening", ...; symbolNames() lists them), drawn as paths in `color` in
// the square centred in `box`, lines `lineWidth` wide (finer for symbols with inner detail). An unknown
// name draws nothing and returns false.
bool symbol(QPainter& p, const QString& name, const QRectF& box, const QColor& color, double lineWidth);
bool hasSymbol(const QString& name);
// Every name symbol() draws, sorted.
QStringList symbolNames();

} // namespace qv::VitrelPaint
