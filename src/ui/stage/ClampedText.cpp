/*
 * Draws text in at most maxLines_ lines, ending in an ellipsis when more would follow. Plain text
 * is wrapped by a text layout; text built from pieces is broken between pieces, and inside one
 * only when it is too wide for a line. Both ways end in linesAt(), which sizing and painting
 * share, so the height asked for matches the lines drawn.
 */
#include "ui/stage/ClampedText.h"

#include "ui/design/TextReflow.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace qv {

ClampedText::ClampedText(const QString& text, const QFont& font, const QColor& color, int maxLines, double lineSpacing,
    Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent)
    , text_(text)
    , font_(font)
    , color_(color)
    , maxLines_(maxLines)
    , lineSpacing_(lineSpacing)
    , alignment_(alignment)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag layouts would not ask heightForWidth(), and the height would not follow
    // the wrapping.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

ClampedText::ClampedText(const QStringList& pieces, const QString& separator, const QFont& font, const QColor& color,
    int maxLines, double lineSpacing, Qt::Alignment alignment, QWidget* parent)
    : ClampedText(pieces.join(separator), font, color, maxLines, lineSpacing, alignment, parent)
{
    separator_ = separator;
    // Each piece is kept as a range in the joined text: "ab" and "cde" with a separator of 3
    // characters give 0 to 2 and 5 to 8.
    qsizetype at = 0;
    for (const QString& piece : pieces) {
        pieces_.append({at, at + piece.size()});
        at += piece.size() + separator.size();
    }
}

QList<ClampedText::Span> ClampedText::pieceSpans(double width) const
{
    const QFontMetricsF metrics(font_);
    // Measures from the line's start, so the separators between its pieces count but the one after
    // the last piece does not.
    const auto fits
        = [&](qsizetype from, qsizetype to) { return metrics.horizontalAdvance(text_.mid(from, to - from)) <= width; };
    QList<Span> spans;
    // The line being filled; none while `open.from` is below 0.
    Span open {-1, -1, true};
    const auto close = [&] {
        if (open.from >= 0)
            spans.append(open);
        open.from = -1;
    };
    // Past the lines kept, only whether more would follow matters.
    const auto full = [&] { return maxLines_ > 0 && spans.size() > maxLines_; };
    // Extends the open line when the range still fits, else closes it and starts another. A single
    // word wider than the line is placed all the same and is elided later by pieceLines().
    const auto place = [&](qsizetype from, qsizetype to, bool endsPiece) {
        if (open.from < 0 || !fits(open.from, to)) {
            close();
            open.from = from;
        }
        open.to = to;
        open.endsPiece = endsPiece;
    };
    for (const auto& [from, to] : pieces_) {
        if (full())
            break;
        if ((open.from >= 0 && fits(open.from, to)) || fits(from, to)) {
            place(from, to, true);
            continue;
        }
        // Too wide for a line of its own: this piece alone is broken, between its words.
        close();
        // The last word's line stays open, so the next piece may join it. Repeated spaces give an
        // empty word, which is skipped.
        for (qsizetype word = from; word < to && !full();) {
            qsizetype next = text_.indexOf(QLatin1Char(' '), word);
            if (next < 0 || next > to)
                next = to;
            if (next > word)
                place(word, next, next == to);
            word = next + 1;
        }
    }
    close();
    return spans;
}

QStringList ClampedText::pieceLines(double width) const
{
    const QFontMetricsF metrics(font_);
    const QList<Span> spans = pieceSpans(width);
    const qsizetype kept = maxLines_ > 0 ? std::min<qsizetype>(spans.size(), maxLines_) : spans.size();
    QStringList lines;
    for (qsizetype i = 0; i < kept; ++i) {
        const Span& span = spans[i];
        const QString line = text_.mid(span.from, span.to - span.from);
        // Lines with nothing dropped after them are elided only if a single word was too wide.
        if (i < kept - 1 || kept == spans.size()) {
            lines << metrics.elidedText(line, Qt::ElideRight, width);
            continue;
        }
        // More would follow the last kept line: it says so after its whole pieces when there is room,
        // else it is cut where the width ends.
        const QString more = line + (span.endsPiece ? separator_ : QStringLiteral(" ")) + QChar(0x2026);
        // The cut is made from all the remaining text, because the line by itself fits and eliding
        // it would add no ellipsis.
        lines << (metrics.horizontalAdvance(more) <= width
                ? more
                : metrics.elidedText(text_.mid(span.from), Qt::ElideRight, width));
    }
    return lines;
}

QStringList ClampedText::linesAt(double width) const
{
    // Layouts ask about the same few widths again and again, so the last four results are kept and
    // the oldest is dropped first.
    for (const auto& [w, lines] : lines_)
        if (w == width)
            return lines;
    if (!pieces_.isEmpty()) {
        const QStringList lines = pieceLines(std::max(1.0, width));
        if (lines_.size() >= 4)
            lines_.removeFirst();
        lines_.append({width, lines});
        return lines;
    }
    // The layout is made once and broken again for each new width.
    if (!layout_) {
        layout_.emplace(text_, font_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout_->setTextOption(option);
        layout_->setCacheEnabled(true);
    }
    QStringList lines;
    TextReflow::breakLines(*layout_, [&](QTextLine& line) {
        line.setLineWidth(std::max(1.0, width));
        lines << text_.mid(line.textStart(), line.textLength());
    });
    if (maxLines_ > 0 && lines.size() > maxLines_) {
        const QString rest = QStringList(lines.mid(maxLines_ - 1)).join(QString());
        lines = lines.mid(0, maxLines_ - 1);
        lines << QFontMetricsF(font_).elidedText(rest, Qt::ElideRight, std::max(1.0, width));
    }
    // Trimming comes last because the join above needs the spaces at the line ends to keep words
    // apart.
    for (QString& line : lines)
        line = line.trimmed();
    if (lines_.size() >= 4)
        lines_.removeFirst();
    lines_.append({width, lines});
    return lines;
}

int ClampedText::heightForWidth(int width) const
{
    const qsizetype n = linesAt(width).size();
    if (n == 0)
        return 0;
    const QFontMetricsF metrics(font_);
    // Spacing goes between lines only: 3 lines of height 16 with spacing 4 need 48 + 8 = 56.
    return int(std::ceil(n * metrics.height() + (n - 1) * lineSpacing_));
}

QSize ClampedText::sizeHint() const
{
    const int w = width() > 0 ? width() : 240;
    // Below 0 means not measured yet; the width is that of the whole text on one line.
    if (natural_ < 0)
        natural_ = QFontMetricsF(font_).horizontalAdvance(text_);
    return QSize(int(std::ceil(natural_)), heightForWidth(w));
}

QSize ClampedText::minimumSizeHint() const
{
    // Lets a layout squeeze the widget well below its hint.
    return QSize(20, 0);
}

void ClampedText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font_);
    p.setPen(color_);
    const QFontMetricsF metrics(font_);
    double y = 0;
    for (const QString& line : linesAt(width())) {
        p.drawText(QRectF(0, y, width(), metrics.height()), int(alignment_ | Qt::AlignVCenter), line);
        y += metrics.height() + lineSpacing_;
    }
}

} // namespace qv
