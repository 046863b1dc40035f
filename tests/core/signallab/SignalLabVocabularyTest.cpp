/*
 * Compares the rows of SignalLabVocabulary with a second copy written out by hand, so that a label
 * moved, renamed or put in another family shows up as a failure. published() holds that copy
 * grouped by family; the first test flattens it into single rows and walks both lists side by
 * side. The second test looks at the program's rows alone and checks that they hold no duplicates.
 */
#include "TestRegistry.h"

#include "core/signallab/SignalLabVocabulary.h"

#include <QSet>
#include <QTest>

using namespace qv;

namespace {

// One family with its labels in row order. Grouping saves repeating the family for each label, and
// the test puts the two together again.
struct Block
{
    QString family;
    QStringList labels;
};

// The published vocabulary: ten blocks of rows, in row order.
QList<Block> published()
{
    // The order of the blocks and of the labels inside them is part of what is checked, so neither
    // may be sorted. The prefix of a label does not give its family: act.refuse, act.apologize and
    // act.reassure stand in three different blocks, and repair.reject is apart from repair.accept.
    // A new label therefore has to go into the right block by hand, at the same position as in the
    // program's list.
    return {
        {"escalation_conflict",
            {"emotion.anger", "emotion.disgust", "emotion.contempt", "act.refuse", "act.accuse", "act.criticize",
                "act.joke_sarcasm", "harm.criticism", "harm.contempt", "harm.defensiveness", "dynamics.escalation",
                "dynamics.reciprocity_negative", "harm.invalidation_minimize", "harm.dismissive", "harm.blame_shift",
                "harm.whataboutism", "harm.darvo", "harm.victim_play", "harm.selective_memory_denial",
                "cog.mindreading", "cog.overgeneralization", "cog.catastrophizing", "cog.labeling",
                "cog.personalization", "harm.sarcasm_cutting", "harm.passive_aggressive", "harm.hostile_humor",
                "boundary.violated", "boundary.deescalation_timeout_refused", "repair.reject",
                "topic.jealousy_infidelity", "sex.boundary_violated", "sex.communicate_hostile_mocking"}},
        {"repair_reconciliation",
            {"act.apologize", "act.repair_attempt", "heal.gentle_startup", "heal.appreciation_respect",
                "heal.take_responsibility", "heal.self_soothing_timeout", "heal.compromise_problem_solve",
                "dynamics.deescalation", "dynamics.reciprocity_positive", "heal.validation_reflect",
                "heal.empathy_statement", "repair.apology_partial", "repair.apology_full", "repair.make_amends",
                "repair.clarify_misunderstanding", "repair.humor_soften", "repair.request_reset",
                "repair.problem_solving_offer", "repair.accept", "sex.heal.clear_ask", "sex.heal.check_in",
                "sex.heal.aftercare", "sex.heal.negotiate_compromise", "sex.heal.validate_rejection",
                "sex.heal.shared_exploration"}},
        {"vulnerability_markers",
            {"emotion.sadness", "emotion.anxiety", "emotion.shame", "emotion.guilt", "emotion.fear",
                "need.reassurance_security", "need.autonomy_space", "need.support_help", "sex.consent_uncertain",
                "sex.communicate_awkward_shame"}},
        {"positive_bonding",
            {"emotion.joy", "emotion.affection", "emotion.gratitude", "emotion.relief", "act.appreciate",
                "act.reassure"}},
        {"control_dominance",
            {"act.demand", "act.boundary_enforce", "act.ultimatum", "boundary.consent_ignored", "risk.coercive_control",
                "risk.isolation", "risk.monitoring_stalking", "risk.financial_control", "sex.pressure_persuasion",
                "sex.guilt_trip", "sex.transactional", "sex.reassurance_seek_via_sex"}},
        {"investment_commitment",
            {"act.plan", "need.closeness_affection", "need.respect", "need.trust_honesty", "need.fairness",
                "need.attention_time", "need.stability_plans", "topic.money", "topic.parenting", "topic.chores_home",
                "topic.time_attention", "topic.inlaws_family", "topic.work_stress", "topic.health_substances",
                "topic.plans_commitment"}},
        {"withdrawal_avoidance",
            {"act.withdraw_silence", "harm.stonewalling", "harm.punitive_withholding", "repair.ignore",
                "sex.withdrawal_punishment", "sex.avoidance_withdrawal"}},
        {"intimacy_sexual",
            {"need.intimacy_sex", "topic.sex_desire_libido", "topic.sex_initiation", "topic.sex_rejection",
                "topic.sex_performance_body_image", "topic.sex_porn_masturbation", "topic.sex_fidelity_monogamy",
                "topic.sex_kinks_preferences", "topic.sex_health_pain", "topic.sex_reproduction",
                "topic.intimacy_nonsexual", "sex.mismatch_desire_high", "sex.mismatch_desire_low",
                "sex.mismatch_frequency", "sex.mismatch_initiation_load", "sex.mismatch_affection_style"}},
        {"risk_safety",
            {"act.threaten", "risk.threat_violence", "risk.threat_self_harm", "risk.sexual_coercion",
                "risk.child_safety_concern"}},
        {"coordination_context",
            {"emotion.neutral", "act.inform", "act.question", "act.request", "act.boundary_set", "boundary.stated",
                "boundary.consent_seek", "boundary.deescalation_timeout_requested", "topic.communication_meta",
                "sex.boundary_stated", "sex.boundary_respected", "sex.consent_explicit_yes", "sex.communicate_open",
                "sex.communicate_indirect_hinting"}},
    };
}

} // namespace

class SignalLabVocabularyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsFollowThePublishedOrderAndFamilies()
    {
        QList<SignalLabVocabulary::Entry> expected;
        // Walking block by block gives the flat order of the rows: the 33 labels of the first
        // block take indexes 0 to 32, and act.apologize follows at 33.
        for (const Block& block : published()) {
            for (const QString& label : block.labels)
                expected.append({label, block.family});
        }
        // Guards the copy itself against a lost or extra label: 33 + 25 + 10 + 6 + 12 + 15 + 6 +
        // 16 + 5 + 14 = 142. Adding a label means changing this number too.
        QCOMPARE(expected.size(), 142);
        const QList<SignalLabVocabulary::Entry>& rows = SignalLabVocabulary::entries();
        // A failed QCOMPARE leaves the test function, so the loop below runs only with equal sizes
        // and expected[i] stays in range.
        QCOMPARE(rows.size(), expected.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // One label inserted early shifts all the rows after it, so the first mismatch
            // reported marks the place to look at.
            QCOMPARE(rows[i].label, expected[i].label);
            QCOMPARE(rows[i].family, expected[i].family);
        }
    }

    // Needed beside the order test, which would accept a duplicate if published() held the same
    // one.
    void noLabelIsListedTwice()
    {
        QSet<QString> seen;
        for (const auto& row : SignalLabVocabulary::entries()) {
            // Looked up before it is inserted, or each row would find itself. The message names
            // the label, which the bare condition would not show.
            QVERIFY2(!seen.contains(row.label), qPrintable(row.label));
            seen.insert(row.label);
        }
    }
};

QV_TEST_CLASS(SignalLabVocabularyTest)
#include "SignalLabVocabularyTest.moc"
