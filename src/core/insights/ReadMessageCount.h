#pragma once

// How many messages the read covered, as the deep analysis is told: the count the exhibits measured
// when above 0, else the job's message count, else its total, each only when above 0.

#include "core/exhibits/CinematicExhibits.h"
#include "core/report/JobReport.h"

#include <optional>

namespace qv {

std::optional<qint64> readMessageCount(const CinematicExhibits& exhibits, const std::optional<JobReport>& job);

} // namespace qv
