#pragma once

// Quoted messages (EvidenceQuote) in a lazy grid: each quote is made when its row comes near the
// screen, and until then takes a height estimated from the length of its text, measured against the
// design's own faces.

#include "ui/design/LazyGrid.h"

#include <optional>
#include <vector>

#include <QString>

namespace qv::VitrelUI {

class QuoteGrid : public LazyGrid
{
    Q_OBJECT

public:
    struct Quote
    {
        QString text;
        std::optional<QString> meta;
        std::optional<QString> reference;
    };

    // Columns at least `minimumColumn` wide (0 for one column), `spacing` apart both ways.
    QuoteGrid(
        std::vector<Quote> quotes, double minimumColumn, double spacing, Making making, QWidget* parent = nullptr);

    // Holds every quote to `lines` lines (0: every line), the rest shown on a click.
    void setMaximumLines(int lines) { maximumLines_ = lines; }

protected:
    QWidget* makeCell(size_t index) override;
    int estimatedHeight(size_t index, int cellWidth) const override;

private:
    std::vector<Quote> quotes_;
    int maximumLines_ = 0;
};

} // namespace qv::VitrelUI
