#pragma once

// The behaviour labels the signal lab can draw, each with its family id, in the vocabulary's own
// order, which is also the order of the lab's signal library. It is a view of the taxonomy's one
// vocabulary table with the families as their text ids, so the lab and the exhibits can never
// disagree about a label.

#include <QList>
#include <QString>

namespace qv::SignalLabVocabulary {

struct Entry
{
    QString label;
    // A family id such as "escalation_conflict".
    QString family;

    friend bool operator==(const Entry&, const Entry&) = default;
};

// 142 rows, no label twice; built once, safely from any thread.
const QList<Entry>& entries();

} // namespace qv::SignalLabVocabulary
