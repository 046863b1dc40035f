#pragma once

// The line legend of the exhibit charts: one entry per line (a short swatch, solid or dashed, and a
// one-line label, faint when the line is in the background), wrapped into rows 14 points apart and 6
// points between rows. An empty legend takes no height.

#include <vector>

#include <QColor>
#include <QString>
#include <QWidget>

namespace qv {

class ExhibitFlow;

struct ExhibitLegendItem
{
    // Also the entry's identity within a legend.
    QString label;
    QColor color;
    bool dashed = false;
    bool dimmed = false;

    friend bool operator==(const ExhibitLegendItem&, const ExhibitLegendItem&) = default;
};

class ExhibitLegend : public QWidget
{
    Q_OBJECT

public:
    explicit ExhibitLegend(std::vector<ExhibitLegendItem> items, QWidget* parent = nullptr);

    const std::vector<ExhibitLegendItem>& items() const { return items_; }
    // Restyles the entries in place when the labels are the same, else rebuilds them.
    void setItems(std::vector<ExhibitLegendItem> items);

    static constexpr double swatchDash[2] = {5, 3};

private:
    void rebuild();

    std::vector<ExhibitLegendItem> items_;
    ExhibitFlow* flow_;
};

} // namespace qv
