#pragma once

// The memory lane's quotes in an adaptive grid (columns at least 300 points wide, 12 apart, cells at
// the top of their row) that makes a quote only when its row comes near the screen. A reply may hold
// hundreds of memories; opening the tab builds the first screenful, and scrolling builds the rest in
// order, so everything above what is shown is always made and measured. Rows not yet made take an
// estimated height from the length of their text, so the scroll bar spans the whole list at once.

#include <optional>
#include <vector>

#include <QPointer>
#include <QString>
#include <QWidget>

namespace qv {

class MemoryQuoteGrid : public QWidget
{
    Q_OBJECT

public:
    struct Quote
    {
        QString text;
        std::optional<QString> meta;
        std::optional<QString> reference;
    };

    explicit MemoryQuoteGrid(std::vector<Quote> quotes, QWidget* parent = nullptr);
    ~MemoryQuoteGrid() override;

    int count() const { return int(quotes_.size()); }
    // How many quotes have been made so far.
    int builtCount() const { return built_; }
    int columnCount() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places the made cells for `width` and returns the total height; moves nothing when `apply` is false.
    int arrange(int width, bool apply) const;
    int cellHeight(size_t index, int cellWidth) const;
    int estimatedHeight(const Quote& quote, int cellWidth) const;
    // The part of this grid that its window shows, in the grid's coordinates (empty when none).
    QRect shownRect() const;
    // Makes the rows that start above the bottom of what is shown, plus a screenful of lead.
    void buildShown();
    void scheduleBuild();
    void watchAncestors();

    std::vector<Quote> quotes_;
    std::vector<QWidget*> cells_;
    int built_ = 0;
    bool buildPending_ = false;
    std::vector<QPointer<QWidget>> watched_;
    // One-line heights of a quote with and without its footer, and the step of each further line.
    int oneLine_ = 0;
    int oneLineWithFooter_ = 0;
    double lineStep_ = 0;
    double charWidth_ = 0;
    mutable std::vector<int> estimates_;
    mutable int estimatesWidth_ = -1;
};

} // namespace qv
