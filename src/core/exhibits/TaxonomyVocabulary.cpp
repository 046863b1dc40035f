/*
 * Holds the label table as constant data and derives three lookups from it, each built on its
 * first call and kept for the rest of the run. The table feeds the ordered list, the list feeds
 * the map from label to family, and the map feeds the family sizes, so an edit to a row reaches
 * all three. The dependence must stay one-way, since a static that needs itself while being built
 * is undefined behaviour. The array's length is the header's count: a row too many does not
 * compile, while a row too few leaves a pair of null pointers at the end, so count and rows change
 * together.
 */
#include "core/exhibits/TaxonomyVocabulary.h"

#include <array>
#include <utility>

namespace qv::TaxonomyVocabulary {

namespace {

using Entry = std::pair<const char*, const char*>;

// Label id and the raw id of its family. The domain of an id does not decide its family
// ("repair.reject" is conflict, "repair.accept" is repair).
constexpr std::array<Entry, count> kTable { {
    // escalation_conflict
    { "emotion.anger", "escalation_conflict" },
    { "emotion.disgust", "escalation_conflict" },
    { "emotion.contempt", "escalation_conflict" },
    { "act.refuse", "escalation_conflict" },
    { "act.accuse", "escalation_conflict" },
    { "act.criticize", "escalation_conflict" },
    { "act.joke_sarcasm", "escalation_conflict" },
    { "harm.criticism", "escalation_conflict" },
    { "harm.contempt", "escalation_conflict" },
    { "harm.defensiveness", "escalation_conflict" },
    { "dynamics.escalation", "escalation_conflict" },
    { "dynamics.reciprocity_negative", "escalation_conflict" },
    { "harm.invalidation_minimize", "escalation_conflict" },
    { "harm.dismissive", "escalation_conflict" },
    { "harm.blame_shift", "escalation_conflict" },
    { "harm.whataboutism", "escalation_conflict" },
    { "harm.darvo", "escalation_conflict" },
    { "harm.victim_play", "escalation_conflict" },
    { "harm.selective_memory_denial", "escalation_conflict" },
    { "cog.mindreading", "escalation_conflict" },
    { "cog.overgeneralization", "escalation_conflict" },
    { "cog.catastrophizing", "escalation_conflict" },
    { "cog.labeling", "escalation_conflict" },
    { "cog.personalization", "escalation_conflict" },
    { "harm.sarcasm_cutting", "escalation_conflict" },
    { "harm.passive_aggressive", "escalation_conflict" },
    { "harm.hostile_humor", "escalation_conflict" },
    { "boundary.violated", "escalation_conflict" },
    { "boundary.deescalation_timeout_refused", "escalation_conflict" },
    { "repair.reject", "escalation_conflict" },
    { "topic.jealousy_infidelity", "escalation_conflict" },
    { "sex.boundary_violated", "escalation_conflict" },
    { "sex.communicate_hostile_mocking", "escalation_conflict" },
    // repair_reconciliation
    { "act.apologize", "repair_reconciliation" },
    { "act.repair_attempt", "repair_reconciliation" },
    { "heal.gentle_startup", "repair_reconciliation" },
    { "heal.appreciation_respect", "repair_reconciliation" },
    { "heal.take_responsibility", "repair_reconciliation" },
    { "heal.self_soothing_timeout", "repair_reconciliation" },
    { "heal.compromise_problem_solve", "repair_reconciliation" },
    { "dynamics.deescalation", "repair_reconciliation" },
    { "dynamics.reciprocity_positive", "repair_reconciliation" },
    { "heal.validation_reflect", "repair_reconciliation" },
    { "heal.empathy_statement", "repair_reconciliation" },
    { "repair.apology_partial", "repair_reconciliation" },
    { "repair.apology_full", "repair_reconciliation" },
    { "repair.make_amends", "repair_reconciliation" },
    { "repair.clarify_misunderstanding", "repair_reconciliation" },
    { "repair.humor_soften", "repair_reconciliation" },
    { "repair.request_reset", "repair_reconciliation" },
    { "repair.problem_solving_offer", "repair_reconciliation" },
    { "repair.accept", "repair_reconciliation" },
    { "sex.heal.clear_ask", "repair_reconciliation" },
    { "sex.heal.check_in", "repair_reconciliation" },
    { "sex.heal.aftercare", "repair_reconciliation" },
    { "sex.heal.negotiate_compromise", "repair_reconciliation" },
    { "sex.heal.validate_rejection", "repair_reconciliation" },
    { "sex.heal.shared_exploration", "repair_reconciliation" },
    // vulnerability_markers
    { "emotion.sadness", "vulnerability_markers" },
    { "emotion.anxiety", "vulnerability_markers" },
    { "emotion.shame", "vulnerability_markers" },
    { "emotion.guilt", "vulnerability_markers" },
    { "emotion.fear", "vulnerability_markers" },
    { "need.reassurance_security", "vulnerability_markers" },
    { "need.autonomy_space", "vulnerability_markers" },
    { "need.support_help", "vulnerability_markers" },
    { "sex.consent_uncertain", "vulnerability_markers" },
    { "sex.communicate_awkward_shame", "vulnerability_markers" },
    // positive_bonding
    { "emotion.joy", "positive_bonding" },
    { "emotion.affection", "positive_bonding" },
    { "emotion.gratitude", "positive_bonding" },
    { "emotion.relief", "positive_bonding" },
    { "act.appreciate", "positive_bonding" },
    { "act.reassure", "positive_bonding" },
    // control_dominance
    { "act.demand", "control_dominance" },
    { "act.boundary_enforce", "control_dominance" },
    { "act.ultimatum", "control_dominance" },
    { "boundary.consent_ignored", "control_dominance" },
    { "risk.coercive_control", "control_dominance" },
    { "risk.isolation", "control_dominance" },
    { "risk.monitoring_stalking", "control_dominance" },
    { "risk.financial_control", "control_dominance" },
    { "sex.pressure_persuasion", "control_dominance" },
    { "sex.guilt_trip", "control_dominance" },
    { "sex.transactional", "control_dominance" },
    { "sex.reassurance_seek_via_sex", "control_dominance" },
    // investment_commitment
    { "act.plan", "investment_commitment" },
    { "need.closeness_affection", "investment_commitment" },
    { "need.respect", "investment_commitment" },
    { "need.trust_honesty", "investment_commitment" },
    { "need.fairness", "investment_commitment" },
    { "need.attention_time", "investment_commitment" },
    { "need.stability_plans", "investment_commitment" },
    { "topic.money", "investment_commitment" },
    { "topic.parenting", "investment_commitment" },
    { "topic.chores_home", "investment_commitment" },
    { "topic.time_attention", "investment_commitment" },
    { "topic.inlaws_family", "investment_commitment" },
    { "topic.work_stress", "investment_commitment" },
    { "topic.health_substances", "investment_commitment" },
    { "topic.plans_commitment", "investment_commitment" },
    // withdrawal_avoidance
    { "act.withdraw_silence", "withdrawal_avoidance" },
    { "harm.stonewalling", "withdrawal_avoidance" },
    { "harm.punitive_withholding", "withdrawal_avoidance" },
    { "repair.ignore", "withdrawal_avoidance" },
    { "sex.withdrawal_punishment", "withdrawal_avoidance" },
    { "sex.avoidance_withdrawal", "withdrawal_avoidance" },
    // intimacy_sexual
    { "need.intimacy_sex", "intimacy_sexual" },
    { "topic.sex_desire_libido", "intimacy_sexual" },
    { "topic.sex_initiation", "intimacy_sexual" },
    { "topic.sex_rejection", "intimacy_sexual" },
    { "topic.sex_performance_body_image", "intimacy_sexual" },
    { "topic.sex_porn_masturbation", "intimacy_sexual" },
    { "topic.sex_fidelity_monogamy", "intimacy_sexual" },
    { "topic.sex_kinks_preferences", "intimacy_sexual" },
    { "topic.sex_health_pain", "intimacy_sexual" },
    { "topic.sex_reproduction", "intimacy_sexual" },
    { "topic.intimacy_nonsexual", "intimacy_sexual" },
    { "sex.mismatch_desire_high", "intimacy_sexual" },
    { "sex.mismatch_desire_low", "intimacy_sexual" },
    { "sex.mismatch_frequency", "intimacy_sexual" },
    { "sex.mismatch_initiation_load", "intimacy_sexual" },
    { "sex.mismatch_affection_style", "intimacy_sexual" },
    // risk_safety
    { "act.threaten", "risk_safety" },
    { "risk.threat_violence", "risk_safety" },
    { "risk.threat_self_harm", "risk_safety" },
    { "risk.sexual_coercion", "risk_safety" },
    { "risk.child_safety_concern", "risk_safety" },
    // coordination_context
    { "emotion.neutral", "coordination_context" },
    { "act.inform", "coordination_context" },
    { "act.question", "coordination_context" },
    { "act.request", "coordination_context" },
    { "act.boundary_set", "coordination_context" },
    { "boundary.stated", "coordination_context" },
    { "boundary.consent_seek", "coordination_context" },
    { "boundary.deescalation_timeout_requested", "coordination_context" },
    { "topic.communication_meta", "coordination_context" },
    { "sex.boundary_stated", "coordination_context" },
    { "sex.boundary_respected", "coordination_context" },
    { "sex.consent_explicit_yes", "coordination_context" },
    { "sex.communicate_open", "coordination_context" },
    { "sex.communicate_indirect_hinting", "coordination_context" },
} };

} // namespace

// Walks the table from top to bottom, so the order of the rows is the order callers see. Moving a
// row changes every list that shows the whole vocabulary, though neither of the two hashes.
const QList<std::pair<QString, TaxonomyFamily>>& entries()
{
    // The language runs the initialiser of a local static once, and other threads that arrive
    // meanwhile wait for it. After that the list is const, so it can be read from any thread
    // without a lock. The same holds for the two statics below.
    static const QList<std::pair<QString, TaxonomyFamily>> rows = [] {
        QList<std::pair<QString, TaxonomyFamily>> result;
        result.reserve(count);
        for (const auto& [label, family] : kTable) {
            // The family is held in the table as text and parsed here. A row whose family id
            // fromRawValue does not know is left out without a message; its label is then missing
            // from all three lookups, while count still includes it. A new family id therefore has
            // to be known to TaxonomyFamily before a row uses it.
            if (const auto parsed = TaxonomyFamily::fromRawValue(QString::fromLatin1(family)))
                result.append({ QString::fromLatin1(label), *parsed });
        }
        return result;
    }();
    // The reference stays good for the rest of the run, so callers may keep it and need not copy
    // the list.
    return rows;
}

// Indexes the list by label for the readers' lookups. The hash has no useful order; code that
// shows labels in sequence goes through entries() instead.
const QHash<QString, TaxonomyFamily>& familyByLabel()
{
    static const QHash<QString, TaxonomyFamily> table = [] {
        QHash<QString, TaxonomyFamily> result;
        result.reserve(count);
        // insert replaces the value of a key that is already there. A label written twice in the
        // table would stand twice in entries() but once here, with the family of its later row, so
        // each id must have a single row.
        for (const auto& [label, family] : entries())
            result.insert(label, family);
        return result;
    }();
    return table;
}

// Counts how many labels the map assigns to each family. The six rows of "positive_bonding", for
// example, give that family a size of 6, and the sizes of the ten families add up to 142.
const QHash<TaxonomyFamily, int>& familySizes()
{
    static const QHash<TaxonomyFamily, int> sizes = [] {
        QHash<TaxonomyFamily, int> result;
        // Counting over the map rather than the list means that a label counts once, under the
        // family that familyByLabel gives for it, so the two always agree. The hash's order
        // varies, but a count does not depend on it.
        for (auto it = familyByLabel().cbegin(); it != familyByLabel().cend(); ++it) {
            // The first label of a family inserts it with 1, and each later one raises the stored
            // number in place through the iterator. A family is entered only when a label of it is
            // met, so one without rows would be absent rather than 0.
            auto found = result.find(it.value());
            if (found == result.end())
                result.insert(it.value(), 1);
            else
                ++found.value();
        }
        return result;
    }();
    return sizes;
}

} // namespace qv::TaxonomyVocabulary
