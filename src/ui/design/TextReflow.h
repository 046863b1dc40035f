#pragma once

// Breaking a shaped text into lines again for another width. QTextLayout shapes its whole text anew at
// every beginLayout(); lines made again after clearLayout() keep the glyphs of the first layout, so a
// text asked for its height at several widths, and painted at one more, is shaped only once.

#include <deque>
#include <functional>

#include <QList>
#include <QTextLayout>

namespace qv::TextReflow {

// Lays `layout` out from its first character: `place` sets each new line's width and position. The first
// call shapes the text; later calls only break it into lines.
void breakLines(QTextLayout& layout, const std::function<void(QTextLine&)>& place);
// The same, stopping after `most` lines: the rest of the text is left without lines.
void breakLines(QTextLayout& layout, const std::function<void(QTextLine&)>& place, int most);

// A paragraph as the break rule lays it out, in the pieces the rule cuts it into (BreakRule.h): each
// piece a layout of its own, so that breaking or painting a line costs its piece, not the paragraph.
struct Pieces
{
    std::deque<QTextLayout> layouts;
    // Where each piece starts in the laid-out text.
    QList<qsizetype> starts;

    // Makes the pieces of `laid` (a text through the break rule, its own line feeds still in it), cut
    // just before each of `pieceEnds`; none is shaped yet.
    void set(QString laid, QList<qsizetype> pieceEnds, const QFont& font);
    // Breaks every piece into lines `lineWidth` wide, one under another with `lineSpacing` between
    // lines, stopping after `most` lines in all (0: no limit); returns the height.
    double breakLines(double lineWidth, double lineSpacing, int most = 0);
    int lineCount() const;
    // Draws at `origin` the pieces that reach into `clip` (in the painter's coordinates).
    void draw(QPainter& p, const QPointF& origin, const QRectF& clip) const;
};

} // namespace qv::TextReflow
