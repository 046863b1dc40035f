#pragma once

// The symbol only the Email tab draws, as a painter path so no icon theme is needed: the envelope of
// a correspondent's row. The search field's glyphs are the library's own (LibraryGlyphs).

#include <QColor>
#include <QRectF>

class QPainter;

namespace qv::MailGlyphs {

// "envelope.fill": a filled envelope whose flap is cut out of the fill.
void envelope(QPainter& p, const QRectF& box, const QColor& color);

} // namespace qv::MailGlyphs
