#pragma once

// Display-only smoothing of the exhibit line charts: a centred moving mean that never reaches across
// a gap. No measure, claim or confidence is ever computed from its output.

#include "core/exhibits/SparseMath.h"

namespace qv::CinematicSmoothing {

// Same length as the input; runs of fewer than five present values and every gap stay as they are.
SparseSeries smooth(const SparseSeries& series);
// Whether at least one series has a run of five or more consecutive present finite values.
bool canSmooth(const std::vector<SparseSeries>& series);

} // namespace qv::CinematicSmoothing
