#include "ui/design/LazyGrid.h"

#include "core/design/VitrelValues.h"
#include "ui/design/FocusMark.h"
#include "ui/design/GridRows.h"
#include "ui/design/ShownRect.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLayout>
#include <QScrollBar>

namespace qv::VitrelUI {

namespace {

// Set on a cell that holds something the user opened, which is never let go.
constexpr char heldProperty[] = "qvHeldCell";

// Whether a grid has made cells in this turn of the event loop. Several grids may come near the
// screen at once (a page of scene charts, each costly); they take turns, so one turn never adds up
// their slices.
bool turnTaken = false;

void takeTurn()
{
    if (turnTaken)
        return;
    turnTaken = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { turnTaken = false; }, Qt::QueuedConnection);
}

// Has the layouts of `cell` take in what changed in it, innermost first (a text held to a new width):
// posted layout requests would take it in a level per turn of the event loop, and not at all while it
// is hidden, and a height read before then is the one it had.
void bringUpToDate(QWidget& cell)
{
    const QList<QWidget*> inside = cell.findChildren<QWidget*>();
    for (auto it = inside.crbegin(); it != inside.crend(); ++it) {
        if (QLayout* layout = (*it)->layout())
            layout->activate();
    }
    if (QLayout* layout = cell.layout())
        layout->activate();
}

// A made cell's height at `width`, as a layout would give it.
int heightAt(const QWidget* cell, int width)
{
    int height = cell->hasHeightForWidth() ? cell->heightForWidth(width) : -1;
    if (height < 0)
        height = cell->sizeHint().height();
    return std::clamp(height, cell->minimumHeight(), std::max(cell->minimumHeight(), cell->maximumHeight()));
}

} // namespace

LazyGrid::LazyGrid(
    size_t count, double minimumColumn, double columnSpacing, double rowSpacing, Making making, QWidget* parent)
    : QWidget(parent)
    , making_(making)
    , minimumColumn_(minimumColumn)
    , columnSpacing_(columnSpacing)
    , rowSpacing_(rowSpacing)
    , cells_(count, nullptr)
    , ancestors_(*this, [this] { scheduleBuild(); })
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    ancestors_.rewatch();
    connect(qApp, &QApplication::focusChanged, this, &LazyGrid::focusMoved);
}

LazyGrid::~LazyGrid()
{
    // The cells going with the widget may hold the focus, and its move must not reach a grid half gone.
    disconnect(qApp, &QApplication::focusChanged, this, &LazyGrid::focusMoved);
}

int LazyGrid::columnCount() const
{
    return Vitrel::Metrics::gridColumns(width(), minimumColumn_, columnSpacing_);
}

QWidget* LazyGrid::cell(int index) const
{
    return index >= 0 && index < count() ? cells_[size_t(index)] : nullptr;
}

void LazyGrid::makeAll()
{
    // A picture of the whole list keeps every cell it shows.
    releaseKept_.reset();
    if (built_ >= count())
        return;
    for (size_t i = 0; i < cells_.size(); ++i) {
        if (!cells_[i])
            make(i);
    }
    arrange(width(), true);
    updateGeometry();
}

void LazyGrid::makeNow(size_t first, size_t last)
{
    if (making_ == Making::inOrder)
        first = 0;
    last = std::min(last, cells_.size());
    bool made = false;
    for (size_t i = first; i < last; ++i) {
        if (!cells_[i]) {
            make(i);
            made = true;
        }
    }
    if (!made)
        return;
    arrange(width(), true);
    updateGeometry();
}

void LazyGrid::append(size_t added)
{
    if (added == 0)
        return;
    cells_.resize(cells_.size() + added, nullptr);
    for (Estimates& kept : estimates_) {
        if (kept.width >= 0)
            kept.heights.resize(cells_.size(), -1);
    }
    for (Estimates& kept : madeHeights_) {
        if (kept.width >= 0)
            kept.heights.resize(cells_.size(), -1);
    }
    arrange(width(), true);
    updateGeometry();
    scheduleBuild();
}

std::vector<QWidget*> LazyGrid::takeCells()
{
    std::vector<QWidget*> made;
    for (QWidget* cell : cells_) {
        if (cell)
            made.push_back(cell);
    }
    cells_.clear();
    built_ = 0;
    estimates_ = {};
    madeHeights_ = {};
    rowTops_.clear();
    rowTopsWidth_ = -1;
    updateGeometry();
    return made;
}

void LazyGrid::measureWhenTold()
{
    measureWhenTold_ = true;
}

void LazyGrid::remeasure(const QWidget* cell)
{
    const std::optional<size_t> index = cellOf(cell);
    if (!index)
        return;
    forgetMadeHeight(*index);
    bringUpToDate(*cells_[*index]);
    // Not placed yet, it is measured where the grid is first placed; grown while the grid makes its
    // cells, where that making ends.
    if (width() <= 0)
        return;
    if (building_) {
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
        return;
    }
    arrange(width(), true);
    updateGeometry();
    if (isVisible() && parentWidget())
        layOutAbove(*parentWidget());
}

void LazyGrid::layOutAbove(QWidget& widget)
{
    for (QWidget* w = &widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        QEvent relayout(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(w, &relayout);
    }
}

void LazyGrid::make(size_t index)
{
    QWidget* made = makeCell(index);
    made->setParent(this);
    // A widget put in a window joins the end of its Tab chain: the cell's controls go after those of
    // the nearest cell above it, or after the grid, where the page reads them.
    QWidget* above = nullptr;
    for (size_t at = index; at > 0 && !above; --at)
        above = cells_[at - 1];
    if (above)
        FocusMark::placeInChain(above, made);
    else
        FocusMark::placeInChain(this, made, FocusMark::Anchor::rightAfterIt);
    // Counted as made before it is shown: showing it may lay the page out, and a resize that comes
    // back here must not make the same cell again.
    cells_[index] = made;
    ++built_;
    made->show();
}

double LazyGrid::cellWidthFor(int width, int columns) const
{
    return (width - (columns - 1) * columnSpacing_) / columns;
}

int LazyGrid::cellHeight(size_t index, int cellWidth) const
{
    if (QWidget* made = cells_[index]) {
        // Thousands of made cells are placed again on every turn that makes more; their heights
        // are kept for the width until one of them asks for another size.
        int& height = madeHeightsAt(cellWidth)[index];
        if (height < 0) {
            height = heightAt(made, cellWidth);
            ++measured_;
        }
        return height;
    }
    int& estimate = estimatesAt(cellWidth)[index];
    if (estimate < 0)
        estimate = estimatedHeight(index, cellWidth);
    return estimate;
}

std::vector<int>& LazyGrid::estimatesAt(int cellWidth) const
{
    for (Estimates& kept : estimates_) {
        if (kept.width == cellWidth)
            return kept.heights;
    }
    Estimates& taken = estimates_[nextEstimates_];
    nextEstimates_ = (nextEstimates_ + 1) % estimates_.size();
    taken.width = cellWidth;
    taken.heights.assign(cells_.size(), -1);
    return taken.heights;
}

std::vector<int>& LazyGrid::madeHeightsAt(int cellWidth) const
{
    bool measuredElsewhere = false;
    for (Estimates& kept : madeHeights_) {
        if (kept.width == cellWidth)
            return kept.heights;
        measuredElsewhere = measuredElsewhere || kept.width >= 0;
    }
    // Cells that say when they grow are measured at a new width as they now stand, and only there:
    // what they held at another width is not kept.
    if (measureWhenTold_ && measuredElsewhere) {
        for (QWidget* cell : cells_) {
            if (cell)
                bringUpToDate(*cell);
        }
        forgetMadeHeights();
    }
    Estimates& taken = madeHeights_[nextMadeHeights_];
    nextMadeHeights_ = (nextMadeHeights_ + 1) % madeHeights_.size();
    taken.width = cellWidth;
    taken.heights.assign(cells_.size(), -1);
    return taken.heights;
}

void LazyGrid::forgetMadeHeight(size_t index) const
{
    for (Estimates& kept : madeHeights_) {
        if (index < kept.heights.size())
            kept.heights[index] = -1;
    }
}

void LazyGrid::forgetMadeHeights() const
{
    for (Estimates& kept : madeHeights_)
        kept.width = -1;
}

int LazyGrid::arrange(int width, bool apply) const
{
    if (cells_.empty())
        return 0;
    const int columns = Vitrel::Metrics::gridColumns(width, minimumColumn_, columnSpacing_);
    const double cellWidth = cellWidthFor(width, columns);
    const int cell = std::max(1, int(std::lround(cellWidth)));
    if (apply) {
        rowTops_.clear();
        rowTopsWidth_ = width;
    }
    return layOutRows(
        cells_.size(), columns, cellWidth, columnSpacing_, rowSpacing_, apply,
        [&](size_t i) { return cellHeight(i, cell); },
        [&](size_t i, double x, double y, int h) {
            if (i % size_t(columns) == 0)
                rowTops_.push_back(int(std::lround(y)));
            // Thousands of made cells are placed again whenever more are made; most stay where they are.
            const QRect placed(int(std::lround(x)), int(std::lround(y)), cell, h);
            if (QWidget* made = cells_[i]; made && made->geometry() != placed)
                made->setGeometry(placed);
        });
}

int LazyGrid::heightForWidth(int width) const
{
    // Cells that say when they grow are measured at the one width the grid stands at: another width a
    // layout only tries (for a size hint) is answered with the height there, as a text held to its
    // width answers, rather than measuring every made cell at each width tried.
    if (measureWhenTold_ && this->width() > 0)
        width = this->width();
    return arrange(width, false);
}

QSize LazyGrid::sizeHint() const
{
    const int w = std::max(width(), int(std::max(minimumColumn_, 1.0)));
    return QSize(w, heightForWidth(w));
}

QSize LazyGrid::minimumSizeHint() const
{
    return QSize(int(minimumColumn_ / 2), 0);
}

void LazyGrid::buildShown()
{
    buildPending_ = false;
    if (building_ || (built_ >= count() && !mayRelease()) || width() <= 0 || !isVisible())
        return;
    const QRect shown = VitrelUI::shownRect(*this);
    if (shown.isEmpty())
        return;
    // A screenful around what is shown is made ahead, so a scroll rarely meets an empty cell: the
    // height of the scroll area's view, however little of the grid it shows.
    QAbstractScrollArea* area = scrollArea();
    const int lead = std::max(area ? area->viewport()->height() : shown.height(), 1);
    const int reach = shown.bottom() + lead;
    const int columns = columnCount();
    if (rowTopsWidth_ != width())
        arrange(width(), true);
    // In order, the walk starts at the first row not made, and a scroll that leaves that row beyond
    // reach has nothing to make.
    if (making_ == Making::inOrder) {
        const size_t first = size_t(built_) / size_t(columns);
        if (first >= rowTops_.size() || rowTops_[first] > reach)
            return;
    }
    if (turnTaken) {
        scheduleBuild();
        return;
    }
    // A view at the end of its page stays at the end as the rows it shows turn out taller or
    // shorter than estimated (the End key, a scroll bar dragged to the bottom).
    const bool atEnd = area && area->verticalScrollBar()->maximum() > 0
        && area->verticalScrollBar()->value() == area->verticalScrollBar()->maximum();
    building_ = true;
    const Built built = making_ == Making::inOrder ? buildInOrder(shown, reach) : buildAround(shown, lead);
    // A few screenfuls either side stay made, so a scroll back meets made cells.
    if (making_ == Making::nearScreen && releaseKept_)
        releaseFar(shown, keptScreens * lead);
    if (built.made) {
        arrange(width(), true);
        updateGeometry();
        if (area)
            keepShownInPlace(*this, *area, atEnd ? std::nullopt : std::optional(shown.top() > 0 ? built.shift : 0));
    }
    building_ = false;
    if (built.sliced)
        scheduleBuild();
}

LazyGrid::Built LazyGrid::buildInOrder(QRect shown, int reach)
{
    const size_t columns = size_t(columnCount());
    const int cell = std::max(1, int(std::lround(cellWidthFor(width(), int(columns)))));
    const size_t first = size_t(built_) / columns;
    // Rows are walked as they stand (`before`) and as they are once made (`after`). Where the row at
    // the top of what is shown starts, the difference is how far the rows made above moved it (the
    // shift the scroll area then follows); below it, rows are made while they start within reach
    // of the screen as it will stand.
    double before = rowTops_[first];
    double after = before;
    std::optional<int> shift;
    if (before > shown.top())
        shift = 0;
    Built built;
    QElapsedTimer slice;
    slice.start();
    for (size_t start = first * columns; start < cells_.size(); start += columns) {
        if (shift && after > reach + *shift)
            break;
        if (built.made && slice.elapsed() >= sliceMs) {
            built.sliced = true;
            break;
        }
        const auto [rowBefore, rowAfter] = makeRow(start / columns, cell, built);
        if (!shift && before + rowBefore > shown.top())
            shift = int(std::lround(after - before));
        before += rowBefore + rowSpacing_;
        after += rowAfter + rowSpacing_;
    }
    built.shift = shift ? *shift : int(std::lround(after - before));
    return built;
}

LazyGrid::Built LazyGrid::buildAround(QRect shown, int lead)
{
    const size_t columns = size_t(columnCount());
    const size_t rows = rowTops_.size();
    const int cell = std::max(1, int(std::lround(cellWidthFor(width(), int(columns)))));
    const auto rowMade = [&](size_t row) {
        for (size_t i = row * columns; i < std::min(cells_.size(), (row + 1) * columns); ++i) {
            if (cells_[i])
                return true;
        }
        return false;
    };
    // What the user looks at is the first made row on screen (or, when none is made, the row at the
    // top of the screen): it stays where it is. Rows made above it move the scroll area with them;
    // rows made below it push down only what follows them.
    size_t anchor = rowAt(shown.top());
    for (size_t row = anchor; row < rows && rowTops_[row] <= shown.bottom(); ++row) {
        if (rowMade(row)) {
            anchor = row;
            break;
        }
    }
    // The screen is made first, then a screenful below and above it, nearest rows first, so a slow
    // machine fills what is shown before anything off it. `below` is how far the rows made from the
    // anchor down moved the next row; `above` is how far those made above moved the anchor.
    Built built;
    int below = 0;
    int above = 0;
    size_t down = anchor;
    size_t up = anchor;
    QElapsedTimer slice;
    slice.start();
    const auto outOfTime = [&] {
        built.sliced = built.made && slice.elapsed() >= sliceMs;
        return built.sliced;
    };
    for (const int ahead : {0, lead}) {
        while (down < rows && rowTops_[down] + below <= shown.bottom() + ahead && !outOfTime()) {
            const auto [rowBefore, rowAfter] = makeRow(down++, cell, built);
            below += rowAfter - rowBefore;
        }
        // A row's bottom, as it stood, is where the next one starts less the spacing between them.
        while (up > 0 && rowTops_[up] - rowSpacing_ >= shown.top() - ahead && !built.sliced && !outOfTime()) {
            const auto [rowBefore, rowAfter] = makeRow(--up, cell, built);
            above += rowAfter - rowBefore;
        }
        if (built.sliced)
            break;
    }
    built.shift = above;
    return built;
}

void LazyGrid::releaseFarCells(size_t kept)
{
    releaseKept_ = kept;
    scheduleBuild();
}

void LazyGrid::holdCellOf(QWidget* widget)
{
    for (QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<LazyGrid*>(w->parentWidget()))
            w->setProperty(heldProperty, true);
    }
}

void LazyGrid::releaseFar(QRect shown, int reach)
{
    if (rowTops_.empty())
        return;
    const size_t columns = size_t(columnCount());
    const int cell = std::max(1, int(std::lround(cellWidthFor(width(), int(columns)))));
    const size_t firstKept = rowAt(shown.top() - reach);
    const size_t lastKept = rowAt(shown.bottom() + reach);
    for (size_t i = *releaseKept_; i < cells_.size(); ++i) {
        if (const size_t row = i / columns; row >= firstKept && row <= lastKept) {
            i = (lastKept + 1) * columns - 1;
            continue;
        }
        QWidget* made = cells_[i];
        if (!made || made->property(heldProperty).toBool() || made->isAncestorOf(QApplication::focusWidget()))
            continue;
        // The height it was measured at stands in for it until it is made again.
        const int height = cellHeight(i, cell);
        estimatesAt(cell)[i] = height;
        forgetMadeHeight(i);
        cells_[i] = nullptr;
        --built_;
        delete made;
    }
}

std::pair<int, int> LazyGrid::makeRow(size_t row, int cellWidth, Built& built)
{
    const size_t columns = size_t(columnCount());
    const size_t last = std::min(cells_.size(), (row + 1) * columns);
    int before = 0;
    int after = 0;
    for (size_t i = row * columns; i < last; ++i) {
        before = std::max(before, cellHeight(i, cellWidth));
        if (!cells_[i]) {
            make(i);
            built.made = true;
            takeTurn();
        }
        after = std::max(after, cellHeight(i, cellWidth));
    }
    return {before, after};
}

std::optional<size_t> LazyGrid::cellOf(const QWidget* widget) const
{
    while (widget && widget->parentWidget() != this)
        widget = widget->isWindow() ? nullptr : widget->parentWidget();
    const auto at = widget ? std::find(cells_.cbegin(), cells_.cend(), widget) : cells_.cend();
    if (at == cells_.cend())
        return std::nullopt;
    return size_t(at - cells_.cbegin());
}

void LazyGrid::focusMoved(QWidget* old, QWidget* now)
{
    if (!now || built_ >= count() || !isAncestorOf(now))
        return;
    const std::optional<size_t> at = cellOf(now);
    if (!at || building_)
        return;
    const size_t columns = size_t(std::max(1, columnCount()));
    const int cell = std::max(1, int(std::lround(cellWidthFor(width(), int(columns)))));
    const size_t row = *at / columns;
    const size_t rows = (cells_.size() + columns - 1) / columns;
    Built built;
    building_ = true;
    // Shift+Tab from what follows the list comes in at the last cell made: the list's end is made, and
    // the keyboard goes on from its last control.
    const bool fromBelow = !isAncestorOf(old) && (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)
        && row + 1 < rows && !cells_[(row + 1) * columns];
    if (fromBelow) {
        if (making_ == Making::inOrder) {
            for (size_t r = row + 1; r < rows; ++r)
                makeRow(r, cell, built);
        } else {
            makeRow(rows - 1, cell, built);
        }
    }
    if (row > 0)
        makeRow(row - 1, cell, built);
    if (row + 1 < rows)
        makeRow(row + 1, cell, built);
    building_ = false;
    if (!built.made)
        return;
    arrange(width(), true);
    updateGeometry();
    if (fromBelow)
        FocusMark::focusLast(cells_.back(), FocusMark::shows(now));
}

size_t LazyGrid::rowAt(int y) const
{
    const auto after = std::upper_bound(rowTops_.cbegin(), rowTops_.cend(), y);
    return after == rowTops_.cbegin() ? 0 : size_t(after - rowTops_.cbegin() - 1);
}

QAbstractScrollArea* LazyGrid::scrollArea() const
{
    for (QWidget* w = parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        auto* candidate = qobject_cast<QAbstractScrollArea*>(w);
        if (candidate && candidate->viewport()->isAncestorOf(this))
            return candidate;
    }
    return nullptr;
}

void LazyGrid::keepShownInPlace(const QWidget& widget, QAbstractScrollArea& area, std::optional<int> change)
{
    // The new height is laid out up to the scroll area now rather than a few turns of the event
    // loop later, so its range already holds the move and a scroll that comes first meets the
    // page as it now stands.
    for (QWidget* w = widget.parentWidget(); w && w != area.viewport(); w = w->parentWidget()) {
        if (QLayout* layout = w->layout())
            layout->activate();
    }
    QEvent relayout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(&area, &relayout);
    QScrollBar* bar = area.verticalScrollBar();
    if (!change)
        bar->setValue(bar->maximum());
    else if (*change != 0)
        bar->setValue(bar->value() + *change);
}

bool LazyGrid::mayRelease() const
{
    return making_ == Making::nearScreen && releaseKept_ && size_t(built_) > *releaseKept_;
}

void LazyGrid::scheduleBuild()
{
    // A list whose every row is made (one grown at the end while the reader follows it) still lets
    // go of the rows far from the screen.
    if (buildPending_ || (built_ >= count() && !mayRelease()))
        return;
    buildPending_ = true;
    QMetaObject::invokeMethod(
        this, [this] { buildShown(); }, Qt::QueuedConnection);
}

bool LazyGrid::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // A made cell asked for another size; which one, only cells that say when they grow tell.
        if (!measureWhenTold_)
            forgetMadeHeights();
        arrange(width(), true);
        updateGeometry();
    }
    return QWidget::event(event);
}

void LazyGrid::resizeEvent(QResizeEvent*)
{
    arrange(width(), true);
    if (building_)
        scheduleBuild();
    else
        buildShown();
}

} // namespace qv::VitrelUI
