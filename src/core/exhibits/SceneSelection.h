#pragma once

// The findings the engine chose for each finding family, best first: what each exhibit may lead with.

#include "core/exhibits/FindingCandidate.h"

#include <vector>

#include <QHash>

namespace qv {

struct SceneSelection
{
    QHash<FindingFamily, std::vector<FindingCandidate>> byFamily;

    // The family's chosen findings; empty when it has none.
    const std::vector<FindingCandidate>& operator[](FindingFamily family) const
    {
        static const std::vector<FindingCandidate> none;
        const auto it = byFamily.constFind(family);
        return it == byFamily.cend() ? none : *it;
    }
};

} // namespace qv
