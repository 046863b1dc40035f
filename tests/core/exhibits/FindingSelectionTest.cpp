/*
 * Tests the way from raw candidates to the findings chosen per family. The gate drops weak
 * candidates, rank orders the rest by tier and score, and assign fills each family up to its
 * budget while similarity keeps near-duplicates out; select runs these steps on whole models.
 * Families are filled in a fixed order, and earlier picks influence later ones, so many tests
 * place a strong candidate in one family and watch another. A slow reference version of the
 * assignment is kept here and compared with the engine on seeded random pools.
 */
#include "FindingFixtures.h"
#include "TestRegistry.h"

#include "core/exhibits/ExhibitConfig.h"
#include "core/exhibits/FindingEngine.h"

#include <algorithm>
#include <array>

#include <QRandomGenerator>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

QStringList ids(const std::vector<FindingCandidate>& list)
{
    QStringList result;
    for (const FindingCandidate& c : list)
        result << c.id;
    return result;
}

// The assignment as first written: the whole remaining pool is ranked again after every pick,
// duplicates included. The engine's own walk must choose exactly what this does.
SceneSelection assignByRankingAfterEveryPick(const FindingEngine::Candidates& candidates)
{
    using Candidates = FindingEngine::Candidates;
    // The order is part of the result: a family sees the leads and linked choices of those before
    // it, so shift chooses freely and conflict comes last.
    const std::array<FindingFamily, 6> order {FindingFamily::shift, FindingFamily::asymmetry, FindingFamily::recurrence,
        FindingFamily::outcome, FindingFamily::reciprocity, FindingFamily::conflict};
    // These three share their picks for the duplicate check. The others are checked for duplicates
    // only within their own family.
    const auto linked = [](FindingFamily f) {
        return f == FindingFamily::shift || f == FindingFamily::asymmetry || f == FindingFamily::recurrence;
    };
    SceneSelection selection;
    // A lead is the first pick of a family, while linkedChoices gathers all the picks of the
    // linked families.
    Candidates leads;
    Candidates linkedChoices;
    for (const FindingFamily family : order) {
        Candidates pool;
        for (const FindingCandidate& c : candidates)
            if (c.family == family)
                pool.push_back(c);
        Candidates chosen;
        // Each round takes one candidate out of the pool, whether it is kept or refused, so the
        // loop ends when the budget is full or nothing is left to rank. A family without a budget
        // gets 0 and stays empty.
        while (int(chosen.size()) < FindingEngine::budgets().value(family, 0)) {
            Candidates base = linked(family) ? linkedChoices : Candidates();
            base.insert(base.end(), chosen.begin(), chosen.end());
            Candidates remaining;
            // Until a first pick is kept, candidates that measure the same metric as a lead are
            // held back. If that leaves nothing, the whole pool is used, so a family is not left
            // empty just because its metrics are taken.
            if (chosen.empty()) {
                for (const FindingCandidate& c : pool)
                    if (std::none_of(
                            leads.cbegin(), leads.cend(), [&](const auto& l) { return l.metricKey == c.metricKey; }))
                        remaining.push_back(c);
                if (remaining.empty())
                    remaining = pool;
            } else {
                remaining = pool;
            }
            // The leads lower the novelty of the first pick but can't get it refused, because the
            // duplicate check below looks at base and not at this list.
            Candidates against = base;
            if (chosen.empty())
                against.insert(against.end(), leads.begin(), leads.end());
            const Candidates ranked = FindingEngine::rank(remaining, against);
            if (ranked.empty())
                break;
            const FindingCandidate best = ranked.front();
            // The pick is removed by id, so among candidates sharing an id the earliest in the
            // pool goes. The random pools contain such ids, and the engine has to give the same
            // result.
            pool.erase(std::find_if(pool.begin(), pool.end(), [&](const auto& c) { return c.id == best.id; }));
            // A duplicate is dropped for good but uses up none of the budget.
            const bool duplicate = std::any_of(base.cbegin(), base.cend(), [&](const auto& o) {
                return FindingEngine::similarity(o, best) >= ExhibitConfig::Gates::duplicateSimilarityThreshold;
            });
            if (!duplicate)
                chosen.push_back(best);
        }
        if (!chosen.empty())
            leads.push_back(chosen.front());
        if (linked(family))
            linkedChoices.insert(linkedChoices.end(), chosen.begin(), chosen.end());
        // The entry is made even when nothing was chosen, so byFamily has a key for each of the
        // six families.
        selection.byFamily.insert(family, std::move(chosen));
    }
    return selection;
}

} // namespace

// The gate, the rank and the budgeted assignment.
class FindingSelectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void weightsSumToOne()
    {
        using namespace ExhibitConfig::Weights;
        // This is what lets a candidate with full marks in each term score exactly 1. QCOMPARE
        // allows a tiny difference between doubles, so rounding in the sum doesn't matter.
        QCOMPARE(reliability + magnitude + relevance + novelty + visualClarity, 1.0);
    }

    void gate_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<double>("sample");
        QTest::addColumn<double>("confidence");
        QTest::addColumn<double>("magnitude");
        QTest::addColumn<SparseSeries>("timeline");
        QTest::addColumn<bool>("passes");
        const S empty;
        // The bounds are inclusive: a sample of 12, confidence 0.4 and magnitude 0.08 still pass.
        QTest::newRow("every bound exactly met") << "messages" << 12.0 << 0.4 << 0.08 << empty << true;
        QTest::newRow("sample 11.9") << "messages" << 11.9 << 0.4 << 0.08 << empty << false;
        // Episodes are rarer than messages, so a sample of two is enough on this scale. The scale
        // id is compared with its case, which is why the next row fails with the same numbers.
        QTest::newRow("loop of two") << "episodes" << 2.0 << 0.5 << 0.5 << empty << true;
        QTest::newRow("scale in capitals") << "EPISODES" << 2.0 << 0.5 << 0.5 << empty << false;
        QTest::newRow("three episodes") << "episode_rate" << 3.0 << 0.5 << 0.5 << empty << false;
        QTest::newRow("confidence 0.39") << "messages" << 20.0 << 0.39 << 0.5 << empty << false;
        // NaN needs care because each ordered comparison with it is false, so a plain "below the
        // bound" test would let it through.
        QTest::newRow("magnitude NaN") << "messages" << 20.0 << 0.9 << kNaN << empty << false;
        // A timeline without a peak is not taken for a spike.
        QTest::newRow("flat zero timeline") << "messages" << 20.0 << 0.9 << 0.5 << S {0, 0, 0} << true;
        // At least two slots must reach half the peak. Here only the 1 does; in the next row the
        // peak is 1, half is 0.5, and the second slot just reaches it.
        QTest::newRow("one spike") << "messages" << 20.0 << 0.9 << 0.5 << S {1, 0, 0} << false;
        QTest::newRow("two at half the peak") << "messages" << 20.0 << 0.9 << 0.5 << S {1, 0.5, 0} << true;
        // Both known values are at the peak, but two known values are too few to judge a timeline.
        QTest::newRow("two values only") << "messages" << 20.0 << 0.9 << 0.5 << S {none, 1, 1} << false;
    }

    void gate()
    {
        QFETCH(QString, scale);
        QFETCH(double, sample);
        QFETCH(double, confidence);
        QFETCH(double, magnitude);
        QFETCH(SparseSeries, timeline);
        QFETCH(bool, passes);
        FindingCandidate c = candidate("a", FindingFamily::shift, "a");
        c.scaleId = scale;
        c.sampleSize = sample;
        c.confidence = confidence;
        c.magnitude = magnitude;
        // An empty column value leaves the timeline unset, as opposed to set but empty.
        if (!timeline.isEmpty())
            c.timeline = timeline;
        QCOMPARE(FindingEngine::passesGate(c), passes);
    }

    void similarity_data()
    {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<double>("similarity");
        // The shared concepts are divided by the size of a set and not of the union: two shared
        // out of three each give 2/3, where the union of four would give 0.5.
        QTest::newRow("two of three") << QStringList {"a", "b", "c"} << QStringList {"a", "b", "d"} << 2.0 / 3;
        QTest::newRow("three of four") << QStringList {"a", "b", "c", "d"} << QStringList {"a", "b", "c", "e"} << 0.75;
        QTest::newRow("repeats count once") << QStringList {"a", "a"} << QStringList {"a"} << 1.0;
        QTest::newRow("one empty") << QStringList {} << QStringList {"a"} << 0.0;
    }

    void similarity()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(double, similarity);
        const auto a = candidate("a", FindingFamily::shift, "a", first);
        const auto b = candidate("b", FindingFamily::shift, "b", second);
        QVERIFY(near(FindingEngine::similarity(a, b), similarity));
        // The same metric key means the same measurement, so the result is 1 although the families
        // differ.
        QCOMPARE(FindingEngine::similarity(a, candidate("c", FindingFamily::conflict, "a")), 1.0);
    }

    void rankScores()
    {
        FindingCandidate c = candidate("a", FindingFamily::shift, "a");
        c.magnitude = 1;
        c.confidence = 1;
        c.evidenceCoverage = 1;
        c.sampleSize = 48;
        c.relevance = 1;
        c.visualClarity = 1;
        QCOMPARE(FindingEngine::rank({c}, {}).front().score, 1.0);
        // The change strength comes first in the magnitude term.
        c.changeStrength = 0;
        // The change strength of 0 replaces the magnitude of 1, so the score loses the whole
        // magnitude weight: 1 - 0.25 = 0.75.
        QVERIFY(near(FindingEngine::rank({c}, {}).front().score, 0.75));
        // Novelty against an identical measurement is 0.
        c.changeStrength.reset();
        // With the change strength cleared, magnitude counts in full again, and only the novelty
        // weight of 0.1 is missing.
        QVERIFY(near(FindingEngine::rank({c}, {c}).front().score, 0.9));
    }

    void lessSureTaxonomyRanksBehind_data()
    {
        QTest::addColumn<double>("confidence");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("0.54 is in the lower tier") << 0.54 << QStringList {"counted", "taxonomy"};
        QTest::newRow("0.55 competes on score") << 0.55 << QStringList {"taxonomy", "counted"};
    }

    void lessSureTaxonomyRanksBehind()
    {
        QFETCH(double, confidence);
        QFETCH(QStringList, order);
        FindingCandidate weak = candidate("counted", FindingFamily::asymmetry, "c");
        weak.magnitude = 0.1;
        weak.relevance = 0;
        weak.confidence = 0.4;
        // This candidate is far ahead in magnitude and relevance, so it can come second only
        // because of its tier. The tier is compared before the score, and a taxonomy finding below
        // 0.55 falls into tier 1.
        FindingCandidate strong = candidate("taxonomy", FindingFamily::asymmetry, "t", {}, confidence);
        strong.source = FindingSource::taxonomy;
        strong.magnitude = 1;
        strong.relevance = 1;
        const auto ranked = FindingEngine::rank({weak, strong}, {});
        QCOMPARE(ids(ranked), order);
        // The last place goes to the taxonomy candidate in tier 1 at 0.54, and to the counted one
        // in tier 0 at 0.55.
        QCOMPARE(ranked.back().authorityTier, confidence < 0.55 ? 1 : 0);
    }

    void equalScoresKeepTheirOrder()
    {
        const auto ranked = FindingEngine::rank(
            {candidate("b", FindingFamily::shift, "b"), candidate("a", FindingFamily::shift, "a")}, {});
        // Ties keep the input order and are not settled by id, which would have put "a" first.
        QCOMPARE(ids(ranked), (QStringList {"b", "a"}));
    }

    void emptyGivesSixEmptyFamilies()
    {
        const SceneSelection selection = FindingEngine::assign({});
        QCOMPARE(selection.byFamily.size(), 6);
        for (const auto& chosen : selection.byFamily)
            QVERIFY(chosen.empty());
    }

    void budgetsCapEachFamily()
    {
        FindingEngine::Candidates all;
        // Nine per family exceed both budgets. Any two in a family share one concept of two, a
        // similarity of 0.5 that stays under the duplicate threshold, so only the budget limits
        // the result.
        for (int i = 0; i < 9; ++i) {
            const QString n = QString::number(i);
            all.push_back(candidate("s" + n, FindingFamily::shift, "s" + n, {"shift", "s" + n}));
            all.push_back(candidate("r" + n, FindingFamily::reciprocity, "r" + n, {"reciprocity", "r" + n}));
        }
        const SceneSelection selection = FindingEngine::assign(all);
        QCOMPARE(selection[FindingFamily::shift].size(), size_t(4));
        QCOMPARE(selection[FindingFamily::reciprocity].size(), size_t(7));
        // The chosen copies carry the score that rank gave them.
        QVERIFY(selection[FindingFamily::shift].front().score > 0);
    }

    void linkedFamiliesRefuseDuplicates()
    {
        // The taxonomy asymmetry of a label whose shift was chosen overlaps it fully and is dropped.
        FindingCandidate shift = candidate("shift:taxonomy:x", FindingFamily::shift, "taxonomy:x", {"fam", "x"});
        FindingCandidate sameLabel
            = candidate("asymmetry:label:x", FindingFamily::asymmetry, "taxonomy:x", {"fam", "x"});
        FindingCandidate other = candidate("asymmetry:y", FindingFamily::asymmetry, "y", {"dim", "y"});
        other.magnitude = 0.1;
        // In the first asymmetry round x is held back because the shift lead has its metric, so y
        // is taken in spite of its low magnitude. In the next round x returns, matches the shift
        // in the linked choices with similarity 1 and is refused.
        const SceneSelection selection = FindingEngine::assign({shift, sameLabel, other});
        QCOMPARE(ids(selection[FindingFamily::asymmetry]), QStringList {"asymmetry:y"});
    }

    void conflictAvoidsTheShiftLeadOnlyForItsFirstPick()
    {
        FindingCandidate shift = candidate("shift:taxonomy:x", FindingFamily::shift, "taxonomy:x", {"fam", "x"});
        FindingCandidate conflictX = candidate("conflict:x", FindingFamily::conflict, "taxonomy:x", {"fam", "x"});
        FindingCandidate conflictY = candidate("conflict:y", FindingFamily::conflict, "taxonomy:y", {"fam", "y"});
        conflictY.magnitude = 0.1;
        // Conflict is not a linked family, so the shift only delays x. Once y is chosen, x is
        // compared with y alone; they share one concept of two, and x is kept.
        const SceneSelection selection = FindingEngine::assign({shift, conflictX, conflictY});
        QCOMPARE(ids(selection[FindingFamily::conflict]), (QStringList {"conflict:y", "conflict:x"}));
    }

    void reciprocityAvoidsTheAsymmetryLeadWhileItCan_data()
    {
        QTest::addColumn<bool>("otherDimension");
        QTest::addColumn<QStringList>("chosen");
        QTest::newRow("another dimension is left") << true << QStringList {"reciprocity:repair", "reciprocity:warmth"};
        QTest::newRow("only the lead's signal") << false << QStringList {"reciprocity:warmth"};
    }

    void reciprocityAvoidsTheAsymmetryLeadWhileItCan()
    {
        QFETCH(bool, otherDimension);
        QFETCH(QStringList, chosen);
        // Asymmetry is filled first, which makes "hearts" the metric of a lead by the time
        // reciprocity chooses.
        FindingEngine::Candidates all {
            candidate("asymmetry:hearts", FindingFamily::asymmetry, "hearts", {"warmth", "m"}),
            candidate("reciprocity:warmth", FindingFamily::reciprocity, "hearts", {"reciprocity", "warmth"})};
        // With repair present, warmth is held back for the first pick and follows second. Without
        // it, warmth is the only candidate and is taken at once.
        if (otherDimension) {
            FindingCandidate repair
                = candidate("reciprocity:repair", FindingFamily::reciprocity, "apologies", {"reciprocity", "repair"});
            repair.magnitude = 0.1;
            all.push_back(repair);
        }
        QCOMPARE(ids(FindingEngine::assign(all)[FindingFamily::reciprocity]), chosen);
    }

    // Pools crowded with near-duplicates, shared ids and metrics the leads already hold: the engine
    // ranks a pool once per pick and walks it, and must choose what ranking after every pick chooses.
    void assignChoosesAsRankingAfterEveryPick_data()
    {
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("count");
        // The pools grow with the seed, from 40 to 320 candidates.
        for (const int seed : {1, 2, 3, 4, 5, 6, 7, 8})
            QTest::addRow("seed %d", seed) << seed << 40 * seed;
    }

    void assignChoosesAsRankingAfterEveryPick()
    {
        QFETCH(int, seed);
        QFETCH(int, count);
        // A fixed seed repeats the same sequence of numbers, so a failing row can be run again.
        QRandomGenerator generator {quint32(seed)};
        const std::array<FindingFamily, 6> families {FindingFamily::shift, FindingFamily::asymmetry,
            FindingFamily::recurrence, FindingFamily::outcome, FindingFamily::reciprocity, FindingFamily::conflict};
        FindingEngine::Candidates all;
        for (int i = 0; i < count; ++i) {
            const auto pick = [&](int n) { return QString::number(generator.bounded(n)); };
            // The narrow ranges force collisions: 40 candidates draw from 14 ids (40 / 3 + 1), and
            // there are just six metrics and four concepts, which may also repeat within one
            // candidate.
            FindingCandidate c = candidate("id" + pick(count / 3 + 1), families[size_t(generator.bounded(6))],
                "metric" + pick(6), {"concept" + pick(4), "concept" + pick(4)});
            // Few distinct steps make equal scores likely, which tests the tie order. Confidence
            // runs from 0.4 to 0.9 in tenths, so taxonomy candidates land on both sides of the
            // 0.55 tier bound.
            c.magnitude = generator.bounded(4) / 4.0;
            c.confidence = 0.4 + generator.bounded(6) / 10.0;
            c.source = generator.bounded(3) == 0 ? FindingSource::taxonomy : c.source;
            all.push_back(c);
        }
        const SceneSelection expected = assignByRankingAfterEveryPick(all);
        const SceneSelection actual = FindingEngine::assign(all);
        for (const FindingFamily family : families) {
            // A failed QCOMPARE leaves the slot, so past this line both lists have the same length
            // and the index below is in range.
            QCOMPARE(ids(actual[family]), ids(expected[family]));
            for (size_t i = 0; i < expected[family].size(); ++i) {
                // Ids are not unique in these pools, so score and tier help to tell apart
                // candidates that share one.
                QCOMPARE(actual[family][i].score, expected[family][i].score);
                QCOMPARE(actual[family][i].authorityTier, expected[family][i].authorityTier);
            }
        }
    }

    void selectGatesBeforeAssigning()
    {
        DeterministicModel model;
        // The sample of 4 keeps "thin" below the 12 that the gate asks of messages. "hearts" has a
        // dimension, so it yields two findings: an asymmetry named after the signal and a
        // reciprocity named after the dimension.
        model.countedSignals
            = {signal("hearts", 30, 10, ReciprocityDimension::warmth, 40), signal("thin", 3, 1, std::nullopt, 4)};
        const SceneSelection selection = FindingEngine::select(TaxonomyModel::empty(), model, std::nullopt, {}, {});
        QCOMPARE(ids(selection[FindingFamily::asymmetry]), QStringList {"asymmetry:hearts"});
        QCOMPARE(ids(selection[FindingFamily::reciprocity]), QStringList {"reciprocity:warmth"});
        // The taxonomy is empty, and the counted signals alone produce no shift.
        QVERIFY(selection[FindingFamily::shift].empty());
    }
};

QV_TEST_CLASS(FindingSelectionTest)
#include "FindingSelectionTest.moc"
