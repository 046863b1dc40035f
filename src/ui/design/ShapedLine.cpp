/*
 * Keeps the shaped layout of one text and redraws it where drawText would put it. draw() first
 * passes on to drawText what drawnApart() picks out, then calls shape() if the text, line mode,
 * font, direction or resolution differs from the last shaping. shape() records the running height
 * and width at each line, from which draw() works out how many lines to show and where. One object
 * suits one label: two texts drawn in turn would be shaped at every call.
 */
#include "ui/design/ShapedLine.h"

#include "ui/design/BreakRule.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

namespace qv::VitrelUI {

namespace {

constexpr int alignmentAndLine = int(Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask) | Qt::TextSingleLine;

// drawText lays a line out this wide when it does not wrap.
constexpr double unwrappedWidth = 0x01000000;

} // namespace

bool ShapedLine::drawnApart(const QPainter& p, int flags, const QString& text)
{
    // Justify and Absolute lie inside the horizontal mask, so the first test lets them through and
    // they need their own.
    if ((flags & ~alignmentAndLine) != 0 || (flags & (Qt::AlignJustify | Qt::AlignAbsolute)) != 0)
        return true;
    // A line laid out right to left, or of its text's own direction and aligned right, is placed by
    // the width of its trailing spaces.
    if (p.layoutDirection() == Qt::RightToLeft
        || (p.layoutDirection() == Qt::LayoutDirectionAuto && (flags & Qt::AlignRight)))
        return true;
    const QFont& font = p.font();
    if (font.underline() || font.overline() || font.strikeOut())
        return true;
    return text.contains(QLatin1Char('\t')) || text.contains(QChar(0x9C));
}

void ShapedLine::shape(const QPainter& p, const QString& text, bool singleLine)
{
    ++shapings_;
    // Kept as given, not as rewritten below: draw() compares its own argument with it, and a text
    // with a replaced line end would be shaped at every draw.
    text_ = text;
    singleLine_ = singleLine;
    font_ = p.font();
    direction_ = p.layoutDirection();
    // No device counts as 0, here and in draw(), so the two still compare equal.
    dpi_ = p.device() ? p.device()->logicalDpiY() : 0;
    shaped_ = true;

    // drawText's own reading of line ends.
    QString drawn = text;
    // "a\r\nb" becomes a, space, line separator, b; as a single line, both line ends become
    // spaces.
    for (QChar& c : drawn) {
        if (c == QLatin1Char('\r') || (singleLine && c == QLatin1Char('\n')))
            c = QLatin1Char(' ');
        else if (c == QLatin1Char('\n'))
            c = QChar::LineSeparator;
    }
    layout_.setFont(font_);
    layout_.setText(BreakRule::laidOut(drawn));
    QTextOption option;
    option.setTextDirection(direction_);
    option.setAlignment(Qt::AlignLeft);
    layout_.setTextOption(option);
    // Without the cache the layout drops most of its shaping at endLayout(), and each draw would
    // have to redo it.
    layout_.setCacheEnabled(true);

    bottoms_.clear();
    widths_.clear();
    const double leading = QFontMetricsF(font_).leading();
    double height = -leading;
    double width = 0;
    layout_.beginLayout();
    for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
        line.setLineWidth(unwrappedWidth);
        height += leading;
        // Lines stand on whole pixels.
        height = std::ceil(height);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = std::max(width, line.naturalTextWidth());
        bottoms_.append(height);
        widths_.append(width);
    }
    layout_.endLayout();
}

void ShapedLine::draw(QPainter& p, const QRectF& rect, int flags, const QString& text)
{
    if (text.isEmpty() || p.pen().style() == Qt::NoPen || rect.isEmpty())
        return;
    if (drawnApart(p, flags, text)) {
        p.drawText(rect, flags, text);
        return;
    }
    const bool singleLine = flags & Qt::TextSingleLine;
    if (!shaped_ || text != text_ || singleLine != singleLine_ || p.font() != font_ || p.layoutDirection() != direction_
        || (p.device() ? p.device()->logicalDpiY() : 0) != dpi_)
        shape(p, text, singleLine);
    // With no lines, the reads at lines - 1 below would fall before the start of the lists.
    if (bottoms_.isEmpty())
        return;

    // drawText lays lines out until one reaches the foot of the rectangle.
    qsizetype lines = 0;
    // The line that crosses the foot is still drawn: with lines ending at 14.5, 31.5 and 48.5 in a
    // height of 20, two are taken.
    while (lines < bottoms_.size() && (lines == 0 || bottoms_.at(lines - 1) < rect.height()))
        ++lines;
    const double height = bottoms_.at(lines - 1);
    const double width = widths_.at(lines - 1);

    double yoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = rect.height() - height;
    else if (flags & Qt::AlignVCenter)
        yoff = (rect.height() - height) / 2;
    double xoff = 0;
    if (flags & Qt::AlignRight)
        xoff = rect.width() - width;
    else if (flags & Qt::AlignHCenter)
        xoff = (rect.width() - width) / 2;
    const QRectF bounds(rect.x() + xoff, rect.y() + yoff, width, height);

    const bool clip = !rect.contains(bounds);
    if (clip) {
        // Intersecting keeps the caller's own clip in force, and the restore after the loop brings
        // it back unchanged.
        p.save();
        p.setClipRect(rect, Qt::IntersectClip);
    }
    for (qsizetype i = 0; i < lines; ++i) {
        const QTextLine line = layout_.lineAt(int(i));
        const double advance = line.horizontalAdvance();
        // The vertical offset holds for the whole block, but each line is aligned by its own
        // advance: centred in 100, lines of 40 and 60 start at 30 and 20.
        xoff = 0;
        if (flags & Qt::AlignRight)
            xoff = rect.width() - advance;
        else if (flags & Qt::AlignHCenter)
            xoff = (rect.width() - advance) / 2;
        line.draw(&p, QPointF(rect.x() + xoff, rect.y() + yoff));
    }
    if (clip)
        p.restore();
}

} // namespace qv::VitrelUI
