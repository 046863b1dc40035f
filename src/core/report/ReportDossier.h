#pragma once

// The structured side of a finished report, built in one pass from the job's results tree: health
// score and verdict, the summary with its takeaways, the relationship intelligence, the pattern
// layer, quoted message excerpts, one result per analyzer the service ran, and every other
// top-level key kept aside for a raw view. Building never fails and never throws the report away.

#include "core/report/JSONValue.h"
#include "core/report/RelationshipIntelligence.h"
#include "core/report/RelationshipOS.h"
#include "core/report/SetAsideMember.h"

#include <optional>

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace qv {

// One analyzer's result from the results' metrics.
struct AnalyzerResult
{
    // The measure split between the two people, as sent (counts stay counts).
    struct Pair
    {
        double you = 0;
        double them = 0;
        friend bool operator==(const Pair&, const Pair&) = default;
    };

    QString key;
    QString label;
    bool success = true;
    std::optional<double> confidence;
    std::optional<QString> error;
    QStringList warnings;
    std::optional<double> score;
    std::optional<Pair> pair;
    std::optional<QString> headline;
    JSONValue data;
    // A member of `data` read once and taken out of the tree the report keeps (the taxonomy's flow
    // points); the raw view puts it back.
    std::optional<SetAsideMember> setAside;

    const QString& id() const { return key; }
    // `data` whole, with any member set aside put back; none when that member does not read again.
    std::optional<JSONValue> wholeData() const;
    // A fraction as a whole percentage ("42%"), any other score as formatted() prints it.
    std::optional<QString> displayValue() const;
    bool isHealthy() const { return success && !error; }

    // None when the entry is not an object or carries nothing.
    static std::optional<AnalyzerResult> build(const QString& key, const JSONValue& value);

    friend bool operator==(const AnalyzerResult&, const AnalyzerResult&) = default;
};

struct ReportDossier
{
    std::optional<double> healthScore;
    std::optional<QString> verdictLabel;
    std::optional<QString> summaryText;
    QStringList takeaways;
    std::optional<QString> summarySourceLabel;
    std::optional<RelationshipIntelligence> intelligence;
    RelationshipOS os;
    QList<EvidenceItem> excerpts;
    QList<AnalyzerResult> analyzers; // by label
    std::optional<qint64> messageCount;
    std::optional<QDateTime> completedAt;
    QMap<QString, JSONValue> unmapped;

    bool isEmpty() const;

    // The top-level result keys the dossier and its neighbours read; they never reach unmapped.
    static const QSet<QString>& claimed();

    // From the results tree of any kind; a tree that is not an object gives the empty dossier.
    static ReportDossier build(const JSONValue& results);

    friend bool operator==(const ReportDossier&, const ReportDossier&) = default;
};

} // namespace qv
