/*
 * Reads the states and loops that recur in a conversation out of a lenient JSON block.
 * PatternMemory::build checks the block and hands each list to rows(), which tries
 * PatternRow::build on every element and keeps the ones that give a row. Elements without a label
 * are dropped, so one bad entry does not cost the list.
 */
#include "core/report/PatternMemory.h"

namespace qv {

namespace {

QList<PatternRow> rows(const QList<JSONValue>& elements)
{
    QList<PatternRow> result;
    for (const JSONValue& element : elements) {
        if (std::optional<PatternRow> row = PatternRow::build(element))
            result.append(std::move(*row));
    }
    return result;
}

} // namespace

std::optional<PatternRow> PatternRow::build(const JSONValue& value)
{
    std::optional<QString> source = value.string({ u"label", u"state", u"loop_type", u"loopType", u"name", u"key" });
    if (!source)
        source = value.stringValue();
    if (!source)
        return std::nullopt;
    PatternRow row;
    row.label = JSONValue::humanize(*source);
    row.share = value.number({ u"share" }).value_or(0.0);
    row.confidence = value.number({ u"state_confidence", u"confidence" }).value_or(0.0);
    row.recurrenceStrength = value.number({ u"recurrence_strength" }).value_or(0.0);
    row.id = QUuid::createUuid();
    return row;
}

std::optional<PatternMemory> PatternMemory::build(const std::optional<JSONValue>& value)
{
    if (!value || !value->isObject())
        return std::nullopt;
    const JSONValue& v = *value;
    PatternMemory memory;
    memory.dominantStates = rows(v.array({ u"dominant_states" }));
    std::optional<JSONValue> loops = v[u"dominant_loops"];
    // The second key is tried only when the first is absent. A "dominant_loops" that is present
    // but not an array leaves the list empty.
    if (!loops)
        loops = v[u"dominant_loop_types"];
    if (loops && loops->isArray())
        memory.dominantLoops = rows(*loops->arrayValue());
    memory.recurrenceRate = v.number({ u"recurrence_rate" });
    memory.runCount = v.integer({ u"run_count", u"runs" });
    // The rate and the count are tested for presence, so a run count of 0 still keeps the record.
    if (memory.dominantStates.isEmpty() && memory.dominantLoops.isEmpty() && !memory.recurrenceRate && !memory.runCount)
        return std::nullopt;
    return memory;
}

} // namespace qv
