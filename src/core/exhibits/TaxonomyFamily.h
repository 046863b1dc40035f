#pragma once

// The ten behaviour families the service sorts its 142 behaviour labels into. Wherever the exhibits
// list every family they list them in the declaration order below; two fixed groups (the conflict
// and the protective families) have orders of their own.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>

#include <QHashFunctions>
#include <QString>
#include <QStringView>

namespace qv {

class TaxonomyFamily
{
public:
    enum Value : unsigned char {
        positiveBonding,
        repairReconciliation,
        vulnerabilityMarkers,
        investmentCommitment,
        intimacySexual,
        coordinationContext,
        withdrawalAvoidance,
        escalationConflict,
        controlDominance,
        riskSafety,
    };

    constexpr TaxonomyFamily(Value value)
        : m_value(value)
    { }

    // The family whose raw id is exactly `rawValue` (case-sensitive, nothing trimmed).
    static std::optional<TaxonomyFamily> fromRawValue(QStringView rawValue);

    // The raw id the service writes, such as "withdrawal_avoidance".
    QString rawValue() const;
    // The display name, such as "Withdrawal & avoidance".
    QString label() const;

    constexpr Value value() const { return m_value; }
    constexpr operator Value() const { return m_value; }

    static const std::array<TaxonomyFamily, 10>& allCases();
    // escalation_conflict, control_dominance, withdrawal_avoidance, risk_safety.
    static const std::array<TaxonomyFamily, 4>& conflict();
    // positive_bonding, repair_reconciliation, investment_commitment, vulnerability_markers.
    static const std::array<TaxonomyFamily, 4>& protective();

    friend constexpr bool operator==(TaxonomyFamily a, TaxonomyFamily b) { return a.m_value == b.m_value; }
    friend constexpr bool operator==(TaxonomyFamily a, Value b) { return a.m_value == b; }

private:
    Value m_value;
};

inline size_t qHash(TaxonomyFamily family, size_t seed = 0) noexcept
{
    return qHash(family.rawValue(), seed);
}

} // namespace qv

template <> struct std::hash<qv::TaxonomyFamily>
{
    size_t operator()(qv::TaxonomyFamily family) const noexcept { return qv::qHash(family); }
};
