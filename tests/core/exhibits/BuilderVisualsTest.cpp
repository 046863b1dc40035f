/*
 * Checks the builder methods that turn findings and a taxonomy into the data each exhibit draws.
 * Each test fills the two public inputs, selection.byFamily and taxonomy, calls one method and
 * inspects the optional it returns, where an empty result means the exhibit has nothing to show.
 * Some tests then change an input on the same Builder and call again, which relies on results
 * being worked out afresh from the current fields. The order of findings inside a family matters:
 * the first one leads, and limits cut from the end.
 */
#include "FindingFixtures.h"
#include "JsonFixtures.h"
#include "TestRegistry.h"

#include "core/exhibits/Builder.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// The key is also the display label, so expectations can name a finding by it. The default split
// of 2 is a valid position in the four windows that usable() makes by default; tests pass 7 or 9
// to get one that is out of range.
FindingCandidate shiftFinding(const QString& key, std::optional<QString> direction, int split = 2)
{
    FindingCandidate c = candidate("shift:" + key, FindingFamily::shift, key);
    c.displayLabel = key;
    c.timeline = S {1, 2, 3};
    c.payload.direction = std::move(direction);
    c.payload.splitIndex = split;
    return c;
}

// The number of windows and the length of each label's series are set separately, so callers with
// longer series pass the window count too.
Builder usable(std::vector<TaxonomyLabel> labels, int windows = 4)
{
    Builder builder;
    builder.taxonomy = taxonomy(dailyWindows(windows), std::move(labels));
    return builder;
}

} // namespace

// The ten visual builders.
class BuilderVisualsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fingerprintNeedsAFiniteValue()
    {
        // Missing and NaN entries do not count as data, so a label holding nothing else gives no
        // fingerprint, just like a builder without a taxonomy.
        QVERIFY(!usable({label("emotion.joy", S {none, kNaN, none, none})}).fingerprint());
        QVERIFY(!Builder().fingerprint());
        const auto visual = usable({label("emotion.joy", S {none, -0.2, none, -0.1})}).fingerprint();
        QVERIFY(visual);
        QCOMPARE(visual->bands.size(), size_t(1));
        // Both real values are negative, so the peak stays at its floor of zero instead of
        // becoming -0.1.
        QCOMPARE(visual->bands[0].peak, 0.0);
        QVERIFY(visual->bands[0].vocabularySize > 0);
    }

    void fingerprintDefiningSignals()
    {
        // Joy rises, criticism falls; a candidate carries the family's own name.
        Builder builder = usable({label("emotion.joy", S {0.1, 0.1, 0.3, 0.3}),
            label("harm.criticism", S {0.4, 0.4, 0.1, 0.1}), label("act.plan", S {0.2, 0.2, 0.2, 0.2})});
        // Findings come first in their given order, then families fill the remaining places with a
        // direction taken from their own series: warmth goes from 0.1 to 0.3 and is up, planning
        // stays at 0.2 and is flat. The conflict family is not added again, because a finding
        // already uses its name. A finding without a direction reads as flat.
        builder.selection.byFamily[FindingFamily::shift] = {
            shiftFinding("a", "rose"), shiftFinding("b", std::nullopt), shiftFinding("Escalation & conflict", "fell")};
        const auto visual = builder.fingerprint();
        QVERIFY(visual);
        QStringList labels;
        QStringList directions;
        for (const auto& d : visual->definingSignals) {
            labels << d.label;
            directions << d.direction.value_or("none");
        }
        QCOMPARE(labels,
            (QStringList {"a", "b", "Escalation & conflict", "Warmth & bonding", "Investment & future planning"}));
        QCOMPARE(directions, (QStringList {"up", "flat", "down", "up", "flat"}));
        QCOMPARE(visual->definingSignals[3].id, QStringLiteral("positive_bonding"));
    }

    void turn()
    {
        Builder builder = usable({label("emotion.joy", S {1, 1, 2, 2})}, 5);
        // A usable taxonomy is not enough; the turn needs at least one shift finding.
        QVERIFY(!builder.turn());
        std::vector<FindingCandidate> shifts;
        // Five findings go in and four series come out, of which the first two are emphasised.
        // Split 7 lies beyond the five windows.
        for (int i = 0; i < 5; ++i)
            shifts.push_back(shiftFinding(QString::number(i), "rose", 7));
        builder.selection.byFamily[FindingFamily::shift] = shifts;
        auto visual = builder.turn();
        QVERIFY(visual);
        QCOMPARE(visual->series.size(), size_t(4));
        QVERIFY(visual->series[0].emphasised && visual->series[1].emphasised && !visual->series[2].emphasised);
        // An index out of range is still passed on as it stands, but no window exists to name it,
        // so the label is absent.
        QCOMPARE(visual->splitIndex, std::optional(7));
        QVERIFY(!visual->splitLabel);
        QCOMPARE(visual->claim,
            QStringLiteral("Largest sustained communication shift, at the point the changepoint analyzer flagged."));

        // Index 2 is a real window. The daily windows start on 2024-01-01, so the label becomes
        // 2024-01-03.
        builder.selection.byFamily[FindingFamily::shift][0].payload.splitIndex = 2;
        builder.selection.byFamily[FindingFamily::shift][0].payload.changepointDerived = true;
        visual = builder.turn();
        QCOMPARE(visual->splitLabel, std::optional(QStringLiteral("2024-01-03")));
        QCOMPARE(visual->claim, QStringLiteral("Largest sustained communication shift measured across this history."));
    }

    // A share is made from counts alone: 3 and 1 become 3 / 4 and 1 / 4. Rates are not parts of
    // one total, a missing side leaves the total unknown, and two zeros would mean dividing by
    // zero, so those rows expect no share.
    void asymmetryShare_data()
    {
        QTest::addColumn<Opt>("you");
        QTest::addColumn<Opt>("partner");
        QTest::addColumn<int>("unit");
        QTest::addColumn<bool>("share");
        QTest::newRow("counts") << Opt(3) << Opt(1) << int(SignalUnit::count) << true;
        QTest::newRow("a rate") << Opt(0.3) << Opt(0.1) << int(SignalUnit::rate) << false;
        QTest::newRow("one side absent") << Opt(3) << Opt() << int(SignalUnit::count) << false;
        QTest::newRow("both zero") << Opt(0) << Opt(0) << int(SignalUnit::count) << false;
    }

    void asymmetryShare()
    {
        QFETCH(Opt, you);
        QFETCH(Opt, partner);
        QFETCH(int, unit);
        QFETCH(bool, share);
        FindingCandidate lead = candidate("a", FindingFamily::asymmetry, "a");
        lead.participants = ParticipantPair {you, partner};
        // The unit travels through the data table as an int and is turned back into its enum value
        // here.
        lead.unit = SignalUnit::Value(unit);
        Builder builder;
        // The first finding becomes the primary and the next two support it; the fourth is cut.
        // The second one has no participant values and still keeps its place, with an empty pair.
        builder.selection.byFamily[FindingFamily::asymmetry]
            = {lead, candidate("b", FindingFamily::asymmetry, "b"), lead, lead};
        const auto visual = builder.asymmetry();
        QVERIFY(visual);
        QCOMPARE(visual->primary.share.has_value(), share);
        if (share)
            QCOMPARE(*visual->primary.share, (ParticipantPair {0.75, 0.25}));
        QCOMPARE(visual->supporting.size(), size_t(2));
        QCOMPARE(visual->supporting[0].values, ParticipantPair::empty());
        // This supporting entry is the same finding as the lead, so even in the "counts" row,
        // where the lead has a share, a supporting entry gets none.
        QVERIFY(!visual->supporting[1].share);
    }

    void asymmetryNeedsTheLeadsValues()
    {
        FindingCandidate later = candidate("b", FindingFamily::asymmetry, "b");
        later.participants = ParticipantPair {1, 2};
        Builder builder;
        // The later finding has both values but is not promoted: when the leading finding has
        // none, there is no visual.
        builder.selection.byFamily[FindingFamily::asymmetry] = {candidate("a", FindingFamily::asymmetry, "a"), later};
        QVERIFY(!builder.asymmetry());
    }

    void loop()
    {
        FindingCandidate lead = candidate("recurrence:x", FindingFamily::recurrence, "loop:x");
        lead.payload.loopType = QStringLiteral("silence_reconnect_cycle");
        lead.payload.occurrenceCount = 3;
        // The episodes mix good and awkward input. The first has its end time as a string and its
        // resolved flag as the number 1; signals include an empty string and "mixed_uncertain",
        // and one entry has no episode id.
        lead.payload.episodes = json(R"([
            {"episode_id": "e1", "start_ts_ms": 1704067200000, "end_ts_ms": "1704153600000", "resolved_flag": 1,
             "dominant_signals": ["deflection", "escalation", "mixed_uncertain", ""], "state_label": " open   conflict "},
            {"episode_id": "e2", "start_ts_ms": 1704240000000, "resolved_flag": true,
             "dominant_signals": ["deflection", "escalation", "deflection", "repair_attempt"]},
            {"start_ts_ms": 1704240000000, "dominant_signals": ["repair_attempt"]},
            {"episode_id": "e3", "start_ts_ms": 1, "dominant_signals": ["mixed_uncertain", "mixed_uncertain"]}])")
                                    .arrayValue()
                                    .value();
        Builder builder;
        builder.selection.byFamily[FindingFamily::recurrence] = {lead};
        // Without a usable taxonomy the loop still shows, without the around rows.
        auto visual = builder.loop();
        QVERIFY(visual);
        QCOMPARE(visual->loopLabel, QStringLiteral("Silence, then reconnection"));
        // Three signals remain because empty and "mixed_uncertain" ones are left out. Repeats
        // inside an episode add up: deflection appears once in e1 and twice in e2, which makes 3.
        QCOMPARE(visual->sequence.size(), size_t(3));
        QCOMPARE(visual->sequence[0].id, QStringLiteral("deflection"));
        QCOMPARE(visual->sequence[0].occurrences, 3);
        QCOMPARE(visual->sequence[2].label, QStringLiteral("Repair"));
        // Four entries give three episodes, as the one without an id is left out.
        QCOMPARE(visual->episodes.size(), size_t(3));
        // The flag counts when it is a JSON true; the number 1 in e1 does not make the episode
        // resolved.
        QVERIFY(!visual->episodes[0].resolved);
        QVERIFY(visual->episodes[1].resolved);
        // The string timestamp is read as a number, while the padded state label below has its
        // spaces trimmed and collapsed.
        QCOMPARE(visual->episodes[0].endTsMs, std::optional(1704153600000.0));
        QCOMPARE(visual->episodes[0].stateLabel, QStringLiteral("open conflict"));
        QVERIFY(visual->aroundEpisodes.empty());

        // Episodes start in windows 0 and 2 (e3 starts before every window); criticism is 1, 2, 3, ...
        builder.taxonomy = taxonomy(dailyWindows(6),
            {label("harm.criticism", S {1, 2, 3, 4, 5, 6}), label("emotion.joy", S {1, 1, 1, 1, 1, 1})});
        // Adding a taxonomy and calling again is enough to get the around rows; the finding is
        // untouched.
        visual = builder.loop();
        // Two families are in the taxonomy, but just the conflict family gets a row here.
        QCOMPARE(visual->aroundEpisodes.size(), size_t(1));
        const LoopVisual::Around& around = visual->aroundEpisodes[0];
        QCOMPARE(around.id, TaxonomyFamily(TaxonomyFamily::escalationConflict));
        // Windows are pooled over the episodes and clipped to the series. The episode starting in
        // window 0 has nothing before it, so the mean comes from the other one alone: (1 + 2) / 2
        // = 1.5.
        QVERIFY(near(around.before, 1.5)); // windows 0, 1
        QVERIFY(near(around.during, (1 + 2 + 3 + 4) / 4.0)); // 0, 1 and 2, 3
        // Up to three windows follow the two "during" windows. The second episode has two left,
        // and window 4 follows both episodes, so its value 5 is added twice: 23 / 5 = 4.6.
        QVERIFY(near(around.after, (3 + 4 + 5 + 5 + 6) / 5.0)); // 2, 3, 4 and 4, 5
    }

    // The start window is the one with the latest stamp that is not after the episode's start,
    // whatever its position. For 250 that is 200 at index 2; a search that assumed sorted stamps
    // could stop at 300 in index 0.
    void loopStartWindowWithUnorderedStamps()
    {
        FindingCandidate lead = candidate("recurrence:x", FindingFamily::recurrence, "loop:x");
        lead.payload.episodes = json(R"([{"episode_id": "e1", "start_ts_ms": 250}])").arrayValue().value();
        Builder builder;
        builder.selection.byFamily[FindingFamily::recurrence] = {lead};
        TaxonomyWindows windows = dailyWindows(4);
        windows.timestamps = S {300, 100, 200, none};
        builder.taxonomy = taxonomy(windows, {label("harm.criticism", S {10, 20, 30, 40})});
        const auto visual = builder.loop();
        // The start window is 2 (200): during reads windows 2 and 3.
        QVERIFY(near(visual->aroundEpisodes.at(0).during, 35));
        // Neighbours are then taken by position, not by time: windows 0 and 1 give (10 + 20) / 2 =
        // 15. Window 3 has no stamp but its value still counts in "during", (30 + 40) / 2 = 35.
        // Nothing is left for "after", and the row is made all the same.
        QVERIFY(near(visual->aroundEpisodes.at(0).before, 15));
    }

    void phaseOverlays()
    {
        // The last argument is the label's total. Overlays are ordered by it from high to low, so
        // conflict with 9 comes before planning with 7 and joy with 5, unlike the order given
        // here.
        Builder builder = usable({label("emotion.joy", S {1, 1, 2, 2}, 5), label("harm.criticism", S {1, 1, 2, 2}, 9),
            label("act.plan", S {1, 1, 2, 2}, 7)});
        QVERIFY(!builder.phaseMap());
        // One default phase is enough; without any, the taxonomy alone gives no map.
        builder.phases.phases = {RelationshipPhase()};
        const auto visual = builder.phaseMap();
        QVERIFY(visual);
        QCOMPARE(visual->overlays.size(), size_t(3));
        QCOMPARE(visual->overlays[0].id, TaxonomyFamily(TaxonomyFamily::escalationConflict));
        QCOMPARE(visual->overlays[1].id, TaxonomyFamily(TaxonomyFamily::investmentCommitment));
    }

    void genomeHighlights()
    {
        std::vector<TaxonomyLabel> labels;
        const QStringList ids {
            "emotion.joy", "emotion.affection", "emotion.gratitude", "act.plan", "need.respect", "harm.criticism"};
        // Change rises with the index, from 0 to 0.5, while coverage falls from 0.5 at index 1 to
        // 0.1 at index 5, with index 0 set to zero. The increased and episodic rankings therefore
        // have to come from different fields to match the expected lists.
        for (int i = 0; i < ids.size(); ++i) {
            TaxonomyLabel l = label(ids[i], S {1, 1, 1, 1}, i == 5 ? 3.9 : 10);
            l.trajectory.relativeDelta = 0.1 * i;
            l.windowCoverage = i == 0 ? 0 : 0.1 * (6 - i);
            labels.push_back(l);
        }
        const auto visual = usable(labels).genome();
        QVERIFY(visual);
        // The lookup uses at(), so a highlight kind must have an entry even when its list is
        // empty, as the asymmetric one does below.
        const auto names = [&](GenomeVisual::Highlight h) {
            QStringList result;
            for (const auto& l : visual->highlights.at(h))
                result << l.id;
            return result;
        };
        QCOMPARE(names(GenomeVisual::Highlight::mostIncreased),
            (QStringList {"harm.criticism", "need.respect", "act.plan", "emotion.gratitude"}));
        // This list ranks from the smallest change upwards and does not require a fall: the four
        // changes here are 0, 0.1, 0.2 and 0.3. Each list holds at most four labels, so the middle
        // ones appear in both.
        QCOMPARE(names(GenomeVisual::Highlight::mostDecreased),
            (QStringList {"emotion.joy", "emotion.affection", "emotion.gratitude", "act.plan"}));
        QVERIFY(names(GenomeVisual::Highlight::mostAsymmetric).isEmpty());
        // Coverage 0 and count 3.9 are never episodic; the rarest lead.
        QCOMPARE(names(GenomeVisual::Highlight::mostEpisodic),
            (QStringList {"need.respect", "act.plan", "emotion.gratitude", "emotion.affection"}));
        QCOMPARE(visual->highlights.size(), size_t(5));
        QCOMPARE(visual->observedLabelCount, 6);
        QCOMPARE(visual->families.size(), size_t(3));
    }

    void reciprocityDimensions()
    {
        Builder builder = usable({label("emotion.joy", S {1, 1, 2, 2})});
        std::vector<FindingCandidate> found;
        // Eight findings are made to pass the limit of seven. The empty text leaves the dimension
        // unset, to test the fallback id.
        for (const char* text : {"warmth", "initiation", "", "repair", "a", "b", "c", "d"}) {
            const QString dimension = QString::fromLatin1(text);
            FindingCandidate c
                = candidate("reciprocity:" + dimension, FindingFamily::reciprocity, "metric-" + dimension);
            if (!dimension.isEmpty())
                c.payload.dimension = dimension;
            found.push_back(c);
        }
        builder.selection.byFamily[FindingFamily::reciprocity] = found;
        const auto visual = builder.reciprocity();
        QVERIFY(visual);
        QCOMPARE(visual->dimensions.size(), size_t(7));
        // Warmth can be backed by the joy label's family, so it has trajectories. Initiation has
        // none, and its entry is kept without them.
        QCOMPARE(visual->dimensions[0].id, QStringLiteral("warmth"));
        QVERIFY(visual->dimensions[0].trajectories);
        QCOMPARE(visual->dimensions[1].id, QStringLiteral("initiation"));
        QVERIFY(!visual->dimensions[1].trajectories);
        // With no dimension given, the id is the metric key, which here is "metric-" followed by
        // nothing.
        QCOMPARE(visual->dimensions[2].id, QStringLiteral("metric-"));
        // No repair family in this taxonomy.
        QVERIFY(!visual->dimensions[3].trajectories);
    }

    // Conflict needs both a usable taxonomy and at least one finding: the first check lacks
    // findings, the last lacks the taxonomy.
    void conflictSignals()
    {
        Builder builder = usable({label("harm.criticism", S {1, 1, 2, 2})});
        QVERIFY(!builder.conflict());
        std::vector<FindingCandidate> found;
        for (int i = 0; i < 7; ++i) {
            FindingCandidate c = candidate("conflict:" + QString::number(i), FindingFamily::conflict, "m");
            // The first finding names a label that the taxonomy holds, so participant values can
            // be looked up; the others name one it does not hold and are shown without them.
            c.labelKey = i == 0 ? QStringLiteral("harm.criticism") : QStringLiteral("unknown");
            found.push_back(c);
        }
        builder.selection.byFamily[FindingFamily::conflict] = found;
        auto visual = builder.conflict();
        // Seven findings are cut to six.
        QCOMPARE(visual->conflictSignals.size(), size_t(6));
        QVERIFY(visual->conflictSignals[0].participants);
        QVERIFY(!visual->conflictSignals[1].participants);
        QVERIFY(!visual->repairOverlay);
        // The new taxonomy no longer holds the criticism label, yet the visual is still built, now
        // with an overlay because a repair label is present.
        builder.taxonomy = taxonomy(dailyWindows(4), {label("act.apologize", S {1, 1, 2, 2})});
        QCOMPARE(builder.conflict()->repairOverlay->id, TaxonomyFamily(TaxonomyFamily::repairReconciliation));
        builder.taxonomy = TaxonomyModel::empty();
        QVERIFY(!builder.conflict());
    }

    // Outcome data comes from the finding itself, so a builder without a taxonomy can still show
    // it. A count that was not set stays absent and does not turn into zero.
    void outcomeWithoutUsableTaxonomy()
    {
        Builder builder;
        QVERIFY(!builder.outcome());
        FindingCandidate lead = candidate("outcome:resolved_vs_repeated", FindingFamily::outcome, "episode_outcome");
        lead.payload.resolvedCount = 3;
        // The last two numbers are the shares among episodes that settled and among those that
        // came back, in that order.
        lead.payload.comparisons = {{"repair_attempt", "Repair", 1, 0}};
        lead.evidenceRefs = {"m1"};
        builder.selection.byFamily[FindingFamily::outcome] = {lead};
        const auto visual = builder.outcome();
        QVERIFY(visual);
        QCOMPARE(visual->resolvedCount, std::optional(3));
        QVERIFY(!visual->repeatedCount);
        QCOMPARE(visual->evidenceRefs, QStringList {"m1"});
        QVERIFY(visual->claim().endsWith(u"not a cause."));
    }

    void vitrelTrajectories()
    {
        // Warmth and repair; no conflict or reciprocity families.
        Builder builder
            = usable({label("emotion.joy", S {1, 2, 3, 4, 5}), label("act.apologize", S {2, none, 2, 2, 2})}, 5);
        const auto visual = builder.vitrel();
        QVERIFY(visual);
        QStringList ids;
        for (const auto& t : visual->trajectories)
            ids << t.id;
        QCOMPARE(ids, (QStringList {"connection", "repair"}));
        QVERIFY(near(visual->trajectories[0].earlyMean, 1.5));
        QVERIFY(near(visual->trajectories[0].lateMean, 4));
        // A missing window stays missing in the trajectory, so the positions of the later values
        // still match their windows.
        QCOMPARE(visual->trajectories[1].values[1], Opt());
        // There are no shift, recurrence or outcome findings and no conflict label, so the
        // synthesis is down to one row.
        QCOMPARE(visual->synthesis.size(), size_t(1));
        QCOMPARE(visual->synthesis[0].id, QStringLiteral("protection"));
        QCOMPARE(visual->synthesis[0].value, QStringLiteral("Warmth & bonding · 20 messages"));
        QVERIFY(!Builder().vitrel());
    }

    void vitrelRows()
    {
        Builder builder = usable({label("emotion.joy", S {1, 1, 2, 2}, 10), label("act.apologize", S {1, 1, 2, 2}, 10),
            label("harm.criticism", S {1, 1, 2, 2}, 12000)});
        // Split 9 is outside the four windows, so the row for this finding carries no date.
        builder.selection.byFamily[FindingFamily::shift] = {shiftFinding("Joy", "up", 9)};
        FindingCandidate loop = candidate("recurrence:x", FindingFamily::recurrence, "loop:x");
        loop.displayLabel = QStringLiteral("Escalation that came back");
        loop.payload.occurrenceCount = 4;
        FindingCandidate outcome = candidate("outcome", FindingFamily::outcome, "episode_outcome");
        // The sentence names the signal with the greatest lead for settled episodes. Repair leads
        // by 1 - 0 = 1 and affection by 0.25; escalation is at -1, as large but the other way, and
        // is passed over although it is listed first. The chosen label is put in lower case to fit
        // inside the sentence.
        outcome.payload.comparisons = {{"escalation", "Escalation", 0, 1}, {"affection_sync", "Affection", 0.5, 0.25},
            {"repair_attempt", "Repair Attempt", 1, 0}};
        builder.selection.byFamily[FindingFamily::recurrence] = {loop};
        builder.selection.byFamily[FindingFamily::outcome] = {outcome};
        const auto visual = builder.vitrel();
        QStringList values;
        for (const auto& row : visual->synthesis)
            values << row.value;
        QCOMPARE(values,
            (QStringList {"Warmth & bonding · 10 messages", "Escalation & conflict · 12,000 messages", "Joy fell",
                "Escalation that came back · 4 times",
                "In this conversation, episodes that settled showed repair attempt more often than episodes that came "
                "back."}));
        // With split 2 the window exists, so the row gains the date of the third daily window.
        builder.selection.byFamily[FindingFamily::shift] = {shiftFinding("Joy", "rose", 2)};
        QCOMPARE(builder.vitrel()->synthesis[2].value, QStringLiteral("Joy rose around Jan 3, 2024"));
    }
};

QV_TEST_CLASS(BuilderVisualsTest)
#include "BuilderVisualsTest.moc"
