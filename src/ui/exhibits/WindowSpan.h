#pragma once

// The first and last analysis window of an exhibit as one date-range line; nothing (and no height)
// when there are no windows.

#include "core/exhibits/TaxonomyModel.h"
#include "ui/design/DateRangeRule.h"

namespace qv {

class WindowSpan : public VitrelUI::DateRangeRule
{
    Q_OBJECT

public:
    explicit WindowSpan(const TaxonomyWindows& windows, QWidget* parent = nullptr);
};

} // namespace qv
