#pragma once

// The relationship choice read back from a finished job's results: the track always, and the state,
// intent and family role where the results name ones that fit. The report page shows its summary
// line and the dossier its change title.

#include "core/jobs/RelationshipContext.h"

#include <optional>

#include <QJsonObject>
#include <QString>

namespace qv {

struct ReportRoute
{
    RelationshipTrack track = RelationshipTrack::romantic;
    std::optional<RelationshipState> state;
    std::optional<AnalysisIntent> intent;
    std::optional<FamilyRole> familyRole;

    bool operator==(const ReportRoute&) const = default;

    // Reads the route from the results object of a finished job; none when no track can be read.
    static std::optional<ReportRoute> fromResults(const QJsonObject& results);

    // "Family · Dad", "Friendship · Ruptured · Give me clarity".
    QString summaryLine() const;
};

// Texts that follow from a route's track alone; no route counts as romantic.
QString bondNoun(const std::optional<ReportRoute>& route);
QString healthLabel(const std::optional<ReportRoute>& route);
QString changeTitle(const std::optional<ReportRoute>& route);

} // namespace qv
