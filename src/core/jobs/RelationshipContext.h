#pragma once

// The user's short account of the relationship that goes with every upload: what kind it is (the
// track), where it stands (the state), what the user wants from the read (the intent), who the other
// person is in a family, the two names and an optional goal. Holds every text the relationship form
// shows, which states belong to which track and which intents to which state, and the reconciliation
// that turns any combination into an allowed one.

#include <optional>

#include <QJsonObject>
#include <QList>
#include <QString>

namespace qv {

enum class RelationshipTrack { romantic, platonic, familial };
enum class RelationshipState { stillTogether, brokeUp, close, distant, ruptured };
enum class AnalysisIntent {
    strengthenNow,
    repairForReconnect,
    closureTruth,
    understandDynamic,
    repairConnection,
    clarityTruth,
};
enum class FamilyRole { mom, dad, son, daughter, sister, brother, aunt, uncle, cousin };

// --- Tracks -------------------------------------------------------------------------------------
QList<RelationshipTrack> allRelationshipTracks();
QString rawValue(RelationshipTrack track);
std::optional<RelationshipTrack> relationshipTrackFromRawValue(const QString& raw);
QString label(RelationshipTrack track);
QString summary(RelationshipTrack track);
QString lens(RelationshipTrack track);
// The name of the track's symbol image ("heart", "person.2", "house").
QString symbol(RelationshipTrack track);
QString bondNoun(RelationshipTrack track);
QString counterpartNoun(RelationshipTrack track);
// The states a track allows, in the order the form offers them.
QList<RelationshipState> states(RelationshipTrack track);
// The intents allowed for a track and a state; total, also for a state the track does not allow.
QList<AnalysisIntent> intents(RelationshipTrack track, RelationshipState state);
// Every intent of a track, each once.
QList<AnalysisIntent> intents(RelationshipTrack track);

// --- States -------------------------------------------------------------------------------------
QList<RelationshipState> allRelationshipStates();
QString rawValue(RelationshipState state);
std::optional<RelationshipState> relationshipStateFromRawValue(const QString& raw);
QString label(RelationshipState state, RelationshipTrack track);
QString statement(RelationshipState state, RelationshipTrack track);
QString focus(RelationshipState state, RelationshipTrack track);

// --- Intents ------------------------------------------------------------------------------------
QList<AnalysisIntent> allAnalysisIntents();
QString rawValue(AnalysisIntent intent);
std::optional<AnalysisIntent> analysisIntentFromRawValue(const QString& raw);
QString label(AnalysisIntent intent);
QString label(AnalysisIntent intent, RelationshipState state);
QString summary(AnalysisIntent intent);
QString detail(AnalysisIntent intent, RelationshipTrack track, RelationshipState state);

// --- Family roles -------------------------------------------------------------------------------
QList<FamilyRole> allFamilyRoles();
QString rawValue(FamilyRole role);
std::optional<FamilyRole> familyRoleFromRawValue(const QString& raw);
QString label(FamilyRole role);
QString body(FamilyRole role);

struct RelationshipContext
{
    RelationshipTrack track = RelationshipTrack::romantic;
    RelationshipState state = RelationshipState::stillTogether;
    AnalysisIntent intent = AnalysisIntent::strengthenNow;
    FamilyRole familyRole = FamilyRole::mom;
    QString userName;
    QString contactName;
    QString insightsGoal;

    bool operator==(const RelationshipContext&) const = default;

    // The intents allowed for this context's track and state.
    QList<AnalysisIntent> intents() const;
    AnalysisIntent defaultIntent() const;
    bool isCoherent() const;
    // Moves a state the track does not allow to the track's first state, then an intent the state
    // does not allow to the default intent. The family role and the texts never change.
    void reconcile();
    // "Romantic · Still together · Keep it healthy"; not reconciled first.
    QString summaryLine() const;

    // The context's own JSON form: all seven keys, written always and required when read.
    QJsonObject toJson() const;
    // None when a key is missing or a value is not a raw value of its kind.
    static std::optional<RelationshipContext> fromJson(const QJsonObject& object);
};

} // namespace qv
