#include "ui/reading/MemoryQuoteGrid.h"

#include "ui/design/EvidenceQuote.h"
#include "ui/design/GridRows.h"
#include "ui/design/Vitrel.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QFontMetricsF>

namespace qv {

namespace {

constexpr double minimumColumn = 300;
constexpr double spacing = Vitrel::Space::grid;
// Quote padding left and right, and the text's own extra line spacing.
constexpr int sidePadding = 36;
constexpr double quoteLineSpacing = 4;

} // namespace

MemoryQuoteGrid::MemoryQuoteGrid(std::vector<Quote> quotes, QWidget* parent)
    : QWidget(parent)
    , quotes_(std::move(quotes))
    , cells_(quotes_.size(), nullptr)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    // Estimates are measured once on two one-line quotes, so they follow the design's faces.
    const VitrelUI::EvidenceQuote bare(QStringLiteral("x"));
    const VitrelUI::EvidenceQuote footed(QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x"));
    oneLine_ = bare.heightForWidth(400);
    oneLineWithFooter_ = footed.heightForWidth(400);
    const QFontMetricsF metrics(Vitrel::Typography::serif(Vitrel::Typography::prose));
    lineStep_ = metrics.height() + quoteLineSpacing;
    charWidth_ = std::max(1.0, metrics.averageCharWidth());
    watchAncestors();
}

MemoryQuoteGrid::~MemoryQuoteGrid() = default;

int MemoryQuoteGrid::columnCount() const
{
    return Vitrel::Metrics::gridColumns(width(), minimumColumn, spacing);
}

int MemoryQuoteGrid::estimatedHeight(const Quote& quote, int cellWidth) const
{
    const double textWidth = std::max(1, cellWidth - sidePadding);
    const double perLine = std::max(1.0, std::floor(textWidth / charWidth_));
    const qsizetype breaks = quote.text.count(QLatin1Char('\n'));
    const double lines = std::max(1.0, std::ceil(double(quote.text.size()) / perLine)) + double(breaks);
    const int base = (quote.meta || quote.reference) ? oneLineWithFooter_ : oneLine_;
    return base + int(std::ceil((lines - 1) * lineStep_));
}

int MemoryQuoteGrid::cellHeight(size_t index, int cellWidth) const
{
    if (QWidget* cell = cells_[index])
        return cell->heightForWidth(cellWidth);
    // Layouts ask for the height at one width many times; the estimates are kept for the last width.
    if (estimatesWidth_ != cellWidth) {
        estimates_.assign(quotes_.size(), -1);
        estimatesWidth_ = cellWidth;
    }
    int& estimate = estimates_[index];
    if (estimate < 0)
        estimate = estimatedHeight(quotes_[index], cellWidth);
    return estimate;
}

int MemoryQuoteGrid::arrange(int width, bool apply) const
{
    if (quotes_.empty())
        return 0;
    const int columns = Vitrel::Metrics::gridColumns(width, minimumColumn, spacing);
    const double cellWidth = (width - (columns - 1) * spacing) / columns;
    const int cell = std::max(1, int(std::lround(cellWidth)));
    return VitrelUI::layOutRows(
        quotes_.size(), columns, cellWidth, spacing, spacing, apply, [&](size_t i) { return cellHeight(i, cell); },
        [&](size_t i, double x, double y, int h) {
            if (QWidget* made = cells_[i])
                made->setGeometry(int(std::lround(x)), int(std::lround(y)), cell, h);
        });
}

int MemoryQuoteGrid::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize MemoryQuoteGrid::sizeHint() const
{
    const int w = std::max(width(), int(minimumColumn));
    return QSize(w, heightForWidth(w));
}

QSize MemoryQuoteGrid::minimumSizeHint() const
{
    return QSize(int(minimumColumn / 2), 0);
}

QRect MemoryQuoteGrid::shownRect() const
{
    QRect shown = rect();
    QPoint offset;
    for (const QWidget* w = this; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        offset += w->pos();
        shown &= w->parentWidget()->rect().translated(-offset);
    }
    return shown;
}

void MemoryQuoteGrid::buildShown()
{
    buildPending_ = false;
    if (built_ >= count() || width() <= 0)
        return;
    const QRect shown = shownRect();
    if (shown.isEmpty())
        return;
    // A screenful below what is shown is made ahead, so a scroll rarely meets an empty cell.
    const int reach = shown.bottom() + std::max(shown.height(), 1);
    const int columns = columnCount();
    const double cellWidth = (width() - (columns - 1) * spacing) / columns;
    const int cell = std::max(1, int(std::lround(cellWidth)));
    double y = 0;
    bool made = false;
    for (size_t first = 0; first < quotes_.size() && y <= reach; first += size_t(columns)) {
        const size_t last = std::min(quotes_.size(), first + size_t(columns));
        int rowHeight = 0;
        for (size_t i = first; i < last; ++i) {
            if (!cells_[i]) {
                const Quote& quote = quotes_[i];
                auto* quoteView = new VitrelUI::EvidenceQuote(quote.text, quote.meta, quote.reference, this);
                quoteView->setObjectName(QStringLiteral("quote"));
                quoteView->show();
                cells_[i] = quoteView;
                ++built_;
                made = true;
            }
            rowHeight = std::max(rowHeight, cells_[i]->heightForWidth(cell));
        }
        y += rowHeight + spacing;
    }
    if (made) {
        arrange(width(), true);
        updateGeometry();
    }
}

void MemoryQuoteGrid::scheduleBuild()
{
    if (buildPending_ || built_ >= count())
        return;
    buildPending_ = true;
    QMetaObject::invokeMethod(
        this, [this] { buildShown(); }, Qt::QueuedConnection);
}

// Scrolling moves an ancestor (the scroll area's content), not the grid, so the ancestors are watched.
void MemoryQuoteGrid::watchAncestors()
{
    for (const QPointer<QWidget>& w : watched_)
        if (w)
            w->removeEventFilter(this);
    watched_.clear();
    for (QWidget* w = parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        w->installEventFilter(this);
        watched_.emplace_back(w);
    }
}

bool MemoryQuoteGrid::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        watchAncestors();
        scheduleBuild();
        break;
    case QEvent::Show:
    case QEvent::Move:
        scheduleBuild();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool MemoryQuoteGrid::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        watchAncestors();
        scheduleBuild();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        scheduleBuild();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void MemoryQuoteGrid::resizeEvent(QResizeEvent*)
{
    arrange(width(), true);
    buildShown();
}

} // namespace qv
