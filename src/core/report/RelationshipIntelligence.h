#pragma once

// The service's narrated reading of the relationship: a story, a comparison of the two people,
// named signals, an evidence manifest, a confidence block, a suggested next move and notes on what
// the analysis may be missing. Everything is read through the lenient tree, so a missing or
// mistyped field costs only that field and a block with nothing usable gives no record.

#include "core/report/JSONValue.h"

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace qv {

// One quoted or summarised piece of evidence; also the record of the report's message excerpts.
struct EvidenceItem
{
    QUuid id; // fresh on every build
    std::optional<QString> ref;
    QString text;
    std::optional<QString> speaker;
    std::optional<QString> kind;

    // Speaker and kind joined by " · ".
    std::optional<QString> meta() const;

    // None when the value gives no text under "summary", "quote", "text" or "excerpt".
    static std::optional<EvidenceItem> build(const JSONValue& value);

    friend bool operator==(const EvidenceItem&, const EvidenceItem&) = default;
};

// One named signal with a friendly label.
struct IntelligenceSignal
{
    QUuid id; // fresh on every build
    QString key;
    QString label;
    std::optional<QString> summary;
    std::optional<QString> confidenceBand;
    std::optional<QString> direction;
    std::optional<double> score;
    QStringList evidenceRefs;

    // The icon for the direction: "arrow.up", "arrow.down" or "minus"; none for other words.
    std::optional<QString> directionSymbol() const;

    // None when the value gives neither a label nor a summary.
    static std::optional<IntelligenceSignal> build(
        const JSONValue& value, const std::optional<QString>& fallbackLabel = std::nullopt);
    // A key or label as people read it: "strongest_asymmetry" is "Effort split".
    static QString friendly(const QString& text);

    friend bool operator==(const IntelligenceSignal&, const IntelligenceSignal&) = default;
};

struct RelationshipIntelligence
{
    std::optional<QString> headline;
    std::optional<QString> narrative;
    QStringList storyBeats; // trimmed, each once
    QList<IntelligenceSignal> signalList; // "signals" is a Qt keyword
    QList<EvidenceItem> evidence;
    std::optional<QString> evidenceDensityBand;
    std::optional<QString> confidenceBand;
    std::optional<QString> confidenceSummary;
    std::optional<double> forecastConfidence;
    std::optional<QString> nextMoveFocus;
    std::optional<QString> nextMoveReasoning;
    std::optional<QString> nextMoveCaution;
    QStringList uncertaintyNotes;

    // None when the block is absent, not an object, or carries no headline, beat, signal,
    // evidence or reasoning.
    static std::optional<RelationshipIntelligence> build(const std::optional<JSONValue>& block);

    friend bool operator==(const RelationshipIntelligence&, const RelationshipIntelligence&) = default;
};

} // namespace qv
