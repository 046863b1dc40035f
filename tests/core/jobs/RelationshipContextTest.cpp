/*
 * Checks the rules that tie a relationship track to its states, intents and family role, and the
 * texts built from them. A context that breaks the rules is repaired in place by reconcile(), yet
 * summaryLine() shows it as it stands. Raw values and the context's own JSON are read back
 * strictly, whereas a ReportRoute is gathered loosely from nested objects of a results document
 * and keeps the parts it can use. The _data methods supply the rows for the tests of the same
 * name.
 */
#include "TestRegistry.h"

#include "core/jobs/RelationshipContext.h"
#include "core/jobs/ReportRoute.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace qv;

Q_DECLARE_METATYPE(qv::RelationshipContext)
Q_DECLARE_METATYPE(std::optional<qv::ReportRoute>)

namespace {

// Members are filled by position and the last three stay empty. The default role is the same in
// every call that omits it, so it cannot make a given and an expected context differ.
RelationshipContext context(
    RelationshipTrack track, RelationshipState state, AnalysisIntent intent, FamilyRole role = FamilyRole::mom)
{
    return RelationshipContext { track, state, intent, role, {}, {}, {} };
}

QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class RelationshipContextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultContextIsCoherent()
    {
        RelationshipContext defaults;
        QVERIFY(defaults.isCoherent());
        const RelationshipContext before = defaults;
        defaults.reconcile();
        QCOMPARE(defaults, before);
        QCOMPARE(defaults.summaryLine(), QStringLiteral("Romantic \u00B7 Still together \u00B7 Keep it healthy"));
    }

    void reconcile_data()
    {
        using T = RelationshipTrack;
        using S = RelationshipState;
        using I = AnalysisIntent;
        QTest::addColumn<RelationshipContext>("given");
        QTest::addColumn<RelationshipContext>("expected");
        // The romantic track has no close state. The state moves to stillTogether, where
        // strengthenNow is offered, so the intent survives.
        QTest::newRow("romantic close moves to still together") << context(
            T::romantic, S::close, I::strengthenNow) << context(T::romantic, S::stillTogether, I::strengthenNow);
        // Here the intent has to move as well: understandDynamic is not offered for stillTogether,
        // so it becomes strengthenNow.
        QTest::newRow("romantic close with a friendship intent") << context(
            T::romantic, S::close, I::understandDynamic) << context(T::romantic, S::stillTogether, I::strengthenNow);
        QTest::newRow("familial broke up keeps its role") << context(T::familial, S::brokeUp, I::closureTruth,
            FamilyRole::dad) << context(T::familial, S::close, I::understandDynamic, FamilyRole::dad);
        // The state is allowed and stays; only the intent, which this track and state do not
        // offer, is replaced.
        QTest::newRow("platonic ruptured keeps the state") << context(T::platonic, S::ruptured, I::strengthenNow)
                                                           << context(T::platonic, S::ruptured, I::repairConnection);
        // Offered intents depend on the state too: strengthenNow fits stillTogether but not
        // brokeUp, so it becomes repairForReconnect.
        QTest::newRow("romantic broke up defaults to reconnect") << context(
            T::romantic, S::brokeUp, I::strengthenNow) << context(T::romantic, S::brokeUp, I::repairForReconnect);
        QTest::newRow("coherent context stays") << context(T::familial, S::distant, I::clarityTruth, FamilyRole::aunt)
                                                << context(T::familial, S::distant, I::clarityTruth, FamilyRole::aunt);
    }

    void reconcile()
    {
        QFETCH(RelationshipContext, given);
        QFETCH(RelationshipContext, expected);
        // reconcile() must leave the name alone, surrounding spaces included.
        given.userName = expected.userName = QStringLiteral(" Ana ");
        given.reconcile();
        QCOMPARE(given, expected);
        QVERIFY(given.isCoherent());
    }

    void summaryLines_data()
    {
        using T = RelationshipTrack;
        using S = RelationshipState;
        using I = AnalysisIntent;
        QTest::addColumn<RelationshipContext>("given");
        QTest::addColumn<QString>("line");
        // The role stands between track and state, and only for the familial track.
        QTest::newRow("familial dad distant")
            << context(T::familial, S::distant, I::repairConnection, FamilyRole::dad)
            << QStringLiteral("Family \u00B7 Dad \u00B7 Strained or distant \u00B7 Repair the connection");
        QTest::newRow("romantic broke up truth") << context(T::romantic, S::brokeUp, I::closureTruth)
                                                 << QStringLiteral("Romantic \u00B7 Broken up \u00B7 Just the truth");
        // The held sister role is ignored on this track. closureTruth reads differently from the
        // row above because its label depends on the state.
        QTest::newRow("romantic leaves a held role out") << context(T::romantic, S::stillTogether, I::closureTruth,
            FamilyRole::sister) << QStringLiteral("Romantic \u00B7 Still together \u00B7 Tell me the truth");
        // summaryLine() does not reconcile first, so an incoherent context is printed as stored.
        QTest::newRow("incoherent shown unchanged") << context(T::platonic, S::brokeUp,
            I::strengthenNow) << QStringLiteral("Friendship \u00B7 Broken up \u00B7 Keep it healthy");
    }

    void summaryLines()
    {
        QFETCH(RelationshipContext, given);
        QFETCH(QString, line);
        QCOMPARE(given.summaryLine(), line);
    }

    void intentsPerTrack()
    {
        using I = AnalysisIntent;
        // QList equality checks order as well as content, so the order of the intents is fixed
        // here too.
        QCOMPARE(intents(RelationshipTrack::romantic),
            (QList<I> { I::strengthenNow, I::closureTruth, I::repairForReconnect }));
        QCOMPARE(intents(RelationshipTrack::familial),
            (QList<I> { I::understandDynamic, I::repairConnection, I::clarityTruth }));
        // Total: a state the track does not allow gets the "any other state" list.
        QCOMPARE(
            intents(RelationshipTrack::platonic, RelationshipState::stillTogether), QList<I> { I::understandDynamic });
    }

    void intentTexts()
    {
        using I = AnalysisIntent;
        using S = RelationshipState;
        QCOMPARE(label(I::closureTruth, S::brokeUp), QStringLiteral("Just the truth"));
        QCOMPARE(label(I::closureTruth, S::stillTogether), QStringLiteral("Tell me the truth"));
        const QString distant
            = QStringLiteral("Identify when distance increased and which repair attempts failed or worked.");
        // The wording for distant is shared by the tracks, even the romantic one, whose list above
        // does not hold repairConnection.
        for (const RelationshipTrack track : allRelationshipTracks())
            QCOMPARE(detail(I::repairConnection, track, S::distant), distant);
        // For the close state detail() gives the same text as summary().
        QCOMPARE(detail(I::repairConnection, RelationshipTrack::platonic, S::close), summary(I::repairConnection));
        QCOMPARE(label(S::distant, RelationshipTrack::familial), QStringLiteral("Strained or distant"));
        QCOMPARE(statement(S::ruptured, RelationshipTrack::romantic), QStringLiteral("We had a rupture"));
        QCOMPARE(label(FamilyRole::daughter), QStringLiteral("Daughter"));
        QCOMPARE(symbol(RelationshipTrack::platonic), QStringLiteral("person.2"));
    }

    void rawValuesRoundTrip()
    {
        // Looping over the lists these functions return means that a value added there is checked
        // without a new line here.
        for (const auto track : allRelationshipTracks())
            QCOMPARE(relationshipTrackFromRawValue(rawValue(track)), track);
        for (const auto state : allRelationshipStates())
            QCOMPARE(relationshipStateFromRawValue(rawValue(state)), state);
        for (const auto intent : allAnalysisIntents())
            QCOMPARE(analysisIntentFromRawValue(rawValue(intent)), intent);
        for (const auto role : allFamilyRoles())
            QCOMPARE(familyRoleFromRawValue(rawValue(role)), role);
        // Matching is exact: a capital C is enough to give no value.
        QCOMPARE(relationshipStateFromRawValue(QStringLiteral("Close")), std::nullopt);
    }

    void ownJsonForm()
    {
        RelationshipContext given = context(
            RelationshipTrack::familial, RelationshipState::ruptured, AnalysisIntent::clarityTruth, FamilyRole::cousin);
        given.insightsGoal = QStringLiteral("Why we stopped talking");
        QCOMPARE(RelationshipContext::fromJson(given.toJson()), given);

        // userName is empty in given, yet its key is written and required: without it the whole
        // read fails.
        QJsonObject missing = given.toJson();
        missing.remove(QStringLiteral("userName"));
        QCOMPARE(RelationshipContext::fromJson(missing), std::nullopt);
        QJsonObject unknown = given.toJson();
        unknown.insert(QStringLiteral("state"), QStringLiteral("estranged"));
        QCOMPARE(RelationshipContext::fromJson(unknown), std::nullopt);
    }

    void routes_data()
    {
        using T = RelationshipTrack;
        QTest::addColumn<QJsonObject>("results");
        QTest::addColumn<std::optional<ReportRoute>>("route");
        QTest::addColumn<QString>("line");
        // Spaces are trimmed and case is ignored before the track is matched, so " Familial "
        // reads as familial, unlike the exact match of raw values.
        QTest::newRow("trimmed capital track with role")
            << object(R"({"personalization":{"relationshipTrack":" Familial ","familyRole":"dad"}})")
            << std::optional(ReportRoute { T::familial, {}, {}, FamilyRole::dad })
            << QStringLiteral("Family \u00B7 Dad");
        // The keys count only inside a nested source object such as personalization or
        // conversation, not at the top level.
        QTest::newRow("top level only is no source")
            << object(R"({"relationshipTrack":"romantic"})") << std::optional<ReportRoute>() << QString();
        // A state the track rules out is dropped rather than replaced, and the route survives with
        // its track alone.
        QTest::newRow("state the track does not allow")
            << object(R"({"conversation":{"relationshipTrack":"romantic","relationshipState":"close"}})")
            << std::optional(ReportRoute { T::romantic, {}, {}, {} }) << QStringLiteral("Romantic");
        // Unlike the state, the intent is not checked against the track, so strengthenNow stays on
        // a platonic route.
        QTest::newRow("intent of another track is kept")
            << object(R"({"conversation":{"relationship_track":"platonic","analysisIntent":"strengthen_now"}})")
            << std::optional(ReportRoute { T::platonic, {}, AnalysisIntent::strengthenNow, {} })
            << QStringLiteral("Friendship \u00B7 Keep it healthy");
        // Both spellings are tried in one source before the next source is looked at, so the
        // snake-case platonic in personalization beats the camel-case familial in conversation.
        QTest::newRow("first source wins over a later key")
            << object(R"({"personalization":{"relationship_track":"platonic"},
                          "conversation":{"relationshipTrack":"familial"}})")
            << std::optional(ReportRoute { T::platonic, {}, {}, {} }) << QStringLiteral("Friendship");
        // Each value is looked up on its own, so a route can mix sources. The track 3 is not text
        // and is passed over, so platonic comes from relationshipNarrative, while ruptured still
        // comes from personalization.
        QTest::newRow("number passed over for next key and source")
            << object(R"({"personalization":{"relationshipTrack":3,"relationship_state":"ruptured"},
                          "relationshipNarrative":{"relationshipTrack":"platonic","analysisIntent":"clarity_truth"}})")
            << std::optional(ReportRoute { T::platonic, RelationshipState::ruptured, AnalysisIntent::clarityTruth, {} })
            << QStringLiteral("Friendship \u00B7 Ruptured \u00B7 Give me clarity");
        QTest::newRow("role ignored off the family track")
            << object(R"({"personalization":{"relationshipTrack":"romantic","familyRole":"mom"}})")
            << std::optional(ReportRoute { T::romantic, {}, {}, {} }) << QStringLiteral("Romantic");
        QTest::newRow("unknown track") << object(R"({"personalization":{"relationshipTrack":"work"}})")
                                       << std::optional<ReportRoute>() << QString();
    }

    void routes()
    {
        QFETCH(QJsonObject, results);
        QFETCH(std::optional<ReportRoute>, route);
        QFETCH(QString, line);
        const std::optional<ReportRoute> read = ReportRoute::fromResults(results);
        QCOMPARE(read, route);
        if (read)
            QCOMPARE(read->summaryLine(), line);
    }

    void routeTexts()
    {
        // Without a route the texts fall back to the neutral word relationship.
        QCOMPARE(changeTitle(std::nullopt), QStringLiteral("Watch your relationship change."));
        const ReportRoute platonic { RelationshipTrack::platonic, {}, {}, {} };
        QCOMPARE(changeTitle(platonic), QStringLiteral("Watch your friendship change."));
        const ReportRoute family { RelationshipTrack::familial, {}, {}, {} };
        QCOMPARE(healthLabel(family), QStringLiteral("Family relationship health"));
        QCOMPARE(bondNoun(std::nullopt), QStringLiteral("relationship"));
    }
};

QV_TEST_CLASS(RelationshipContextTest)
#include "RelationshipContextTest.moc"
