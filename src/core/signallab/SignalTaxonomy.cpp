/*
 * Joins each vocabulary label to one of ten families and offers the signals in two orders. A
 * Family is an index into parallel tables that hold its title, its motion and its taxonomy
 * counterpart. all() keeps vocabulary order, stream() reshuffles that list with a fixed stride,
 * and streamed() reads the shuffled list as an endless loop. Both lists are built on first use and
 * then shared by reference.
 */
#include "core/signallab/SignalTaxonomy.h"

#include "core/exhibits/TaxonomyFamily.h"
#include "core/report/JSONValue.h"
#include "core/signallab/SignalLabVocabulary.h"

namespace qv::SignalTaxonomy {

namespace {

// A family's row here and its entry in kTaxonomyFamilies share one index, so a family added or
// moved has to change in both tables and in allCases().
struct FamilyRow
{
    const char16_t* title;
    Motion motion;
};

// Indexed by Family::Value.
const std::array<FamilyRow, 10> kFamilies {{
    {u"Escalation", {3.4, 0.42, 0.95, -0.15, 1.05, Lead::them}},
    {u"Repair", {1.5, 0.08, 0.8, 0.55, 0.85, Lead::you}},
    {u"Vulnerability", {1.7, 0.14, 0.62, 0.1, 0.95, Lead::you}},
    {u"Bonding", {1.9, 0.06, 0.22, 0.05, 0.8, Lead::none}},
    {u"Control", {2.1, 0.16, 1.15, -0.05, 0.9, Lead::them}},
    {u"Investment", {1.1, 0.05, 0.45, 0.05, 0.9, Lead::none}},
    {u"Withdrawal", {1.6, 0.1, 0.7, 0.92, 1.0, Lead::you}},
    {u"Intimacy", {2.0, 0.12, 0.85, 0.0, 0.95, Lead::none}},
    {u"Risk", {0.9, 0.55, 0.5, 0.15, 1.2, Lead::them}},
    {u"Coordination", {1.3, 0.04, 0.16, 0.1, 0.45, Lead::none}},
}};

// The taxonomy's family of each family, in the same order; the raw values are its ids in camelCase.
constexpr std::array<TaxonomyFamily::Value, 10> kTaxonomyFamilies {TaxonomyFamily::escalationConflict,
    TaxonomyFamily::repairReconciliation, TaxonomyFamily::vulnerabilityMarkers, TaxonomyFamily::positiveBonding,
    TaxonomyFamily::controlDominance, TaxonomyFamily::investmentCommitment, TaxonomyFamily::withdrawalAvoidance,
    TaxonomyFamily::intimacySexual, TaxonomyFamily::riskSafety, TaxonomyFamily::coordinationContext};

// Only reserves space in all(); stream() and streamed() work from the real list size.
constexpr qint64 kCount = 142;
// Coprime with 142, so the stream passes every signal once.
constexpr qint64 kStreamStep = 53;

} // namespace

// Matches the camelCase form exactly, so an id such as "escalation_conflict" finds nothing until
// it is converted, as all() does.
std::optional<Family> Family::fromRawValue(QStringView rawValue)
{
    for (const Family family : allCases()) {
        if (rawValue == family.rawValue())
            return family;
    }
    return std::nullopt;
}

const std::array<Family, 10>& Family::allCases()
{
    static constexpr std::array<Family, 10> cases {escalationConflict, repairReconciliation, vulnerabilityMarkers,
        positiveBonding, controlDominance, investmentCommitment, withdrawalAvoidance, intimacySexual, riskSafety,
        coordinationContext};
    return cases;
}

QString Family::rawValue() const
{
    return JSONValue::camelCased(TaxonomyFamily(kTaxonomyFamilies[m_value]).rawValue());
}

QString Family::title() const
{
    return QString::fromUtf16(kFamilies[m_value].title);
}

Motion Family::motion() const
{
    return kFamilies[m_value].motion;
}

const QList<Signal>& all()
{
    static const QList<Signal> table = [] {
        QList<Signal> result;
        result.reserve(kCount);
        for (const auto& entry : SignalLabVocabulary::entries()) {
            // A row whose family id matches none of the ten is left out of the list.
            if (const auto family = Family::fromRawValue(JSONValue::camelCased(entry.family)))
                result.append({entry.label, *family});
        }
        return result;
    }();
    return table;
}

const QList<Signal>& stream()
{
    static const QList<Signal> interleaved = [] {
        const QList<Signal>& source = all();
        QList<Signal> result;
        result.reserve(source.size());
        for (qint64 i = 0; i < source.size(); ++i)
            result.append(source[(i * kStreamStep) % source.size()]);
        return result;
    }();
    return interleaved;
}

// Needs a non-empty stream, since its size is the divisor.
const Signal& streamed(qint64 position)
{
    const QList<Signal>& order = stream();
    const qint64 n = order.size();
    // % keeps the sign of a negative position, so n is added and the remainder taken again: with
    // 142 signals, -1 becomes 141 and 300 becomes 16.
    return order[((position % n) + n) % n];
}

} // namespace qv::SignalTaxonomy
