#pragma once

// The vocabulary of the ten measured exhibits of a report and one built exhibit: its visual or the
// sentence saying why it cannot be shown, how sure the findings behind it are, one measured claim
// and its you-versus-partner rows.

#include "core/exhibits/ExhibitVisual.h"
#include "core/exhibits/SignalUnit.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include <QHash>
#include <QHashFunctions>
#include <QString>
#include <QStringView>

namespace qv {

// The ten kinds of exhibit visual, with the headline, reading line and guide of each.
class ExhibitVisualType
{
public:
    enum Value : unsigned char {
        signalFingerprintField,
        multiSignalTimeline,
        participantAsymmetry,
        recurrenceTimeline,
        phaseMap,
        genomeExplorer,
        reciprocityTrajectories,
        conflictSpectrum,
        episodeOutcomeComparison,
        lifetimeSynthesis,
    };

    constexpr ExhibitVisualType(Value value)
        : m_value(value)
    {
    }

    // Exact, case-sensitive.
    static std::optional<ExhibitVisualType> fromRawValue(QStringView rawValue);
    QString rawValue() const;
    QString title() const;
    // One line under the headline saying how to read the exhibit.
    QString axis() const;
    // The reading guide under the exhibit: its title and body.
    std::pair<QString, QString> guide() const;

    constexpr Value value() const { return m_value; }
    constexpr operator Value() const { return m_value; }
    friend constexpr bool operator==(ExhibitVisualType a, ExhibitVisualType b) { return a.m_value == b.m_value; }
    friend constexpr bool operator==(ExhibitVisualType a, Value b) { return a.m_value == b; }

private:
    Value m_value;
};

// The ten exhibits, in the order they are built and stored.
class ExhibitSceneID
{
public:
    enum Value : unsigned char {
        signalFingerprint,
        theTurn,
        theAsymmetry,
        theLoop,
        relationshipPhases,
        conversationGenome,
        reciprocity,
        conflictEngine,
        whatWorked,
        theVitrel,
    };

    constexpr ExhibitSceneID(Value value)
        : m_value(value)
    {
    }

    // Exact, case-sensitive.
    static std::optional<ExhibitSceneID> fromRawValue(QStringView rawValue);
    QString rawValue() const;
    constexpr ExhibitVisualType visualType() const { return ExhibitVisualType::Value(m_value); }

    static const std::array<ExhibitSceneID, 10>& allCases();
    // The exhibit that illustrates a story scene of the narrated report, by the story scene's id.
    static const QHash<QString, ExhibitSceneID>& byStoryScene();

    constexpr Value value() const { return m_value; }
    constexpr operator Value() const { return m_value; }
    friend constexpr bool operator==(ExhibitSceneID a, ExhibitSceneID b) { return a.m_value == b.m_value; }
    friend constexpr bool operator==(ExhibitSceneID a, Value b) { return a.m_value == b; }

private:
    Value m_value;
};

inline size_t qHash(ExhibitSceneID id, size_t seed = 0) noexcept
{
    return ::qHash(int(id.value()), seed);
}

// One you-versus-partner row under an exhibit.
struct ExhibitComparison
{
    QString id;
    QString label;
    SignalUnit unit = SignalUnit::count;
    // The user's value and the partner's.
    std::optional<double> left;
    std::optional<double> right;
    // The caption under the row.
    std::optional<QString> note;
};

struct ExhibitScene
{
    ExhibitSceneID id = ExhibitSceneID::signalFingerprint;
    std::optional<ExhibitVisual> visual;
    // Present exactly when there is no visual.
    std::optional<QString> unavailableReason;
    // Mean confidence of the findings behind the scene.
    std::optional<double> confidence;
    // One sentence about the scene's leading finding.
    std::optional<QString> measuredClaim;
    std::vector<ExhibitComparison> comparisons;

    bool available() const { return visual.has_value(); }
    ExhibitVisualType visualType() const { return id.visualType(); }
};

// What an exhibit set was measured from, shown with every exhibit.
struct ExhibitProvenance
{
    std::optional<double> messageCount;
    // The conversation's span in words ("12 days", "4 months", "2 yr 1 mo").
    std::optional<QString> timespanLabel;
    // Behaviour labels observed in the report.
    int trackedSignalCount = 0;
    int vocabularySize = TaxonomyVocabulary::count;
    std::optional<QString> samplingNote;
};

} // namespace qv
