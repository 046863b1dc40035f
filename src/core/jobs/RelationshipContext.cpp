/*
 * Holds the rules for which states and intents go with each relationship track, the wording shown
 * for them, and the JSON form of a whole context. Four tables pair the enumerators with their raw
 * texts, and three templates serve conversion and listing for all of them. The track decides the
 * allowed states, and track and state together decide the allowed intents; the context's own
 * methods check, repair and describe a choice by these rules. Encoding and decoding leave the
 * combination unchecked, so a decoded context needs isCoherent() or reconcile() before its choices
 * are relied on.
 */
#include "core/jobs/RelationshipContext.h"

#include <array>
#include <utility>

namespace qv {

namespace {

// The spaces belong to the separator, so the joined parts carry none of their own.
const QString middleDot = QStringLiteral(" \u00B7 ");

// A linear scan is enough for tables of at most nine entries. A value that is in no entry gives an
// empty text.
template <typename Enum, size_t N> QString rawOf(const std::array<std::pair<Enum, const char*>, N>& table, Enum value)
{
    for (const auto& [candidate, raw] : table) {
        if (candidate == value)
            return QString::fromLatin1(raw);
    }
    return {};
}

// The comparison is exact, letter case included: "romantic" is found, while "Romantic" gives none.
// Callers can therefore tell an unknown text from a known one without a reserved enumerator.
template <typename Enum, size_t N>
std::optional<Enum> fromRaw(const std::array<std::pair<Enum, const char*>, N>& table, const QString& raw)
{
    for (const auto& [value, text] : table) {
        if (raw == QLatin1String(text))
            return value;
    }
    return std::nullopt;
}

// The result follows the table's order, so moving an entry in a table also moves it in the list
// that callers receive.
template <typename Enum, size_t N> QList<Enum> allOf(const std::array<std::pair<Enum, const char*>, N>& table)
{
    QList<Enum> all;
    for (const auto& entry : table)
        all.append(entry.first);
    return all;
}

// These texts are what toJson() writes and fromJson() looks up. Changing one makes a context
// written with the former text unreadable, and the same holds for the three tables below.
constexpr std::array<std::pair<RelationshipTrack, const char*>, 3> trackRaw { {
    { RelationshipTrack::romantic, "romantic" },
    { RelationshipTrack::platonic, "platonic" },
    { RelationshipTrack::familial, "familial" },
} };

// One table covers the states of all tracks: the first two belong to the romantic track and the
// other three to the platonic and familial ones. That split is made in states(), not here, so a
// new state has to be added in both places to be offered.
constexpr std::array<std::pair<RelationshipState, const char*>, 5> stateRaw { {
    { RelationshipState::stillTogether, "still_together" },
    { RelationshipState::brokeUp, "broke_up" },
    { RelationshipState::close, "close" },
    { RelationshipState::distant, "distant" },
    { RelationshipState::ruptured, "ruptured" },
} };

constexpr std::array<std::pair<AnalysisIntent, const char*>, 6> intentRaw { {
    { AnalysisIntent::strengthenNow, "strengthen_now" },
    { AnalysisIntent::repairForReconnect, "repair_for_reconnect" },
    { AnalysisIntent::closureTruth, "closure_truth" },
    { AnalysisIntent::understandDynamic, "understand_dynamic" },
    { AnalysisIntent::repairConnection, "repair_connection" },
    { AnalysisIntent::clarityTruth, "clarity_truth" },
} };

// label(FamilyRole) builds the displayed name from these texts, so a change here alters what the
// user sees as well as the JSON.
constexpr std::array<std::pair<FamilyRole, const char*>, 9> roleRaw { {
    { FamilyRole::mom, "mom" },
    { FamilyRole::dad, "dad" },
    { FamilyRole::son, "son" },
    { FamilyRole::daughter, "daughter" },
    { FamilyRole::sister, "sister" },
    { FamilyRole::brother, "brother" },
    { FamilyRole::aunt, "aunt" },
    { FamilyRole::uncle, "uncle" },
    { FamilyRole::cousin, "cousin" },
} };

} // namespace

// --- Tracks -------------------------------------------------------------------------------------

QList<RelationshipTrack> allRelationshipTracks()
{
    return allOf(trackRaw);
}

QString rawValue(RelationshipTrack track)
{
    return rawOf(trackRaw, track);
}

std::optional<RelationshipTrack> relationshipTrackFromRawValue(const QString& raw)
{
    return fromRaw(trackRaw, raw);
}

QString label(RelationshipTrack track)
{
    switch (track) {
    case RelationshipTrack::romantic:
        return QStringLiteral("Romantic");
    case RelationshipTrack::platonic:
        return QStringLiteral("Friendship");
    case RelationshipTrack::familial:
        return QStringLiteral("Family");
    }
    // Reached only by a value outside the enumeration. As the switch has no default case, a
    // compiler can warn about an enumerator that was added without a text; the other switches here
    // are built the same way.
    return {};
}

QString summary(RelationshipTrack track)
{
    switch (track) {
    case RelationshipTrack::romantic:
        return QStringLiteral("Dating or partnership");
    case RelationshipTrack::platonic:
        return QStringLiteral("A friend, or chosen family");
    case RelationshipTrack::familial:
        return QStringLiteral("A parent, child, sibling or relative");
    }
    return {};
}

QString lens(RelationshipTrack track)
{
    switch (track) {
    case RelationshipTrack::romantic:
        return QStringLiteral("Uses romantic relationship terms for closeness, conflict, separation, and repair.");
    case RelationshipTrack::platonic:
        return QStringLiteral("Uses friendship terms for effort, trust, distance, and repair.");
    case RelationshipTrack::familial:
        return QStringLiteral("Uses family terms for loyalty, strain, distance, and repair.");
    }
    return {};
}

QString symbol(RelationshipTrack track)
{
    switch (track) {
    case RelationshipTrack::romantic:
        return QStringLiteral("heart");
    case RelationshipTrack::platonic:
        return QStringLiteral("person.2");
    case RelationshipTrack::familial:
        return QStringLiteral("house");
    }
    return {};
}

// Given in lower case, unlike label(), so the noun can stand inside a sentence.
QString bondNoun(RelationshipTrack track)
{
    switch (track) {
    case RelationshipTrack::romantic:
        return QStringLiteral("relationship");
    case RelationshipTrack::platonic:
        return QStringLiteral("friendship");
    case RelationshipTrack::familial:
        return QStringLiteral("family relationship");
    }
    return {};
}

QString counterpartNoun(RelationshipTrack track)
{
    switch (track) {
    case RelationshipTrack::romantic:
        return QStringLiteral("partner");
    case RelationshipTrack::platonic:
        return QStringLiteral("friend");
    case RelationshipTrack::familial:
        return QStringLiteral("family member");
    }
    return {};
}

// The list is never empty and its first entry matters: reconcile() falls back on it when the
// current state does not fit the track. A romantic track thus falls back on stillTogether, the
// other two on close.
QList<RelationshipState> states(RelationshipTrack track)
{
    if (track == RelationshipTrack::romantic)
        return { RelationshipState::stillTogether, RelationshipState::brokeUp };
    return { RelationshipState::close, RelationshipState::distant, RelationshipState::ruptured };
}

// Assumes a state that belongs to the track and does not check it. A foreign state still gets a
// list: romantic with close is treated like stillTogether, and platonic with brokeUp gets
// understandDynamic. Callers that cannot be sure of the pair have to test the state against
// states() first, as isCoherent() does.
QList<AnalysisIntent> intents(RelationshipTrack track, RelationshipState state)
{
    if (track == RelationshipTrack::romantic) {
        if (state == RelationshipState::brokeUp)
            return { AnalysisIntent::repairForReconnect, AnalysisIntent::closureTruth };
        return { AnalysisIntent::strengthenNow, AnalysisIntent::closureTruth };
    }
    if (state == RelationshipState::distant || state == RelationshipState::ruptured)
        return { AnalysisIntent::repairConnection, AnalysisIntent::clarityTruth };
    return { AnalysisIntent::understandDynamic };
}

// Gathers the intents of all the track's states in the order they are first met. For the romantic
// track that is strengthenNow, closureTruth, repairForReconnect.
QList<AnalysisIntent> intents(RelationshipTrack track)
{
    QList<AnalysisIntent> all;
    for (const RelationshipState state : states(track)) {
        for (const AnalysisIntent intent : intents(track, state)) {
            // closureTruth is offered under both romantic states, and repairConnection and
            // clarityTruth under both distant and ruptured; without the test they would be listed
            // twice.
            if (!all.contains(intent))
                all.append(intent);
        }
    }
    return all;
}

// --- States -------------------------------------------------------------------------------------

QList<RelationshipState> allRelationshipStates()
{
    // Lists the states of all tracks together; states(track) gives the ones that may be chosen for
    // a single track.
    return allOf(stateRaw);
}

QString rawValue(RelationshipState state)
{
    return rawOf(stateRaw, state);
}

std::optional<RelationshipState> relationshipStateFromRawValue(const QString& raw)
{
    return fromRaw(stateRaw, raw);
}

// The track changes the wording of distant and ruptured only, and only for family: distant reads
// "Strained or distant" there and "Growing distant" otherwise. The remaining states read the same
// whatever the track.
QString label(RelationshipState state, RelationshipTrack track)
{
    const bool family = track == RelationshipTrack::familial;
    switch (state) {
    case RelationshipState::stillTogether:
        return QStringLiteral("Still together");
    case RelationshipState::brokeUp:
        return QStringLiteral("Broken up");
    case RelationshipState::close:
        return QStringLiteral("Still close");
    case RelationshipState::distant:
        return family ? QStringLiteral("Strained or distant") : QStringLiteral("Growing distant");
    case RelationshipState::ruptured:
        return family ? QStringLiteral("Family rupture") : QStringLiteral("Ruptured");
    }
    return {};
}

QString statement(RelationshipState state, RelationshipTrack track)
{
    const bool family = track == RelationshipTrack::familial;
    switch (state) {
    case RelationshipState::stillTogether:
        return QStringLiteral("We are still together");
    case RelationshipState::brokeUp:
        return QStringLiteral("We broke up");
    case RelationshipState::close:
        return QStringLiteral("We are still close");
    case RelationshipState::distant:
        return family ? QStringLiteral("We are strained or distant") : QStringLiteral("We have grown distant");
    case RelationshipState::ruptured:
        return family ? QStringLiteral("There was a family rupture") : QStringLiteral("We had a rupture");
    }
    return {};
}

// Here close has a family wording too, in addition to distant and ruptured. The two romantic
// states ignore the track.
QString focus(RelationshipState state, RelationshipTrack track)
{
    const bool family = track == RelationshipTrack::familial;
    switch (state) {
    case RelationshipState::stillTogether:
        return QStringLiteral("Lean harder on the latest shifts and what needs attention right now.");
    case RelationshipState::brokeUp:
        return QStringLiteral("Trace the break clearly instead of flattening the whole story into one verdict.");
    case RelationshipState::close:
        return family ? QStringLiteral("Read the current family rhythm and the emotional load underneath it.")
                      : QStringLiteral("Read the current friendship rhythm without forcing breakup language.");
    case RelationshipState::distant:
        return family ? QStringLiteral("Surface the longer family pattern behind the distance.")
                      : QStringLiteral("Explain the drift, missed repair, and the habits that widened the space.");
    case RelationshipState::ruptured:
        return family
            ? QStringLiteral("Focus on the fracture, the old pressure underneath it, and what hardened after.")
            : QStringLiteral("Focus on the break, the shutdown after it, and what made repair harder.");
    }
    return {};
}

// --- Intents ------------------------------------------------------------------------------------

QList<AnalysisIntent> allAnalysisIntents()
{
    return allOf(intentRaw);
}

QString rawValue(AnalysisIntent intent)
{
    return rawOf(intentRaw, intent);
}

std::optional<AnalysisIntent> analysisIntentFromRawValue(const QString& raw)
{
    return fromRaw(intentRaw, raw);
}

QString label(AnalysisIntent intent)
{
    switch (intent) {
    case AnalysisIntent::strengthenNow:
        return QStringLiteral("Keep it healthy");
    case AnalysisIntent::repairForReconnect:
        return QStringLiteral("Want them back");
    case AnalysisIntent::closureTruth:
        return QStringLiteral("Tell me the truth");
    case AnalysisIntent::understandDynamic:
        return QStringLiteral("Understand the dynamic");
    case AnalysisIntent::repairConnection:
        return QStringLiteral("Repair the connection");
    case AnalysisIntent::clarityTruth:
        return QStringLiteral("Give me clarity");
    }
    return {};
}

// Replaces the wording of a single pair: closureTruth reads "Just the truth" after a breakup and
// "Tell me the truth" otherwise. Other pairs take the plain label.
QString label(AnalysisIntent intent, RelationshipState state)
{
    if (intent == AnalysisIntent::closureTruth && state == RelationshipState::brokeUp)
        return QStringLiteral("Just the truth");
    return label(intent);
}

QString summary(AnalysisIntent intent)
{
    switch (intent) {
    case AnalysisIntent::strengthenNow:
        return QStringLiteral("Focus on what the relationship feels like lately and what needs attention now.");
    case AnalysisIntent::repairForReconnect:
        return QStringLiteral("Show what broke the bond and what would need to change before any healthy reconnect "
                              "attempt.");
    case AnalysisIntent::closureTruth:
        return QStringLiteral("Explain where the relationship bent, where it broke, and what that really means.");
    case AnalysisIntent::understandDynamic:
        return QStringLiteral("Explain the rhythm of closeness, effort, tension, and reciprocity without forcing a "
                              "romantic lens.");
    case AnalysisIntent::repairConnection:
        return QStringLiteral("Focus on the break, what kept it unresolved, and what would need to feel different "
                              "for repair.");
    case AnalysisIntent::clarityTruth:
        return QStringLiteral("Tell the cleanest truth about why the connection changed.");
    }
    return {};
}

// Picks a text written for the exact combination and otherwise falls back on the intent's general
// summary. Each case leaves the switch by break when no combination fits, so strengthenNow with
// brokeUp, for example, ends at the last line with the summary.
QString detail(AnalysisIntent intent, RelationshipTrack track, RelationshipState state)
{
    using T = RelationshipTrack;
    using S = RelationshipState;
    switch (intent) {
    case AnalysisIntent::strengthenNow:
        if (track == T::romantic && state == S::stillTogether)
            return QStringLiteral("Focus on recent changes in closeness, effort, conflict, and repair.");
        break;
    case AnalysisIntent::repairForReconnect:
        if (track == T::romantic && state == S::brokeUp)
            return QStringLiteral("Identify the conflicts and failed repairs that preceded the breakup.");
        break;
    // The one intent that intents() offers in both romantic states, hence a text for each of them.
    case AnalysisIntent::closureTruth:
        if (track == T::romantic && state == S::stillTogether)
            return QStringLiteral("Identify when contact, effort, or repair began changing.");
        if (track == T::romantic && state == S::brokeUp)
            return QStringLiteral("Identify the turning points and changes that preceded the breakup.");
        break;
    case AnalysisIntent::understandDynamic:
        if (track == T::platonic && state == S::close)
            return QStringLiteral("Compare effort, trust, response timing, and conflict over time.");
        if (track == T::familial && state == S::close)
            return QStringLiteral("Compare effort, response timing, conflict, and repair over time.");
        break;
    case AnalysisIntent::repairConnection:
        // The track is not tested, because intents() offers this intent to friends and family
        // alike and the text suits both.
        if (state == S::distant)
            return QStringLiteral("Identify when distance increased and which repair attempts failed or worked.");
        if (state == S::ruptured)
            return QStringLiteral("Identify the break, later repair attempts, and whether trust recovered.");
        break;
    case AnalysisIntent::clarityTruth:
        if (track == T::platonic && state == S::distant)
            return QStringLiteral("Identify when and how the friendship changed.");
        if (track == T::platonic && state == S::ruptured)
            return QStringLiteral("Identify the turning points before and after the rupture.");
        if (track == T::familial && state == S::distant)
            return QStringLiteral("Identify recurring conflicts and when the family relationship changed.");
        if (track == T::familial && state == S::ruptured)
            return QStringLiteral("Identify the turning points before and after the family rupture.");
        break;
    }
    return summary(intent);
}

// --- Family roles -------------------------------------------------------------------------------

QList<FamilyRole> allFamilyRoles()
{
    return allOf(roleRaw);
}

QString rawValue(FamilyRole role)
{
    return rawOf(roleRaw, role);
}

std::optional<FamilyRole> familyRoleFromRawValue(const QString& raw)
{
    return fromRaw(roleRaw, raw);
}

QString label(FamilyRole role)
{
    QString text = rawValue(role);
    // Writing to the first character needs a text that has one, and rawValue() gives an empty text
    // for a role outside the table. Otherwise only that character changes: "mom" becomes "Mom".
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString body(FamilyRole role)
{
    switch (role) {
    case FamilyRole::mom:
        return QStringLiteral("Use mother and parent language for the family read.");
    case FamilyRole::dad:
        return QStringLiteral("Use father and parent language for the family read.");
    case FamilyRole::son:
        return QStringLiteral("Read this as a parent-child thread with your son.");
    case FamilyRole::daughter:
        return QStringLiteral("Read this as a parent-child thread with your daughter.");
    case FamilyRole::sister:
    case FamilyRole::brother:
        return QStringLiteral("Use sibling language and sibling-pattern framing.");
    case FamilyRole::aunt:
        return QStringLiteral("Use extended-family language for an aunt relationship.");
    case FamilyRole::uncle:
        return QStringLiteral("Use extended-family language for an uncle relationship.");
    case FamilyRole::cousin:
        return QStringLiteral("Use extended-family language for a cousin relationship.");
    }
    return {};
}

// --- The context --------------------------------------------------------------------------------

QList<AnalysisIntent> RelationshipContext::intents() const
{
    // The qualification is required: inside the class the plain name finds this member, which
    // takes no arguments and hides the free functions.
    return qv::intents(track, state);
}

// Gives the first entry of intents() for a state that fits the track. It relies on that fit: a
// friendship with brokeUp would get repairConnection, which intents() does not offer for that
// pair. reconcile() therefore settles the state before calling it.
AnalysisIntent RelationshipContext::defaultIntent() const
{
    if (track == RelationshipTrack::romantic)
        return state == RelationshipState::brokeUp ? AnalysisIntent::repairForReconnect : AnalysisIntent::strengthenNow;
    return state == RelationshipState::close ? AnalysisIntent::understandDynamic : AnalysisIntent::repairConnection;
}

bool RelationshipContext::isCoherent() const
{
    // Both tests are needed, as intents() also answers for a foreign state. A platonic context
    // with brokeUp and understandDynamic passes the second test and is turned down only by the
    // first.
    return states(track).contains(state) && intents().contains(intent);
}

// Makes the context coherent while keeping what already fits; the track itself is never changed.
// After a switch from romantic to platonic with brokeUp and closureTruth, the state becomes close
// and the intent understandDynamic. A familial context with ruptured and closureTruth keeps its
// state and gets repairConnection.
void RelationshipContext::reconcile()
{
    const QList<RelationshipState> allowed = states(track);
    if (!allowed.contains(state))
        state = allowed.first();
    // Must come after the state is settled, because both the allowed intents and the default are
    // worked out from it. In the other order an intent could be approved for a state that is then
    // replaced.
    if (!intents().contains(intent))
        intent = defaultIntent();
}

// A family context reads, for example, "Family · Mom · Strained or distant · Repair the
// connection". For the other tracks the role is left out, although the context still holds one.
QString RelationshipContext::summaryLine() const
{
    QStringList parts { label(track) };
    if (track == RelationshipTrack::familial)
        parts.append(label(familyRole));
    parts.append(label(state, track));
    parts.append(label(intent, state));
    return parts.join(middleDot);
}

QJsonObject RelationshipContext::toJson() const
{
    // All seven members are written whatever the track, the family role included, because
    // fromJson() refuses an object that lacks one of them.
    return QJsonObject {
        { QStringLiteral("track"), rawValue(track) },
        { QStringLiteral("state"), rawValue(state) },
        { QStringLiteral("intent"), rawValue(intent) },
        { QStringLiteral("familyRole"), rawValue(familyRole) },
        { QStringLiteral("userName"), userName },
        { QStringLiteral("contactName"), contactName },
        { QStringLiteral("insightsGoal"), insightsGoal },
    };
}

// All or nothing: a missing member, one that is not text, or an unknown raw text gives none, and
// no default is filled in. Empty names and an empty goal are accepted, since only their type is
// checked.
std::optional<RelationshipContext> RelationshipContext::fromJson(const QJsonObject& object)
{
    const auto text = [&](const char* key) -> std::optional<QString> {
        const QJsonValue value = object.value(QLatin1String(key));
        // A missing key reads as an undefined value, which is not a string either, so absent and
        // mistyped members end the same way while an empty text stays a valid one.
        if (!value.isString())
            return std::nullopt;
        return value.toString();
    };
    const std::optional<QString> trackText = text("track");
    const std::optional<QString> stateText = text("state");
    const std::optional<QString> intentText = text("intent");
    const std::optional<QString> roleText = text("familyRole");
    const std::optional<QString> user = text("userName");
    const std::optional<QString> contact = text("contactName");
    const std::optional<QString> goal = text("insightsGoal");
    if (!trackText || !stateText || !intentText || !roleText || !user || !contact || !goal)
        return std::nullopt;
    const auto track = relationshipTrackFromRawValue(*trackText);
    const auto state = relationshipStateFromRawValue(*stateText);
    const auto intent = analysisIntentFromRawValue(*intentText);
    const auto role = familyRoleFromRawValue(*roleText);
    if (!track || !state || !intent || !role)
        return std::nullopt;
    // The values are matched by position. The last three are all texts, so swapping two of them
    // would still compile and would silently exchange the names or the goal.
    return RelationshipContext { *track, *state, *intent, *role, *user, *contact, *goal };
}

} // namespace qv
