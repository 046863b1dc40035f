#pragma once

// One figure, or one per-window series, for each of the two people of a conversation: "you" is the
// user, "partner" the other person. Either side may be missing.

#include "core/exhibits/SparseMath.h"

#include <optional>

namespace qv {

struct ParticipantPair
{
    std::optional<double> you;
    std::optional<double> partner;

    static ParticipantPair empty() { return {}; }
    // Absent equals absent; a present figure equals only an equal present figure (NaN equals nothing).
    friend bool operator==(const ParticipantPair&, const ParticipantPair&) = default;
};

struct ParticipantSeries
{
    SparseSeries you;
    SparseSeries partner;

    friend bool operator==(const ParticipantSeries&, const ParticipantSeries&) = default;
};

} // namespace qv
