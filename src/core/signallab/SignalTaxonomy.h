#pragma once

// The 142 behaviour signals in their ten families as a fixed table with motion parameters: each
// family has a title and a Motion (frequency, jitter, spread, damping, amplitude and the person who
// leads), and the stream is one fixed order through every signal that mixes the families. Signals
// and families come from the lab's vocabulary; nothing here has state, and the lists are built once,
// safely from any thread.

#include <array>
#include <optional>

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

namespace qv::SignalTaxonomy {

// Who leads a family's motion.
enum class Lead { you, them, none };

struct Motion
{
    double frequency = 0;
    double jitter = 0;
    double spread = 0;
    double damping = 0;
    double amplitude = 0;
    Lead lead = Lead::none;

    friend bool operator==(const Motion&, const Motion&) = default;
};

class Family
{
public:
    // In the order of the vocabulary's blocks.
    enum Value : unsigned char {
        escalationConflict,
        repairReconciliation,
        vulnerabilityMarkers,
        positiveBonding,
        controlDominance,
        investmentCommitment,
        withdrawalAvoidance,
        intimacySexual,
        riskSafety,
        coordinationContext,
    };

    constexpr Family(Value value)
        : m_value(value)
    {
    }

    // Exactly one of the ten camelCase raw values ("escalationConflict"), case-sensitive.
    static std::optional<Family> fromRawValue(QStringView rawValue);
    static const std::array<Family, 10>& allCases();

    // The camelCase form of the vocabulary's family id.
    QString rawValue() const;
    // A one-word title such as "Escalation".
    QString title() const;
    Motion motion() const;

    constexpr Value value() const { return m_value; }
    constexpr operator Value() const { return m_value; }

    friend constexpr bool operator==(Family a, Family b) { return a.m_value == b.m_value; }
    friend constexpr bool operator==(Family a, Value b) { return a.m_value == b; }

private:
    Value m_value;
};

// One signal, identified by its key.
struct Signal
{
    // A dotted signal key such as "harm.victim_play".
    QString key;
    Family family = Family::escalationConflict;

    const QString& id() const { return key; }

    friend bool operator==(const Signal&, const Signal&) = default;
};

inline size_t qHash(const Signal& signal, size_t seed = 0) noexcept
{
    return qHashMulti(seed, signal.key, signal.family.rawValue());
}

// The 142 signals in vocabulary order: the families in contiguous blocks.
const QList<Signal>& all();
// The same signals interleaved: position i holds the signal at (i × 53) mod 142 of all().
const QList<Signal>& stream();
// The stream's signal at any position, wrapping around in both directions.
const Signal& streamed(qint64 position);

} // namespace qv::SignalTaxonomy
