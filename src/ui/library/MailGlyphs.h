#pragma once

// The few symbols the Email tab draws, as painter paths so no icon theme is needed: the envelope of
// a correspondent's row, the magnifying glass of the search field and its clear mark.

#include <QColor>
#include <QRectF>

class QPainter;

namespace qv::MailGlyphs {

// "envelope.fill": a filled envelope whose flap is cut out of the fill.
void envelope(QPainter& p, const QRectF& box, const QColor& color);
// "magnifyingglass": a ring with a handle towards the lower right.
void magnifyingGlass(QPainter& p, const QRectF& box, const QColor& color);
// "xmark.circle.fill": a filled disc with a cross cut out of it.
void clearMark(QPainter& p, const QRectF& box, const QColor& color);

} // namespace qv::MailGlyphs
