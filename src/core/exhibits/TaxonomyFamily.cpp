/*
 * Holds the raw id and display name of each family and the fixed lists of families. Both names are
 * looked up by the enum value, while the search by raw id walks allCases and compares against the
 * same table. A new family therefore needs an enum value, a table row at the same position and an
 * entry in allCases.
 */
#include "core/exhibits/TaxonomyFamily.h"

namespace qv {

namespace {

struct FamilyNames
{
    const char16_t* rawValue;
    const char16_t* label;
};

// Indexed by TaxonomyFamily::Value.
constexpr std::array<FamilyNames, 10> kNames { {
    { u"positive_bonding", u"Warmth & bonding" },
    { u"repair_reconciliation", u"Repair & reconciliation" },
    { u"vulnerability_markers", u"Vulnerability" },
    { u"investment_commitment", u"Investment & future planning" },
    { u"intimacy_sexual", u"Intimacy" },
    { u"coordination_context", u"Coordination & context" },
    { u"withdrawal_avoidance", u"Withdrawal & avoidance" },
    { u"escalation_conflict", u"Escalation & conflict" },
    { u"control_dominance", u"Control & pressure" },
    { u"risk_safety", u"Safety risk" },
} };

} // namespace

std::optional<TaxonomyFamily> TaxonomyFamily::fromRawValue(QStringView rawValue)
{
    // A family left out of allCases could not be found here, even with its row in the table.
    for (const TaxonomyFamily family : allCases()) {
        if (rawValue == QStringView(kNames[family.value()].rawValue))
            return family;
    }
    return std::nullopt;
}

QString TaxonomyFamily::rawValue() const
{
    return QString::fromUtf16(kNames[m_value].rawValue);
}

QString TaxonomyFamily::label() const
{
    return QString::fromUtf16(kNames[m_value].label);
}

const std::array<TaxonomyFamily, 10>& TaxonomyFamily::allCases()
{
    // Built on the first call and kept for the whole run, so callers may hold the reference.
    static const std::array<TaxonomyFamily, 10> cases { positiveBonding, repairReconciliation, vulnerabilityMarkers,
        investmentCommitment, intimacySexual, coordinationContext, withdrawalAvoidance, escalationConflict,
        controlDominance, riskSafety };
    return cases;
}

const std::array<TaxonomyFamily, 4>& TaxonomyFamily::conflict()
{
    static const std::array<TaxonomyFamily, 4> group { escalationConflict, controlDominance, withdrawalAvoidance,
        riskSafety };
    return group;
}

const std::array<TaxonomyFamily, 4>& TaxonomyFamily::protective()
{
    // Intimacy and coordination belong to neither this group nor the conflict group.
    static const std::array<TaxonomyFamily, 4> group { positiveBonding, repairReconciliation, investmentCommitment,
        vulnerabilityMarkers };
    return group;
}

} // namespace qv
