/*
 * Turns two values into two bar widths through share() and partWidths(), and paints the bar with a
 * legend row beneath. The legend is laid out by a running x that each entry moves on by what it
 * drew, so the entries must be painted in order. The figures pass through the format at each
 * paint, while the labels are put in sentence case once.
 */
#include "ui/design/SplitBar.h"

#include "core/design/SentenceCase.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace qv::VitrelUI {

namespace {
constexpr double barHeight = 6;
constexpr double gap = 8;

QFont labelFont()
{
    return SystemLabel::font(Vitrel::Typography::labelSm);
}

QFont figureFont()
{
    return Vitrel::Typography::figure(Vitrel::Typography::proseSm, QFont::Normal);
}
} // namespace

// An empty `format` is replaced by formatNumber, because calling an empty std::function throws and
// the figures are formatted without a check.
SplitBar::SplitBar(
    double you, double them, const QString& youLabel, const QString& themLabel, Format format, QWidget* parent)
    : QWidget(parent)
    , you_(you)
    , them_(them)
    , youLabel_(youLabel)
    , themLabel_(themLabel)
    , format_(format ? std::move(format) : Format(Vitrel::formatNumber))
{
    shown_[0] = Vitrel::sentenceCase(youLabel_);
    shown_[1] = Vitrel::sentenceCase(themLabel_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Values 3 and 1 give 0.75. Two zeros divide by 0.0001 and give 0, as does a negative or NaN
// `you`. With 3 and -1 the result is 1.5, which partWidths() limits.
double SplitBar::share(double you, double them)
{
    const double sum = you + them;
    const double divisor = sum > 0.0001 ? sum : 0.0001;
    const double s = you / divisor;
    return std::isfinite(s) && s > 0 ? s : 0;
}

// The second part is what the first leaves, so the two fill the bar but for the gap: 3 and 1 at
// width 101 give 75 and 25. Two zeros give 0 and 100, all of it to `them`.
std::pair<double, double> SplitBar::partWidths(double you, double them, double width)
{
    const double usable = std::max(0.0, width - 1);
    const double mine = std::min(usable, share(you, them) * usable);
    return {mine, std::max(0.0, usable - mine)};
}

QSize SplitBar::sizeHint() const
{
    // The 11 is the height of the coloured tick in paintEvent(), so the row holds it even when
    // both fonts are smaller.
    const double legend = std::max({QFontMetricsF(labelFont()).height(), QFontMetricsF(figureFont()).height(), 11.0});
    return QSize(240, int(std::ceil(barHeight + gap + legend)));
}

void SplitBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const auto [mine, theirs] = partWidths(you_, them_, width());
    p.fillRect(QRectF(0, 0, mine, barHeight), Vitrel::Palette::you);
    p.fillRect(QRectF(mine + 1, 0, theirs, barHeight), Vitrel::Palette::them);

    const double top = barHeight + gap;
    const double rowHeight = height() - top;
    double x = 0;
    const auto entry = [&](int i, const QString& figure, const QColor& color) {
        p.fillRect(QRectF(x, top + (rowHeight - 11) / 2, 2, 11), color);
        x += 2 + 6;
        const QFont font = labelFont();
        p.setFont(font);
        p.setPen(Vitrel::Palette::textTertiary);
        // The 1000 only gives the left-aligned text room; x moves on by the measured width. A
        // legend longer than the widget is clipped at its edge.
        lines_[i].draw(p, QRectF(x, top, 1000, rowHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            lines_[i].drawn(shown_[i], font));
        x += lines_[i].natural(shown_[i], font) + 6;
        p.setFont(figureFont());
        p.setPen(color);
        p.drawText(QRectF(x, top, 1000, rowHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, figure);
        x += QFontMetricsF(figureFont()).horizontalAdvance(figure) + 14;
    };
    entry(0, youFigure(), Vitrel::Palette::you);
    entry(1, themFigure(), Vitrel::Palette::them);
}

} // namespace qv::VitrelUI
