#pragma once

// The fixed vocabulary of behaviour labels the service tags messages with: 142 dotted label ids,
// each in exactly one behaviour family. The taxonomy readers keep only labels found here.

#include "core/exhibits/TaxonomyFamily.h"

#include <utility>

#include <QHash>
#include <QList>
#include <QString>

namespace qv::TaxonomyVocabulary {

// Label id to its family. Lookups are exact and case-sensitive: callers trim before looking up.
const QHash<QString, TaxonomyFamily>& familyByLabel();
// Family to the number of vocabulary labels in it; one entry for each of the ten families.
const QHash<TaxonomyFamily, int>& familySizes();
// Every label with its family in the published order: the families stand in blocks (conflict first,
// coordination last), which is not the families' declaration order. Lists that show the whole
// vocabulary follow this order.
const QList<std::pair<QString, TaxonomyFamily>>& entries();

inline constexpr int count = 142;

} // namespace qv::TaxonomyVocabulary
