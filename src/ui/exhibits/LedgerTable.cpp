/*
 * Shows text rows under a header as a bordered table, scrolling inside a limited height when there
 * are many. LedgerTable owns the strings and paints the border, while the inner LedgerLines widget
 * reads them through a pointer and paints the cells. LedgerLines fixes its full height from the
 * row count when constructed, so the rows must be in place by then. Column positions come from
 * cellSpans() at each paint and follow the current width.
 */
#include "ui/exhibits/LedgerTable.h"

#include "ui/design/KeptLine.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"
#include "ui/exhibits/ExhibitBlocks.h"

#include <cmath>
#include <map>

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace qv {

namespace {

constexpr double padX = 10;
constexpr double padY = 5;
constexpr double cellGap = 10;

class LedgerLines : public QWidget
{
public:
    LedgerLines(const LedgerTable* table, QWidget* parent)
        : QWidget(parent)
        , table_(table)
        , headerFont_(Vitrel::Typography::label(10.5, QFont::DemiBold))
        , bodyFont_(Vitrel::Typography::mono(10.5))
    {
        headerHeight_ = std::ceil(QFontMetricsF(headerFont_).height() + 2 * padY);
        rowHeight_ = std::ceil(QFontMetricsF(bodyFont_).height() + 2 * padY);
        // With a header of 24 and rows of 23, 15 rows come to 369 points. The height is set once,
        // so rows added later would not be accounted for.
        setFixedHeight(int(headerHeight_ + rowHeight_ * double(table->rows().size())));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TranslucentBackground);
    }

    QSize sizeHint() const override { return QSize(360, height()); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.fillRect(QRectF(0, 0, width(), headerHeight_), Vitrel::Palette::surface);
        drawLine(p, -1, table_->headers(), 0, headerHeight_, headerFont_, Vitrel::Palette::textSecondary);
        const auto& rows = table_->rows();
        // Only the lines inside the exposed area are drawn, so a long ledger costs what is in view.
        const QRect area = event->rect();
        // With the same sizes, an exposed area from y 100 to 243 gives rows 3 to 9. An area within
        // the header still yields row 0, which is harmless, and an empty table makes `last` -1, so
        // the loop does not run.
        const int first = std::max(0, int((area.top() - headerHeight_) / rowHeight_));
        const int last = std::min(int(rows.size()) - 1, int((area.bottom() - headerHeight_) / rowHeight_));
        for (int i = first; i <= last; ++i)
            drawLine(p, i, rows[size_t(i)], headerHeight_ + i * rowHeight_, rowHeight_, bodyFont_,
                Vitrel::Palette::textTertiary);
    }

private:
    // Line -1 is the header.
    void drawLine(QPainter& p, int line, const QStringList& cells, double top, double height, const QFont& font,
        const QColor& color)
    {
        p.setFont(font);
        p.setPen(color);
        // Spans follow this line's own cell count, so a row with fewer cells than the header gets
        // wider ones.
        const auto spans = LedgerTable::cellSpans(int(cells.size()), width());
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const auto [left, w] = spans[size_t(c)];
            // The first access creates the entry; later paints of the same cell reuse it.
            VitrelUI::KeptLine& kept = cells_[{line, int(c)}];
            kept.draw(
                p, QRectF(left, top, w, height), Qt::AlignLeft | Qt::AlignVCenter, kept.fitted(cells[c], font, w).text);
        }
    }

    const LedgerTable* table_;
    QFont headerFont_;
    QFont bodyFont_;
    double headerHeight_;
    double rowHeight_;
    // Each cell drawn so far, by line and column, as measured, cut to its span and shaped: a cell can
    // hold a service's text, of which only the start is ever measured.
    std::map<std::pair<int, int>, VitrelUI::KeptLine> cells_;
};

} // namespace

std::vector<std::pair<double, double>> LedgerTable::cellSpans(int cells, double width)
{
    std::vector<std::pair<double, double>> spans;
    if (cells <= 0)
        return spans;
    // Four cells in a width of 360 leave 360 - 20 - 30 = 310, so each is 77.5 wide and the second
    // starts at 97.5. When margins and gaps exceed the width, the cells become 0 wide instead of
    // negative.
    const double inner = std::max(0.0, width - 2 * padX - cellGap * (cells - 1));
    const double each = inner / cells;
    for (int c = 0; c < cells; ++c)
        spans.emplace_back(padX + c * (each + cellGap), each);
    return spans;
}

LedgerTable::LedgerTable(QStringList headers, std::vector<QStringList> rows, QWidget* parent)
    : QWidget(parent)
    , headers_(std::move(headers))
    , rows_(std::move(rows))
{
    auto* stack = ExhibitBlocks::column(this, 0);
    // Leaves one point on each side so the cells do not cover the border painted by paintEvent().
    stack->setContentsMargins(1, 1, 1, 1);
    // Created without a parent; the branches below hand it either to the scroll area or to this
    // table.
    auto* lines = new LedgerLines(this, nullptr);
    if (int(rows_.size()) >= scrollingFrom) {
        scroll_ = new QScrollArea(this);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The lines stretch to the viewport's width, but their fixed height stays and is what
        // scrolls.
        scroll_->setWidgetResizable(true);
        scroll_->setWidget(lines);
        // Clicking gives the area focus for keyboard scrolling, while Tab passes it by.
        scroll_->setFocusPolicy(Qt::ClickFocus);
        scroll_->viewport()->setAutoFillBackground(false);
        scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        // LedgerLines has already fixed its height, so it can be read before any layout has run.
        scroll_->setFixedHeight(std::min(maximumScrollHeight, lines->height()));
        stack->addWidget(scroll_);
    } else {
        lines->setParent(this);
        stack->addWidget(lines);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

std::vector<QStringList> LedgerTable::lines() const
{
    std::vector<QStringList> out {headers_};
    out.insert(out.end(), rows_.begin(), rows_.end());
    return out;
}

void LedgerTable::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    VitrelPaint::fillAndStrokeInside(p, QRectF(rect()), Vitrel::Radius::tick, Qt::transparent, Vitrel::Palette::stroke);
}

} // namespace qv
