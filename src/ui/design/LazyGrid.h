#pragma once

// An adaptive grid (equal columns at least `minimumColumn` wide, 0 for one column; cells at the top
// of their row) that makes a cell only when its row comes near what the window shows. A list may
// hold thousands of cells: opening it makes the first screenful, and scrolling makes the rest, either
// in order (everything above what is shown is always made and measured) or only around the screen
// (a jump to the end of thousands of rows makes a screenful, and every paint stays as cheap as the
// few cells made). Rows not yet made take an estimated height, so the scroll bar spans the whole
// list at once.
//
// Making is sliced: one turn of the event loop makes at most a few milliseconds' worth of cells and
// leaves the rest to the next, so catching up never holds the window. When rows above what is shown
// are made and turn out taller or shorter than estimated, the enclosing scroll area moves by the
// difference, so what the user is looking at stays where it is; a view at the end of its page stays
// at the end.

#include "ui/design/AncestorWatch.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;

namespace qv::VitrelUI {

class LazyGrid : public QWidget
{
    Q_OBJECT

public:
    int count() const { return int(cells_.size()); }
    // How many cells have been made so far.
    int builtCount() const { return built_; }
    // Whether cells near the screen are left for a later turn of the event loop to make.
    bool isMaking() const { return buildPending_; }
    int columnCount() const;
    // The cell made for `index`; null while it is not made.
    QWidget* cell(int index) const;
    // Makes every cell not yet made, at once, and keeps them all from then on: for a picture of the
    // whole list drawn off screen, where nothing ever comes near a screen.
    void makeAll();
    // Makes cells `first` to `last` (not included) now, wherever the screen is; a grid made in order
    // makes every cell before them too.
    void makeNow(size_t first, size_t last);
    // Adds `added` cells at the end, not made: each stands at its estimated height until it comes near
    // the screen or `makeNow` makes it. The cells made before stay the same cells in the same places.
    void append(size_t added);
    // Takes every cell out, which leaves the grid empty, and hands over the cells it made, still its
    // children: the caller gives them another parent (a list begun again whose old cells fade out) or
    // deletes them.
    std::vector<QWidget*> takeCells();

    // For cells that say when they grow (a long text laid out a part per turn of the event loop): a
    // made cell, once measured, keeps its height at its width until `remeasure` names it, whatever else
    // asks the grid to lay out again, so one cell growing measures that cell alone rather than every
    // cell made. A cell is measured as it then stands, its own layouts brought up to date first.
    void measureWhenTold();
    // Measures made cell `cell` again and lays the grid's new height out up to its window at once, so
    // that what follows the cell never stands where the cell now is.
    void remeasure(const QWidget* cell);
    // How many times a made cell was measured for its height.
    int measuredCount() const { return measured_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Lays `widget`'s new height out up to `area`, then moves the area by `change`, or to its end when
    // none: what a list that measures rows above the screen does to keep what is shown in place.
    static void keepShownInPlace(const QWidget& widget, QAbstractScrollArea& area, std::optional<int> change);
    // Lays what changed in `widget` out in it and in every widget above it now, innermost first, up to
    // the window (its scroll area following the new height), rather than a level per turn of the event
    // loop as posted layout requests would.
    static void layOutAbove(QWidget& widget);

    // Around the screen, lets go of a made cell (all but the first `kept`) once its row is more than
    // `keptScreens` screenfuls from what is shown; it is made again when it comes back. For cells that
    // hold nothing of the user's (nothing opened, typed or focused): a list of tens of thousands read
    // to its end then holds a few screenfuls of cells, not all of them, and paints and closes as fast
    // as a short one. A cell let go keeps its measured height, so nothing moves.
    void releaseFarCells(size_t kept);
    // Keeps the cells that hold `widget`, in every lazy grid around it, for as long as they live:
    // what a cell does once the user opens something in it.
    static void holdCellOf(QWidget* widget);

    // How many screenfuls of made cells either side of what is shown `releaseFarCells` keeps.
    static constexpr int keptScreens = 3;

    enum class Making { inOrder, nearScreen };
    // What one turn of the event loop may spend making cells before it leaves the rest to the next.
    static constexpr qint64 sliceMs = 12;

protected:
    LazyGrid(size_t count, double minimumColumn, double columnSpacing, double rowSpacing, Making making,
        QWidget* parent = nullptr);
    ~LazyGrid() override;

    // Makes cell `index`, parented to this grid.
    virtual QWidget* makeCell(size_t index) = 0;
    // The height cell `index` is expected to take at `cellWidth` before it is made.
    virtual int estimatedHeight(size_t index, int cellWidth) const = 0;

    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void make(size_t index);
    double cellWidthFor(int width, int columns) const;
    // Places the made cells for `width` and returns the total height; moves nothing when `apply` is
    // false. Row tops are kept in `rowTops_` when applied.
    int arrange(int width, bool apply) const;
    int cellHeight(size_t index, int cellWidth) const;
    // The estimates kept for `cellWidth`, made (every row not estimated yet) when it has none.
    std::vector<int>& estimatesAt(int cellWidth) const;
    // The made cells' heights kept for `cellWidth` (none measured yet when it has none).
    std::vector<int>& madeHeightsAt(int cellWidth) const;
    // Forgets the made heights of cell `index`, or of every cell, at every width.
    void forgetMadeHeight(size_t index) const;
    void forgetMadeHeights() const;
    // Makes the rows within a screenful of what is shown (and, in order, every row above them), a
    // slice of time per turn of the event loop.
    void buildShown();
    struct Built
    {
        bool made = false;
        bool sliced = false;
        // How far the rows made above what the user looks at moved it.
        int shift = 0;
    };
    Built buildInOrder(QRect shown, int reach);
    Built buildAround(QRect shown, int lead);
    // Lets go of the cells whose rows are more than `reach` from what is shown.
    void releaseFar(QRect shown, int reach);
    // Makes the cells of `row` not made yet; returns the row's height before and after.
    std::pair<int, int> makeRow(size_t row, int cellWidth, Built& built);
    // The row that holds `y`, by the last placement.
    size_t rowAt(int y) const;
    void scheduleBuild();
    // Whether made cells may be let go as the screen moves away from them.
    bool mayRelease() const;
    // The scroll area whose viewport holds this grid; null when none.
    QAbstractScrollArea* scrollArea() const;
    // Cells not made are not in the Tab chain: the cells either side of the one the focus lands in are
    // made at once, so Tab and Shift+Tab go on through every cell.
    void focusMoved(QWidget* old, QWidget* now);
    // The index of the made cell that holds `widget`.
    std::optional<size_t> cellOf(const QWidget* widget) const;

    Making making_;
    double minimumColumn_;
    double columnSpacing_;
    double rowSpacing_;
    std::vector<QWidget*> cells_;
    int built_ = 0;
    bool buildPending_ = false;
    bool building_ = false;
    bool measureWhenTold_ = false;
    mutable int measured_ = 0;
    std::optional<size_t> releaseKept_;
    // Layouts ask for heights at a few widths in turn (nested layouts trying sizes, a scroll area with
    // its bar and without): the estimates of the last few widths are kept, each width estimated once.
    struct Estimates
    {
        int width = -1;
        std::vector<int> heights;
    };
    mutable std::array<Estimates, 4> estimates_;
    mutable size_t nextEstimates_ = 0;
    // The made cells' heights, kept likewise for the last few widths: a scroll bar that comes with
    // the first rows has the layouts ask at the width with it and without it in turn.
    mutable std::array<Estimates, 4> madeHeights_;
    mutable size_t nextMadeHeights_ = 0;
    mutable std::vector<int> rowTops_;
    mutable int rowTopsWidth_ = -1;
    // Last, so that it goes first.
    AncestorWatch ancestors_;
};

} // namespace qv::VitrelUI
