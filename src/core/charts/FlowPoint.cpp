/*
 * Reads one JSON object into a time, a role, up to three sources of numbers and a list of scored
 * behaviour labels, then answers named measures from them. Known signal keys are turned into small
 * integer slots while a source is built, so slotSignal() reads numbers without comparing text;
 * other keys are looked up as text through signal(). Labels are folded on reading into one highest
 * score per family. metric() joins the two: signals give a base or a weighted blend, and family
 * scores raise it, replace it or stand in when it is 0.
 */
#include "core/charts/FlowPoint.h"

#include "core/report/JSONReaders.h"
#include "core/sources/SourceText.h"

#include <algorithm>
#include <cmath>

#include <QHash>
#include <QJsonArray>

namespace qv {

namespace {

// Every signal key a measure reads by name. A source keeps these in fixed keyList.
enum Key : int {
    // A value here is an index into kKeyNames and into a source's m_positions, so a new key goes
    // to the same place in this list and in kKeyNames.
    flirtingIntensity,
    flirting_intensity,
    intimacy_openness,
    communication_openness,
    affectionateMomentum,
    affectionate_momentum,
    repair_strength,
    connection_need,
    blameShiftPressure,
    blame_shift_pressure,
    harm_pressure,
    boundary_pressure,
    risk_pressure,
    intimacy_pressure,
    consentRespect,
    consent_respect,
    controlPressure,
    control_pressure,
    hurtPressure,
    hurt_pressure,
    conflictPressure,
    conflict_pressure,
    darvoPressure,
    darvo_pressure,
    empathyStatements,
    empathy_statements,
    empathy_statement,
    validation_reflect,
    escalationStatements,
    escalation_statements,
    escalationConflict,
    escalation_conflict,
    deescalationStatements,
    deescalation_statements,
    deescalation,
    verbalAbusePressure,
    verbal_abuse_pressure,
    toxicity,
    insults,
    abuse_pressure,
    intimacyTension,
    intimacy_tension,
    repairReadiness,
    repair_readiness,
    // Has to stay last, since it doubles as the number of keys; the Source constructor checks at
    // compile time that knownKeyCount agrees with it.
    keyCount
};

// Entry i is the text of the key with value i, and the order is kept by hand. A surplus name does
// not compile, but a forgotten one leaves a null pointer at the end, which keysByLength() would
// then measure as a string.
constexpr std::array<const char16_t*, keyCount> kKeyNames {u"flirtingIntensity", u"flirting_intensity",
    u"intimacy_openness", u"communication_openness", u"affectionateMomentum", u"affectionate_momentum",
    u"repair_strength", u"connection_need", u"blameShiftPressure", u"blame_shift_pressure", u"harm_pressure",
    u"boundary_pressure", u"risk_pressure", u"intimacy_pressure", u"consentRespect", u"consent_respect",
    u"controlPressure", u"control_pressure", u"hurtPressure", u"hurt_pressure", u"conflictPressure",
    u"conflict_pressure", u"darvoPressure", u"darvo_pressure", u"empathyStatements", u"empathy_statements",
    u"empathy_statement", u"validation_reflect", u"escalationStatements", u"escalation_statements",
    u"escalationConflict", u"escalation_conflict", u"deescalationStatements", u"deescalation_statements",
    u"deescalation", u"verbalAbusePressure", u"verbal_abuse_pressure", u"toxicity", u"insults", u"abuse_pressure",
    u"intimacyTension", u"intimacy_tension", u"repairReadiness", u"repair_readiness"};

// The known keys grouped by length, so that a key is compared only with those as long as it: a
// point's sources hold a score of keys each, and hashing every one of them as text costs more than
// the few comparisons.
struct KeysByLength
{
    // Longer text is turned away by its length alone, so a known key of more than 32 characters
    // needs this raised first. The array has one element more than this so that index 32 itself is
    // valid.
    static constexpr int longest = 32;
    std::array<std::vector<int>, longest + 1> keys;
};

const KeysByLength& keysByLength()
{
    static const KeysByLength table = [] {
        KeysByLength made;
        for (int i = 0; i < keyCount; ++i) {
            const size_t length = std::char_traits<char16_t>::length(kKeyNames[size_t(i)]);
            Q_ASSERT(length <= size_t(KeysByLength::longest));
            made.keys[length].push_back(i);
        }
        return made;
    }();
    return table;
}

// Returns the key's index, or -1 for text that is not a known key. The match is exact, case
// included. For example, toxicity has 8 characters and is compared with one name, as no other
// known key has that length.
int slotOf(QStringView key)
{
    if (key.size() > KeysByLength::longest)
        return -1;
    for (int index : keysByLength().keys[size_t(key.size())]) {
        const char16_t* name = kKeyNames[size_t(index)];
        if (std::equal(key.utf16(), key.utf16() + key.size(), name))
            return index;
    }
    return -1;
}

// Behaviour-label families that can raise or replace a measure.
enum LabelFamily : int {
    // A value is both a row of familyTables() and a bit position in the 32-bit family masks, so at
    // most 32 families fit. Some names end in Family because the plain name is already taken by a
    // signal key in the same scope.
    positiveBonding,
    attachmentRisk,
    investmentCommitment,
    accountabilityRepair,
    blameShiftPressureFamily,
    darvoPressureFamily,
    empathyStatementsFamily,
    intimacyInitiation,
    intimacyRejectionPressure,
    escalationConflictFamily,
    escalationStatementsFamily,
    withdrawalAvoidance,
    repairReconciliation,
    deescalationStatementsFamily,
    consentRespectFamily,
    controlPressureFamily,
    verbalAbusePressureFamily,
    familyCount
};
// Stops the build when the enum grows or shrinks, as the rows of familyTables() have to change
// with it: std::array would fill a missing row with a null name.
static_assert(familyCount == 17);

struct FamilyTable
{
    // The text familyLabelSignal() looks up. It carries no Family suffix, so blameShiftPressure,
    // for one, names a signal key, a measure and a family alike.
    const char16_t* name;
    std::initializer_list<const char16_t*> labels;
};

// The rows must stand in the order of LabelFamily, because a row's position becomes its bit. A
// label may stand in several rows: harm.darvo is listed under blameShiftPressure, darvoPressure
// and escalationConflict, so a single score for it reaches three families.
const std::array<FamilyTable, familyCount>& familyTables()
{
    static const std::array<FamilyTable, familyCount> tables {{
        {u"positiveBonding",
            {u"emotion.joy", u"emotion.affection", u"emotion.gratitude", u"emotion.relief", u"act.appreciate",
                u"act.reassure"}},
        {u"attachmentRisk",
            {u"emotion.anxiety", u"emotion.fear", u"emotion.shame", u"emotion.guilt", u"need.reassurance_security",
                u"need.autonomy_space"}},
        {u"investmentCommitment",
            {u"act.plan", u"need.closeness_affection", u"need.respect", u"need.trust_honesty", u"need.fairness",
                u"need.attention_time", u"need.stability_plans", u"topic.money", u"topic.parenting",
                u"topic.chores_home", u"topic.time_attention", u"topic.inlaws_family", u"topic.work_stress",
                u"topic.health_substances", u"topic.plans_commitment"}},
        {u"accountabilityRepair",
            {u"heal.take_responsibility", u"repair.apology_full", u"repair.make_amends", u"repair.accept",
                u"act.apologize", u"act.repair_attempt"}},
        {u"blameShiftPressure",
            {u"harm.blame_shift", u"harm.whataboutism", u"harm.darvo", u"harm.victim_play",
                u"harm.selective_memory_denial", u"harm.defensiveness", u"harm.invalidation_minimize"}},
        {u"darvoPressure",
            {u"harm.darvo", u"harm.blame_shift", u"harm.whataboutism", u"harm.victim_play",
                u"harm.selective_memory_denial", u"harm.defensiveness"}},
        {u"empathyStatements",
            {u"heal.empathy_statement", u"heal.validation_reflect", u"heal.appreciation_respect", u"act.reassure",
                u"need.support_help"}},
        {u"intimacyInitiation",
            {u"sex.heal.clear_ask", u"sex.heal.check_in", u"sex.heal.shared_exploration",
                u"sex.heal.negotiate_compromise", u"sex.heal.aftercare", u"topic.intimacy", u"need.intimacy",
                u"need.closeness_affection"}},
        {u"intimacyRejectionPressure",
            {u"topic.sex_rejection", u"sex.mismatch_frequency", u"sex.mismatch_initiation_load",
                u"sex.mismatch_affection_style", u"sex.pressure_persuasion", u"sex.guilt_trip",
                u"sex.withdrawal_punishment", u"sex.avoidance_withdrawal", u"boundary.consent_ignored",
                u"sex.consent_uncertain", u"sex.communicate_hostile_mocking"}},
        {u"escalationConflict",
            {u"emotion.anger", u"emotion.disgust", u"emotion.contempt", u"act.refuse", u"act.accuse", u"act.criticize",
                u"act.joke_sarcasm", u"harm.criticism", u"harm.contempt", u"harm.defensiveness", u"dynamics.escalation",
                u"dynamics.reciprocity_negative", u"harm.invalidation_minimize", u"harm.dismissive",
                u"harm.blame_shift", u"harm.whataboutism", u"harm.darvo", u"harm.victim_play",
                u"harm.selective_memory_denial", u"cog.mindreading", u"cog.overgeneralization", u"cog.catastrophizing",
                u"cog.labeling", u"cog.personalization", u"harm.sarcasm_cutting", u"harm.passive_aggressive",
                u"harm.hostile_humor", u"boundary.violated", u"boundary.deescalation_timeout_refused", u"repair.reject",
                u"topic.jealousy_infidelity", u"sex.boundary_violated", u"sex.communicate_hostile_mocking"}},
        {u"escalationStatements",
            {u"dynamics.escalation", u"dynamics.reciprocity_negative", u"emotion.anger", u"emotion.contempt",
                u"act.accuse", u"act.criticize", u"harm.criticism", u"harm.contempt", u"harm.dismissive",
                u"harm.sarcasm_cutting", u"harm.passive_aggressive", u"harm.hostile_humor", u"boundary.violated",
                u"repair.reject"}},
        {u"withdrawalAvoidance",
            {u"act.withdraw_silence", u"harm.stonewalling", u"harm.punitive_withholding", u"repair.ignore",
                u"sex.withdrawal_punishment", u"sex.avoidance_withdrawal"}},
        {u"repairReconciliation",
            {u"act.apologize", u"act.repair_attempt", u"heal.gentle_startup", u"heal.appreciation_respect",
                u"heal.take_responsibility", u"heal.self_soothing_timeout", u"heal.compromise_problem_solve",
                u"dynamics.deescalation", u"dynamics.reciprocity_positive", u"heal.validation_reflect",
                u"heal.empathy_statement", u"repair.apology_partial", u"repair.apology_full", u"repair.make_amends",
                u"repair.clarify_misunderstanding", u"repair.humor_soften", u"repair.request_reset",
                u"repair.problem_solving_offer", u"repair.accept"}},
        {u"deescalationStatements",
            {u"dynamics.deescalation", u"dynamics.reciprocity_positive", u"heal.gentle_startup",
                u"heal.validation_reflect", u"heal.empathy_statement", u"heal.self_soothing_timeout",
                u"heal.compromise_problem_solve", u"repair.clarify_misunderstanding", u"repair.humor_soften",
                u"repair.request_reset", u"repair.problem_solving_offer", u"repair.accept", u"act.repair_attempt"}},
        {u"consentRespect",
            {u"sex.boundary_respected", u"sex.consent_explicit_yes", u"boundary.consent_seek", u"sex.heal.check_in",
                u"sex.heal.validate_rejection", u"heal.validation_reflect", u"heal.empathy_statement"}},
        {u"controlPressure",
            {u"act.demand", u"act.ultimatum", u"boundary.consent_ignored", u"risk.coercive_control", u"risk.isolation",
                u"risk.monitoring_stalking", u"risk.financial_control", u"sex.pressure_persuasion", u"sex.guilt_trip",
                u"sex.transactional", u"sex.reassurance_seek_via_sex"}},
        {u"verbalAbusePressure",
            {u"harm.criticism", u"harm.contempt", u"harm.sarcasm_cutting", u"harm.hostile_humor", u"harm.dismissive",
                u"cog.labeling", u"act.criticize", u"act.accuse", u"emotion.contempt",
                u"sex.communicate_hostile_mocking", u"risk.threat_violence"}},
    }};
    return tables;
}

// For each behaviour label, the families it belongs to as bits.
const QHash<QString, std::uint32_t>& labelFamilyBits()
{
    static const QHash<QString, std::uint32_t> bits = [] {
        QHash<QString, std::uint32_t> made;
        const auto& tables = familyTables();
        for (int family = 0; family < familyCount; ++family) {
            // A label seen for the first time starts at 0 and gains one bit per row it stands in.
            // harm.darvo is in rows 4, 5 and 9 and ends up as 16 + 32 + 512 = 560.
            for (const char16_t* label : tables[size_t(family)].labels)
                made[QString::fromUtf16(label)] |= std::uint32_t(1) << family;
        }
        return made;
    }();
    return bits;
}

const QHash<QString, int>& familiesByName()
{
    static const QHash<QString, int> names = [] {
        QHash<QString, int> made;
        const auto& tables = familyTables();
        for (int family = 0; family < familyCount; ++family)
            made.insert(QString::fromUtf16(tables[size_t(family)].name), family);
        return made;
    }();
    return names;
}

using Measure = FlowPoint::Measure;

struct MeasureRow
{
    const char16_t* name;
    Measure measure;
    std::initializer_list<int> keys; // the signal keys of its base, in order
};

// metric(Measure) uses the enum's value as the index into these rows, so row n must hold the
// measure with value n. The order of keys inside a row matters too: within one source the first
// key that has a number wins.
const std::array<MeasureRow, 14>& measureRows()
{
    static const std::array<MeasureRow, 14> rows {{
        {u"flirtingIntensity", Measure::flirtingIntensity,
            {flirtingIntensity, flirting_intensity, intimacy_openness, communication_openness}},
        {u"affectionateMomentum", Measure::affectionateMomentum,
            {affectionateMomentum, affectionate_momentum, communication_openness, repair_strength, connection_need}},
        {u"hurtPressure", Measure::hurtPressure,
            {hurtPressure, hurt_pressure, harm_pressure, risk_pressure, intimacy_pressure}},
        {u"conflictPressure", Measure::conflictPressure,
            {conflictPressure, conflict_pressure, intimacy_pressure, risk_pressure, harm_pressure}},
        {u"blameShiftPressure", Measure::blameShiftPressure,
            {blameShiftPressure, blame_shift_pressure, harm_pressure, boundary_pressure, risk_pressure,
                intimacy_pressure}},
        {u"darvoPressure", Measure::darvoPressure,
            {darvoPressure, darvo_pressure, blameShiftPressure, blame_shift_pressure}},
        {u"empathyStatements", Measure::empathyStatements,
            {empathyStatements, empathy_statements, empathy_statement, validation_reflect}},
        {u"escalationConflict", Measure::escalationConflict, {escalationConflict, escalation_conflict}},
        {u"escalationStatements", Measure::escalationStatements,
            {escalationStatements, escalation_statements, escalationConflict, escalation_conflict}},
        {u"deescalationStatements", Measure::deescalationStatements,
            {deescalationStatements, deescalation_statements, deescalation, repair_strength}},
        {u"consentRespect", Measure::consentRespect, {consentRespect, consent_respect}},
        {u"controlPressure", Measure::controlPressure,
            {controlPressure, control_pressure, boundary_pressure, risk_pressure, intimacy_pressure}},
        {u"verbalAbusePressure", Measure::verbalAbusePressure,
            {verbalAbusePressure, verbal_abuse_pressure, toxicity, insults, abuse_pressure}},
        {u"repairReadiness", Measure::repairReadiness, {repairReadiness, repair_readiness}},
    }};
    return rows;
}

// The alias rows of the measures that have one; the rest are read under their name and its snake form.
const QHash<QString, QStringList>& aliasRows()
{
    static const QHash<QString, QStringList> rows = [] {
        QHash<QString, QStringList> made;
        for (const MeasureRow& row : measureRows()) {
            if (row.measure == Measure::escalationConflict || row.measure == Measure::repairReadiness)
                continue;
            QStringList keys;
            for (int key : row.keys)
                keys.append(QString::fromUtf16(kKeyNames[size_t(key)]));
            made.insert(QString::fromUtf16(row.name), keys);
        }
        return made;
    }();
    return rows;
}

const QHash<QString, Measure>& measuresByName()
{
    static const QHash<QString, Measure> names = [] {
        QHash<QString, Measure> made;
        for (const MeasureRow& row : measureRows())
            made.insert(QString::fromUtf16(row.name), row.measure);
        return made;
    }();
    return names;
}

double clamp01(double value)
{
    // std::clamp passes NaN on unchanged, so this relies on readings being finite, which
    // numberOf() sees to.
    return std::clamp(value, 0.0, 1.0);
}

// The larger of `value` and the family signal, when there is one.
double raisedBy(double value, std::optional<double> familySignal)
{
    return familySignal && *familySignal > value ? *familySignal : value;
}

// Most texts have nothing to trim; they are then used as they are, without a copy.
QString trimmed(const QString& text)
{
    // The empty test comes first because front() and back() need a character. isSpace() accepts
    // more than spaces and tabs, so this is a quick test for doing nothing; what is actually cut
    // is decided by the SourceText function below.
    if (text.isEmpty() || (!text.front().isSpace() && !text.back().isSpace()))
        return text;
    return SourceText::trimmedSpacesAndTabs(text);
}

// The number rule over a parsed value or a reference into its container, so reading a source entry
// makes no copy of it.
template <typename Value> std::optional<double> numberOf(const Value& value)
{
    std::optional<double> reading;
    // Numbers and strings are the two types that can be read. A boolean, null, array or object
    // gives no reading, so true does not turn into 1 and null does not turn into 0.
    switch (value.type()) {
    case QJsonValue::Double:
        reading = value.toDouble();
        break;
    case QJsonValue::String:
        reading = numericReading(trimmed(value.toString()));
        break;
    default:
        return std::nullopt;
    }
    // NaN and infinities count as no number at all, which lets the code further on compare, clamp
    // and weigh readings without testing them again.
    if (std::isfinite(*reading))
        return reading;
    return std::nullopt;
}

// The member under `key` when it is an array whose every element is an object.
std::optional<QJsonArray> objectList(const QJsonObject& object, QLatin1StringView key)
{
    const auto found = object.constFind(key);
    if (found == object.constEnd() || !found->isArray())
        return std::nullopt;
    QJsonArray array = found.value().toArray();
    // One element that is not an object rejects the whole list, not just that element. An empty
    // array passes and comes back as an empty list, which is not the same as no list.
    for (auto it = array.cbegin(); it != array.cend(); ++it) {
        if (!it->isObject())
            return std::nullopt;
    }
    return array;
}

} // namespace

std::optional<FlowPoint::Role> FlowPoint::roleNamed(const QString& text)
{
    static const QHash<QString, FlowPoint::Role> vocabulary {
        {QStringLiteral("sent"), FlowPoint::Role::you},
        {QStringLiteral("outgoing"), FlowPoint::Role::you},
        {QStringLiteral("owner"), FlowPoint::Role::you},
        {QStringLiteral("user"), FlowPoint::Role::you},
        {QStringLiteral("self"), FlowPoint::Role::you},
        {QStringLiteral("you"), FlowPoint::Role::you},
        {QStringLiteral("received"), FlowPoint::Role::partner},
        {QStringLiteral("incoming"), FlowPoint::Role::partner},
        {QStringLiteral("partner"), FlowPoint::Role::partner},
        {QStringLiteral("contact"), FlowPoint::Role::partner},
        {QStringLiteral("counterparty"), FlowPoint::Role::partner},
        {QStringLiteral("them"), FlowPoint::Role::partner},
        {QStringLiteral("other"), FlowPoint::Role::partner},
    };
    // Trimming and lower-casing come first, so " Sent " is found as sent. A word outside the
    // vocabulary gives no role and is not assigned to either side.
    const auto found = vocabulary.constFind(SourceText::trimmedSpacesAndTabs(text).toLower());
    if (found == vocabulary.cend())
        return std::nullopt;
    return *found;
}

// The same lookup as slotOf() for a key held as 8-bit text, made without converting it to UTF-16.
// Each byte is compared as one character, which is enough because the known names are plain ASCII;
// going through uchar keeps a byte above 0x7F from being sign-extended into another character.
int FlowPoint::knownKeySlot(QByteArrayView key)
{
    if (key.size() > KeysByLength::longest)
        return -1;
    for (int index : keysByLength().keys[size_t(key.size())]) {
        const char16_t* name = kKeyNames[size_t(index)];
        if (std::equal(key.begin(), key.end(), name, [](char a, char16_t b) { return char16_t(uchar(a)) == b; }))
            return index;
    }
    return -1;
}

// Source

FlowPoint::Source::Source()
{
    static_assert(keyCount == knownKeyCount);
    // For each known key, m_positions holds the place of its number in m_values; -1 says that this
    // source has no number for it, which is different from holding a 0.
    m_positions.fill(-1);
}

// Delegating to the default constructor sets the positions to -1 before any slot is filled. The
// object itself is kept as well, because value() reads keys outside the known list from it, and
// size() and the comparison walk it.
FlowPoint::Source::Source(QJsonObject object)
    : Source()
{
    m_object = std::move(object);
    for (auto it = m_object.constBegin(); it != m_object.constEnd(); ++it) {
        const std::optional<double> reading = numberOf(it.value());
        // An entry that does not read as a number leaves its slot at -1, so a search over several
        // keys goes on to the next one.
        if (!reading)
            continue;
        const int index = slotOf(it.key());
        if (index >= 0)
            setSlot(index, *reading);
    }
}

// Numbers are packed in the order they arrive. Setting insults (38) and then toxicity (37) on an
// empty source puts them at places 0 and 1 of m_values, with m_positions[38] = 0 and
// m_positions[37] = 1. Setting a key again overwrites its number in place, so there is at most one
// number per known key and the place fits a qint8.
void FlowPoint::Source::setSlot(int index, double value)
{
    qint8& position = m_positions[size_t(index)];
    if (position >= 0) {
        m_values[position] = value;
        return;
    }
    position = qint8(m_values.size());
    m_values.append(value);
}

// A known key is answered from its slot alone, even when that slot is empty. Any other key is
// looked up in the kept object, and its value is read anew on each call.
std::optional<double> FlowPoint::Source::value(QStringView key) const
{
    const int index = slotOf(key);
    if (index >= 0)
        return slot(index);
    const auto found = m_object.constFind(key);
    return found == m_object.constEnd() ? std::nullopt : numberOf(found.value());
}

// Counts the entries that read as a number, not all entries of the object, so it walks and reads
// the whole object on each call.
qsizetype FlowPoint::Source::size() const
{
    qsizetype count = 0;
    for (auto it = m_object.constBegin(); it != m_object.constEnd(); ++it)
        count += numberOf(it.value()) ? 1 : 0;
    return count;
}

// Two sources are equal when the same keys read as the same numbers. Entries without a reading are
// ignored, and a number equals a string that reads the same. With equal counts, finding each
// reading of a in b is enough, so b needs no walk of its own.
bool operator==(const FlowPoint::Source& a, const FlowPoint::Source& b)
{
    if (a.size() != b.size())
        return false;
    for (auto it = a.m_object.constBegin(); it != a.m_object.constEnd(); ++it) {
        const std::optional<double> reading = numberOf(it.value());
        if (reading && b.value(it.key()) != reading)
            return false;
    }
    return true;
}

// Reading

FlowPoint::FlowPoint(const QJsonObject& object)
{
    // The first of these keys that is present decides, whatever its value: a ts_ms that cannot be
    // read leaves tsMs without a time, and timestamp is not tried after it.
    for (QLatin1StringView key :
        {QLatin1StringView("ts_ms"), QLatin1StringView("timestamp"), QLatin1StringView("ts")}) {
        const auto found = object.constFind(key);
        if (found != object.constEnd()) {
            tsMs = timestampMs(*found);
            break;
        }
    }

    // Unlike the time, a key whose value is not a string is passed over here. The first string
    // then decides, even if roleNamed() does not know the word.
    for (QLatin1StringView key : {QLatin1StringView("direction"), QLatin1StringView("participant_role"),
             QLatin1StringView("participantRole"), QLatin1StringView("sender_role"), QLatin1StringView("senderRole")}) {
        const auto found = object.constFind(key);
        if (found != object.constEnd() && found->isString()) {
            role = roleNamed(found->toString());
            break;
        }
    }

    m_sources.reserve(3);
    // The order of this list is the order of preference in slotSignal() and signal(): metrics is
    // searched for all wanted keys before families_smoothed, and that before families. A member
    // that is missing or not an object simply adds no source.
    for (QLatin1StringView key :
        {QLatin1StringView("metrics"), QLatin1StringView("families_smoothed"), QLatin1StringView("families")}) {
        const auto found = object.constFind(key);
        if (found == object.constEnd() || !found->isObject())
            continue;
        m_sources.append(Source(found.value().toObject()));
    }

    std::optional<QJsonArray> labels = objectList(object, QLatin1StringView("top_labels"));
    // The second spelling is tried when the first is missing or malformed. A top_labels that is an
    // empty array counts as found, so topLabels is then not read.
    if (!labels)
        labels = objectList(object, QLatin1StringView("topLabels"));
    if (labels) {
        m_topLabels.reserve(labels->size());
        for (auto it = labels->cbegin(); it != labels->cend(); ++it) {
            const QJsonObject item = it->toObject();
            const auto labelValue = item.constFind(QLatin1StringView("label"));
            const auto scoreValue = item.constFind(QLatin1StringView("score"));
            // A bad entry is skipped by itself and the rest of the list is still read. A score
            // that is present but unreadable gets past this test and is dropped by addTopLabel().
            if (labelValue == item.constEnd() || !labelValue->isString() || scoreValue == item.constEnd())
                continue;
            addTopLabel(labelValue->toString(), numberOf(scoreValue.value()));
        }
    }
}

void FlowPoint::addTopLabel(const QString& text, std::optional<double> score)
{
    const QString label = trimmed(text);
    if (label.isEmpty() || !score)
        return;
    const double held = clamp01(*score);
    m_topLabels.append({label, held});
    // A label that belongs to no family gives 0 here; it is still kept in m_topLabels but raises
    // nothing.
    const std::uint32_t families = labelFamilyBits().value(label);
    for (int family = 0; family < familyCount; ++family) {
        const std::uint32_t bit = std::uint32_t(1) << family;
        if (!(families & bit))
            continue;
        // The presence bit is tested before the score, since a stored score means nothing until
        // its bit is set. After that the higher score wins: emotion.joy at 0.4 and act.appreciate
        // at 0.7 leave positiveBonding at 0.7, in either order.
        if (!(m_familyPresent & bit) || held > m_familyScore[size_t(family)])
            m_familyScore[size_t(family)] = held;
        m_familyPresent |= bit;
    }
}

std::optional<double> FlowPoint::number(const QJsonValue& value)
{
    return numberOf(value);
}

std::optional<double> FlowPoint::timestampMs(const QJsonValue& value)
{
    // The unit is told from the size, and the result is in milliseconds. The values 1.7e9, 1.7e12,
    // 1.7e15 and 1.7e18 all come out as 1.7e12, being taken as seconds, milliseconds, microseconds
    // and nanoseconds. The tests must run from the largest down, as each one would also accept the
    // sizes above it. Anything up to 1e8, negative numbers included, gives no time.
    if (const std::optional<double> d = number(value)) {
        if (*d > 1e17)
            return *d / 1'000'000;
        if (*d > 1e14)
            return *d / 1000;
        if (*d > 1e10)
            return *d;
        if (*d > 1e8)
            return *d * 1000;
        return std::nullopt;
    }
    // A string that reads as a number was already settled above, by size, and does not get as far
    // as the date reading.
    if (!value.isString())
        return std::nullopt;
    // Whole seconds only: a fraction is not part of the form the analyzer writes.
    const QString text = value.toString();
    // A date and time to the second takes 10 + 1 + 8 = 19 characters, so index 19 is where a
    // fraction would begin.
    if (text.size() > 19 && text.at(19) == QLatin1Char('.'))
        return std::nullopt;
    if (const std::optional<QDateTime> when = flexibleDate(text))
        return double(when->toMSecsSinceEpoch());
    return std::nullopt;
}

// Puts an underscore before each capital and lowers it: blameShiftPressure becomes
// blame_shift_pressure. Capitals in a row are split one by one, and a leading capital yields a
// leading underscore. The 4 extra characters in the reservation are room for that many capitals;
// more still work, at the cost of a larger buffer.
QString FlowPoint::snake(QStringView name)
{
    QString out;
    out.reserve(name.size() + 4);
    for (QChar c : name) {
        if (c.isUpper()) {
            out.append(QLatin1Char('_'));
            out.append(c.toLower());
        } else {
            out.append(c);
        }
    }
    return out;
}

// Signals

std::optional<double> FlowPoint::slotSignal(KeySlots keyList) const
{
    // The sources are the outer loop, so a later key in an earlier source beats the first key in a
    // later one. Asked for harm_pressure and then risk_pressure, with risk_pressure 0.3 in metrics
    // and harm_pressure 0.9 in families, this returns 0.3. A reading of 0 counts as found and ends
    // the search, and a reading of 1.4 is returned as 1.
    for (const Source& source : m_sources) {
        for (int key : keyList) {
            if (const std::optional<double> value = source.slot(key))
                return clamp01(*value);
        }
    }
    return std::nullopt;
}

double FlowPoint::slotSignalOr0(KeySlots keyList) const
{
    return slotSignal(keyList).value_or(0);
}

// The same search order as slotSignal(), for keys given as text, so it also reaches keys outside
// the known list.
std::optional<double> FlowPoint::signal(const QStringList& keys) const
{
    for (const Source& source : m_sources) {
        for (const QString& key : keys) {
            if (const std::optional<double> value = source.value(key))
                return clamp01(*value);
        }
    }
    return std::nullopt;
}

std::optional<double> FlowPoint::family(int index) const
{
    // Without the bit there is no score, which callers treat differently from a score of 0:
    // escalationBlend() returns a labelled 0 as it is, but works out its blend when there is no
    // label.
    if (!(m_familyPresent & (std::uint32_t(1) << index)))
        return std::nullopt;
    return m_familyScore[size_t(index)];
}

// The highest score among the given families that are present, or nothing when none is; families
// without a label do not count as 0.
std::optional<double> FlowPoint::strongest(std::initializer_list<int> families) const
{
    std::optional<double> best;
    for (int index : families) {
        const std::optional<double> value = family(index);
        if (value && (!best || *value > *best))
            best = value;
    }
    return best;
}

std::optional<double> FlowPoint::familyLabelSignal(QStringView name) const
{
    // The -1 has to be given, as the default of 0 would turn an unknown name into the first
    // family, positiveBonding.
    const int index = familiesByName().value(name.toString(), -1);
    return index < 0 ? std::nullopt : family(index);
}

std::optional<double> FlowPoint::strongestFamily(const QStringList& families) const
{
    std::optional<double> best;
    for (const QString& name : families) {
        const std::optional<double> value = familyLabelSignal(name);
        if (value && (!best || *value > *best))
            best = value;
    }
    return best;
}

// Measures

std::optional<FlowPoint::Measure> FlowPoint::measureNamed(QStringView name)
{
    const auto found = measuresByName().constFind(name.toString());
    if (found == measuresByName().cend())
        return std::nullopt;
    return *found;
}

// A measure is recognised by its exact name in measureRows(). Other text is read as a plain signal
// under itself and then its snake form, so riskPressure finds risk_pressure, and no blend or label
// family takes part. With nothing found the answer is 0.
double FlowPoint::metric(QStringView name) const
{
    if (const std::optional<Measure> measure = measureNamed(name))
        return metric(*measure);
    const QString text = name.toString();
    const QStringList keys = aliasRows().value(text, QStringList {text, snake(text)});
    return signal(keys).value_or(0);
}

double FlowPoint::blameShift() const
{
    // The weights add up to 1. The last two terms count what is missing: without any signals they
    // contribute in full and the sum is 0.14 + 0.10 = 0.24, not 0. With harm_pressure 0.5,
    // repair_strength 0.5 and communication_openness 1, it is 0.21 + 0.07 + 0 = 0.28. A family
    // score can lift the result but not lower it.
    const double b = 0.42 * slotSignalOr0({harm_pressure}) + 0.12 * slotSignalOr0({boundary_pressure})
        + 0.12 * slotSignalOr0({risk_pressure})
        + 0.10 * slotSignalOr0({intimacyTension, intimacy_tension, intimacy_pressure})
        + 0.14 * (1 - slotSignalOr0({repair_strength})) + 0.10 * (1 - slotSignalOr0({communication_openness}));
    return raisedBy(clamp01(b), family(blameShiftPressureFamily));
}

double FlowPoint::escalationBlend() const
{
    // A labelled score replaces the blend outright, even when it is the lower of the two.
    if (const std::optional<double> labelled = family(escalationConflictFamily))
        return *labelled;
    // risk_pressure stands in for harm_pressure and is not added to it. With harm_pressure and
    // boundary_pressure both at 0.5 and nothing else, the blend is 0.27 + 0.09 = 0.36.
    const double c = 0.54 * slotSignalOr0({harm_pressure, risk_pressure})
        + 0.28 * slotSignalOr0({intimacyTension, intimacy_tension, intimacy_pressure})
        + 0.18 * slotSignalOr0({boundary_pressure});
    return clamp01(c);
}

double FlowPoint::metric(Measure measure) const
{
    // The base is the first number found under the measure's own keys, or 0. A missing signal and
    // a signal of 0 look the same from here on, so the four measures that test base > 0 turn to
    // their label families in both cases.
    const double base = slotSignal(measureRows()[size_t(measure)].keys).value_or(0);
    switch (measure) {
    case Measure::flirtingIntensity:
        return base > 0 ? base : strongest({intimacyInitiation, positiveBonding, investmentCommitment}).value_or(0);
    case Measure::affectionateMomentum:
        return base > 0
            ? base
            : strongest({positiveBonding, empathyStatementsFamily, repairReconciliation, investmentCommitment})
                  .value_or(0);
    case Measure::hurtPressure:
        return base > 0 ? base
                        : strongest({attachmentRisk, blameShiftPressureFamily, escalationConflictFamily,
                                        intimacyRejectionPressure, verbalAbusePressureFamily})
                              .value_or(0);
    case Measure::conflictPressure:
        return base > 0
            ? base
            : strongest({escalationConflictFamily, escalationStatementsFamily, blameShiftPressureFamily,
                            darvoPressureFamily, withdrawalAvoidance, controlPressureFamily, verbalAbusePressureFamily})
                  .value_or(0);
    case Measure::blameShiftPressure:
        return blameShift();
    case Measure::darvoPressure:
        // Starting from the larger of the two means this measure is not below blameShift(), which
        // has already taken its own family's labels into account.
        return raisedBy(std::max(base, blameShift()), family(darvoPressureFamily));
    case Measure::empathyStatements: {
        // These weights add up to 0.84, so the blend cannot go higher than that; a larger result
        // comes from the measure's own signal or from a label.
        const double e = 0.34 * slotSignalOr0({communication_openness}) + 0.34 * slotSignalOr0({repair_strength})
            + 0.16 * slotSignalOr0({consentRespect, consent_respect});
        return raisedBy(clamp01(std::max(base, e)), family(empathyStatementsFamily));
    }
    case Measure::escalationConflict:
        return escalationBlend();
    case Measure::escalationStatements:
        // As in escalationBlend(), a labelled score is final and may lie below the signals.
        // Without one, the measure's own signal is used unless the conflict blend is higher.
        if (const std::optional<double> labelled = family(escalationStatementsFamily))
            return *labelled;
        return std::max(base, escalationBlend());
    case Measure::deescalationStatements: {
        // The weights add up to 1, with repair_strength counting most. At repair_strength 0.5 and
        // the others missing, the blend is 0.32; the measure's own signal or its family can raise
        // that.
        const double d = 0.64 * slotSignalOr0({repair_strength}) + 0.22 * slotSignalOr0({communication_openness})
            + 0.14 * slotSignalOr0({consentRespect, consent_respect});
        return raisedBy(clamp01(std::max(base, d)), family(deescalationStatementsFamily));
    }
    case Measure::consentRespect: {
        const double c = slotSignalOr0({consentRespect, consent_respect});
        const double o = slotSignalOr0({communication_openness});
        // A missing repair_strength is filled with the openness value, so its weight is not lost:
        // consent 0.5 and openness 0.5 alone still give 0.5.
        const double r = slotSignal({repair_strength}).value_or(o);
        const double held = clamp01(0.64 * c + 0.18 * o + 0.18 * r);
        // The direct signal is a floor, because the blend alone would pull it down when the others
        // are missing: a consent signal of 0.9 by itself blends to 0.576, and 0.9 is returned.
        return raisedBy(std::max(c, held), family(consentRespectFamily));
    }
    case Measure::controlPressure: {
        // A missing signal adds nothing here, the complements included.
        const auto term = [this](double weight, KeySlots keyList, bool complement) {
            // In blameShift() a missing repair_strength counts as 0 and its complement adds the
            // full weight. Here the missing case leaves early, so a point without signals scores 0
            // before labels.
            const std::optional<double> s = slotSignal(keyList);
            if (!s)
                return 0.0;
            return weight * (complement ? 1 - *s : *s);
        };
        // The weights add up to 1.08, so the sum can pass 1 and the clamp below is needed.
        const double p = term(0.28, {boundary_pressure}, false) + term(0.28, {risk_pressure}, false)
            + term(0.18, {intimacyTension, intimacy_tension, intimacy_pressure}, false)
            + term(0.16, {consentRespect, consent_respect}, true) + term(0.10, {communication_openness}, true)
            + term(0.08, {repair_strength}, true);
        return raisedBy(clamp01(p), family(controlPressureFamily));
    }
    case Measure::verbalAbusePressure: {
        const double b
            = slotSignalOr0({escalationStatements, escalation_statements, escalationConflict, escalation_conflict});
        const std::optional<double> h = slotSignal({harm_pressure, risk_pressure});
        // The candidates compete and are not added together. With a base of 0.3, an escalation
        // signal of 0.8 and harm at 0.5, they are 0.3, 0.44 and 0.35, so the value is 0.44. The
        // escalation part reads signals alone; labels enter just through this measure's own family
        // in the last step.
        double value = std::max({base, 0.55 * b, 0.0});
        if (h)
            value = std::max(value, 0.7 * *h);
        return raisedBy(value, family(verbalAbusePressureFamily));
    }
    case Measure::repairReadiness: {
        // Missing inputs are filled from others: warmth and consent fall back on the base, and
        // repair_strength falls back on warmth, so the order of these lines matters.
        const double a
            = slotSignal({affectionateMomentum, affectionate_momentum, communication_openness, connection_need})
                  .value_or(base);
        const double c = slotSignal({consentRespect, consent_respect}).value_or(base);
        const double r = slotSignal({repair_strength}).value_or(a);
        const std::optional<double> t
            = slotSignal({intimacyTension, intimacy_tension, intimacy_pressure, harm_pressure, risk_pressure});
        // The weights add up to 1. A missing tension signal counts as no tension and adds the full
        // 0.14. With a base of 0.5 and nothing else, the sum is 0.14 + 0.14 + 0.15 + 0.14 = 0.57;
        // with no signals at all it is 0.14.
        const double readiness = 0.28 * a + 0.28 * c + 0.30 * r + (t ? 0.14 * (1 - *t) : 0.14);
        // Labels can raise the result above the signals but not pull it below them.
        const double labelled = strongest({repairReconciliation, accountabilityRepair, empathyStatementsFamily,
                                              positiveBonding, consentRespectFamily, investmentCommitment})
                                    .value_or(0);
        return clamp01(std::max(labelled, readiness));
    }
    }
    // The measures listed in measureRows() all return inside the switch; this gives the function a
    // value on the remaining path.
    return base;
}

} // namespace qv
