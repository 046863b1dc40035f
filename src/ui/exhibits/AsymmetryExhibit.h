#pragma once

// The exhibit of the two sides: the leading measured difference as a pair of figure cells, then bars
// for that measure and its supporting measures.

#include "core/exhibits/ExhibitScene.h"
#include "core/exhibits/ExhibitVisual.h"
#include "core/exhibits/ParticipantNames.h"

#include <QWidget>

namespace qv {

class AsymmetryExhibit : public QWidget
{
    Q_OBJECT

public:
    AsymmetryExhibit(AsymmetryVisual visual, ParticipantNames names, QWidget* parent = nullptr);

    // The detail under one side's figure: the measure, with that side's share of the combined count.
    static QString detail(const AsymmetryVisual::Row& primary, std::optional<double> share);
    static std::vector<ExhibitComparison> comparisons(const AsymmetryVisual& visual);
};

} // namespace qv
