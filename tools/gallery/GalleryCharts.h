#pragma once

// The chart scenes of the gallery: each mark alone and together, with realistic report data.

#include "Gallery.h"

namespace qv::gallery {

std::vector<Sample> chartSamples();

} // namespace qv::gallery
