/*
 * Breaks text into lines for a given width while reusing the shaping of an earlier pass.
 * Pieces::set builds one layout per piece, Pieces::breakLines gives those layouts their lines
 * through the free breakLines, and lineCount and draw read the lines that pass left behind. Call
 * set first, then breakLines, and breakLines again after each new set, or there is nothing to
 * count or draw.
 */
#include "ui/design/TextReflow.h"

#include <QPainter>

namespace qv::TextReflow {

void breakLines(QTextLayout& layout, const std::function<void(QTextLine&)>& place)
{
    breakLines(layout, place, 0);
}

void breakLines(QTextLayout& layout, const std::function<void(QTextLine&)>& place, int most)
{
    // The limit is tested before a line is created, because a created line already counts in
    // lineCount() even if it is never placed.
    const auto more = [&layout, most] { return most <= 0 || layout.lineCount() < most; };
    if (layout.lineCount() > 0) {
        layout.clearLayout();
        QTextLine line = layout.createLine();
        // A Qt built for debugging refuses lines outside beginLayout(): shape again there.
        if (line.isValid()) {
            for (;;) {
                place(line);
                if (!more())
                    return;
                line = layout.createLine();
                if (!line.isValid())
                    return;
            }
        }
    }
    layout.beginLayout();
    for (QTextLine line = more() ? layout.createLine() : QTextLine(); line.isValid();
         line = more() ? layout.createLine() : QTextLine())
        place(line);
    layout.endLayout();
}

void Pieces::set(QString laid, QList<qsizetype> pieceEnds, const QFont& font)
{
    // QTextLayout ends a line early only at a line separator; a text's own line feeds stand for them.
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // Ends at or past the end of the text would make empty pieces: for 5 letters, ends 3, 5 and 9
    // shrink to 3, giving the pieces 0-3 and 3-5.
    while (!pieceEnds.isEmpty() && pieceEnds.back() >= laid.size())
        pieceEnds.removeLast();
    layouts.clear();
    starts.clear();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Every piece keeps the paragraph's direction, which Qt would otherwise find anew in its own letters.
    if (!pieceEnds.isEmpty())
        option.setTextDirection(laid.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    qsizetype start = 0;
    for (qsizetype i = 0; i <= pieceEnds.size(); ++i) {
        const qsizetype end = i < pieceEnds.size() ? pieceEnds[i] : laid.size();
        // A QTextLayout cannot be copied, so each one is built in place in the deque.
        QTextLayout& piece = layouts.emplace_back();
        piece.setFont(font);
        piece.setTextOption(option);
        piece.setCacheEnabled(true);
        piece.setText(pieceEnds.isEmpty() ? laid : laid.mid(start, end - start));
        starts.append(start);
        start = end;
    }
}

double Pieces::breakLines(double lineWidth, double lineSpacing, int most)
{
    double y = 0;
    int lines = 0;
    for (QTextLayout& piece : layouts) {
        if (most > 0 && lines >= most) {
            // Lines of an earlier pass must go, or lineCount() and draw() would still see them.
            piece.clearLayout();
            continue;
        }
        // The limit passed on is at least 1 here; a 0 would mean no limit.
        TextReflow::breakLines(
            piece,
            [&](QTextLine& line) {
                line.setLineWidth(lineWidth);
                // Three lines of height 20 with spacing 4 give 68, across piece borders too.
                if (lines > 0)
                    y += lineSpacing;
                line.setPosition(QPointF(0, y));
                y += line.height();
                ++lines;
            },
            most > 0 ? most - lines : 0);
    }
    return y;
}

int Pieces::lineCount() const
{
    int lines = 0;
    for (const QTextLayout& piece : layouts)
        lines += piece.lineCount();
    return lines;
}

void Pieces::draw(QPainter& p, const QPointF& origin, const QRectF& clip) const
{
    for (const QTextLayout& piece : layouts) {
        const int lines = piece.lineCount();
        // Pieces run downwards, so the first one below the clip ends the search.
        if (lines == 0 || origin.y() + piece.lineAt(0).y() > clip.bottom())
            break;
        const QTextLine last = piece.lineAt(lines - 1);
        if (origin.y() + last.y() + last.height() < clip.top())
            continue;
        piece.draw(&p, origin, {}, clip);
    }
}

} // namespace qv::TextReflow
