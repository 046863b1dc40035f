#include "ui/design/QuoteGrid.h"

#include "ui/design/EvidenceQuote.h"
#include "ui/design/Vitrel.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>

namespace qv::VitrelUI {

namespace {

// Quote padding left and right, and the text's own extra line spacing.
constexpr int sidePadding = 36;
constexpr double quoteLineSpacing = 4;

// One-line heights of a quote with and without its footer, the step of each further line and the
// width of an average character: measured once, on two one-line quotes, so estimates follow the
// design's faces.
struct QuoteMetrics
{
    int oneLine = 0;
    int oneLineWithFooter = 0;
    double lineStep = 0;
    double charWidth = 1;

    static const QuoteMetrics& shared()
    {
        static const QuoteMetrics metrics = [] {
            QuoteMetrics m;
            const EvidenceQuote bare(QStringLiteral("x"));
            const EvidenceQuote footed(QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x"));
            m.oneLine = bare.heightForWidth(400);
            m.oneLineWithFooter = footed.heightForWidth(400);
            const QFontMetricsF font(Vitrel::Typography::serif(Vitrel::Typography::prose));
            m.lineStep = font.height() + quoteLineSpacing;
            m.charWidth = std::max(1.0, font.averageCharWidth());
            return m;
        }();
        return metrics;
    }
};

} // namespace

QuoteGrid::QuoteGrid(std::vector<Quote> quotes, double minimumColumn, double spacing, Making making, QWidget* parent)
    : LazyGrid(quotes.size(), minimumColumn, spacing, spacing, making, parent)
    , quotes_(std::move(quotes))
{
}

QWidget* QuoteGrid::makeCell(size_t index)
{
    const Quote& quote = quotes_[index];
    auto* view = new EvidenceQuote(quote.text, quote.meta, quote.reference, this);
    view->setObjectName(QStringLiteral("quote"));
    view->setMaximumLines(maximumLines_);
    return view;
}

int QuoteGrid::estimatedHeight(size_t index, int cellWidth) const
{
    const QuoteMetrics& m = QuoteMetrics::shared();
    const Quote& quote = quotes_[index];
    const double textWidth = std::max(1, cellWidth - sidePadding);
    const double perLine = std::max(1.0, std::floor(textWidth / m.charWidth));
    const qsizetype breaks = quote.text.count(QLatin1Char('\n'));
    double lines = std::max(1.0, std::ceil(double(quote.text.size()) / perLine)) + double(breaks);
    if (maximumLines_ > 0)
        lines = std::min(lines, double(maximumLines_));
    const int base = (quote.meta || quote.reference) ? m.oneLineWithFooter : m.oneLine;
    return base + int(std::ceil((lines - 1) * m.lineStep));
}

} // namespace qv::VitrelUI
