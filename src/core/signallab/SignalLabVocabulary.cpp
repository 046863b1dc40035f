/*
 * Builds the label and family id rows from the taxonomy's table on the first call; every later
 * call returns the same static list.
 */
#include "core/signallab/SignalLabVocabulary.h"

#include "core/exhibits/TaxonomyVocabulary.h"

namespace qv::SignalLabVocabulary {

const QList<Entry>& entries()
{
    static const QList<Entry> rows = [] {
        QList<Entry> result;
        result.reserve(TaxonomyVocabulary::entries().size());
        for (const auto& [label, family] : TaxonomyVocabulary::entries())
            result.append({label, family.rawValue()});
        return result;
    }();
    return rows;
}

} // namespace qv::SignalLabVocabulary
