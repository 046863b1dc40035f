#pragma once

// The full interpretation of a scene, block by block, each only when it has something to say: why it
// matters, the measured readout, the turning point, the causal beats, the receipts, the call to action
// and how many evidence references stand behind the insight.

#include "core/report/CinematicReport.h"

#include <optional>

#include <QWidget>

namespace qv {

class InterpretationDetails : public QWidget
{
    Q_OBJECT

public:
    explicit InterpretationDetails(const CinematicScene& scene, QWidget* parent = nullptr);

    // "1 evidence reference behind this insight", "3 evidence references behind this insight"; none for 0.
    static std::optional<QString> evidenceLine(qsizetype n);
    // Whether the call to action has a stored label or body that is not empty.
    static bool showsCallToAction(const std::optional<SceneCTA>& cta);
};

} // namespace qv
