#pragma once

// The fixed vocabulary of behaviour labels the service tags messages with: 142 dotted label ids,
// each in exactly one behaviour family. The taxonomy readers keep only labels found here.

#include "core/exhibits/TaxonomyFamily.h"

#include <QHash>
#include <QString>

namespace qv::TaxonomyVocabulary {

// Label id to its family. Lookups are exact and case-sensitive: callers trim before looking up.
const QHash<QString, TaxonomyFamily>& familyByLabel();
// Family to the number of vocabulary labels in it; one entry for each of the ten families.
const QHash<TaxonomyFamily, int>& familySizes();

inline constexpr int count = 142;

} // namespace qv::TaxonomyVocabulary
