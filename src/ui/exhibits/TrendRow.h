#pragma once

// The trend switch at the trailing edge of an exhibit, shown only when one of its series has five
// measured values in a row (so the moving average can change something); otherwise nothing.

#include "core/exhibits/SparseMath.h"

#include <vector>

#include <QWidget>

namespace qv {

class ExhibitTrendPill;

class TrendRow : public QWidget
{
    Q_OBJECT

public:
    explicit TrendRow(const std::vector<SparseSeries>& series, QWidget* parent = nullptr);

    ExhibitTrendPill* pill() const { return pill_; }

private:
    ExhibitTrendPill* pill_ = nullptr;
};

} // namespace qv
