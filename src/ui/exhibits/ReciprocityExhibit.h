#pragma once

// The reciprocity exhibit: the whole-history balance of each reciprocity measure, then, for the
// measures with a dated trend, both people's trajectories on one shared rate scale (the first open,
// the rest behind closed disclosures), and a line for each measure without one.

#include "core/exhibits/ExhibitVisual.h"
#include "core/exhibits/ParticipantNames.h"

#include <optional>
#include <vector>

#include <QWidget>

namespace qv {

class ExhibitTrajectory;

class ReciprocityExhibit : public QWidget
{
    Q_OBJECT

public:
    ReciprocityExhibit(
        ReciprocityVisual visual, ParticipantNames names, double progress = 1, QWidget* parent = nullptr);

    // The largest measured rate of any dated measure, for both sides; none unless above 0.
    static std::optional<double> sharedMaximum(const ReciprocityVisual& visual);
    static QString scaleNote(const ParticipantNames& names);
    static const QString noTrendNote;

    void setProgress(double progress);

private:
    std::vector<ExhibitTrajectory*> trajectories_;
};

} // namespace qv
