/*
 * Turns a job's results into a list of counted signals, plus message count, time span and names.
 * The build method walks the static catalogue: for each row, metricEntry finds the metric's
 * object, readPair takes one number per person from it, and evidenceRefs gathers the message
 * references, cached per metric. The catalogue thus decides both what is looked for and the order
 * of the output. Dates, count and names are read afterwards, each from a list of places tried in
 * order, and a failed lookup leaves its field absent or at its default.
 */
#include "core/exhibits/DeterministicModel.h"

#include "core/exhibits/ExhibitDates.h"
#include "core/exhibits/ExhibitReaders.h"
#include "core/stage/StageText.h"

#include <initializer_list>

#include <QHash>
#include <QSet>

namespace qv {

using namespace ExhibitReaders;

namespace {

using Dim = ReciprocityDimension;
using Unit = SignalUnit;
using Fields = std::initializer_list<const char16_t*>;

// One catalogue row: where a signal lives and how it is presented.
struct Spec
{
    QString id;
    // Key for both metricEntry and evidenceRefs; several rows may name the same metric and differ
    // in their fields.
    QString metric;
    QString label;
    QString question;
    SignalUnit unit;
    // Alternative names of one figure, tried in order within a person's object. The first that
    // reads as a finite number wins; the names are not added together.
    QStringList fields;
    // Absent for rows tied to no reciprocity dimension, such as messages_sent.
    std::optional<ReciprocityDimension> dimension;
    // The field names of the sample size, when it is not the values themselves.
    QStringList sample;

    // Any unit other than minutes and score falls through to messages, so a new unit needs a look
    // both here and at the additive test in build.
    QString scale() const
    {
        if (unit == SignalUnit::minutes)
            return QStringLiteral("minutes");
        if (unit == SignalUnit::score)
            return QStringLiteral("score_0_100");
        return QStringLiteral("messages");
    }
};

// Copies the names into owned strings. An initializer_list only refers to a temporary array, which
// is gone once the full expression ends, so a Spec could not keep the list itself.
QStringList list(Fields fields)
{
    QStringList result;
    for (const char16_t* field : fields)
        result << QString::fromUtf16(field);
    return result;
}

Spec row(const char16_t* id, const char16_t* metric, const char16_t* label, const char16_t* question, Unit unit,
    Fields fields, std::optional<Dim> dimension = std::nullopt, Fields sample = {})
{
    return { QString::fromUtf16(id), QString::fromUtf16(metric), QString::fromUtf16(label),
        QString::fromUtf16(question), unit, list(fields), dimension, list(sample) };
}

// Built once, on the first call, and shared from then on, so the reference stays valid. Moving a
// row moves its signal in countedSignals.
const std::vector<Spec>& specs()
{
    static const std::vector<Spec> table {
        row(u"messages_sent", u"turn_taking", u"Messages sent", u"Who carried the volume?", Unit::count,
            { u"total_messages", u"totalMessages" }),
        row(u"conversation_starts", u"turn_taking", u"Conversation restarts",
            u"Who restarted the conversation after it went quiet?", Unit::count, { u"turns_taken", u"turnsTaken" },
            Dim::initiation),
        row(u"one_sided_runs", u"turn_taking", u"Unanswered message runs", u"Who kept messaging without a reply?",
            Unit::count, { u"double_texts", u"doubleTexts" }, Dim::initiation),
        row(u"questions_asked", u"question_ratio", u"Questions asked", u"Who stayed curious about the other?",
            Unit::count, { u"total_questions", u"totalQuestions" }, Dim::curiosity,
            { u"total_messages", u"totalMessages" }),
        row(u"caring_questions", u"question_ratio", u"Questions about the other person",
            u"Who asked how the other was doing?", Unit::count, { u"caring_questions", u"caringQuestions" },
            Dim::curiosity),
        row(u"repair_attempts", u"repair_attempts", u"Repair attempts", u"Who tried to fix it after a rupture?",
            Unit::count, { u"total" }, Dim::repair),
        row(u"apologies", u"repair_attempts", u"Apologies", u"Who said sorry?", Unit::count, { u"apologies" },
            Dim::repair),
        row(u"accountability", u"repair_attempts", u"Owning impact", u"Who took responsibility?", Unit::count,
            { u"accountability" }, Dim::repair),
        row(u"future_references", u"future_planning", u"Future-planning language", u"Who talked about what came next?",
            Unit::count, { u"total_future_refs", u"totalFutureRefs" }, Dim::future),
        row(u"commitment_language", u"future_planning", u"Commitment language",
            u"Who named the relationship as ongoing?", Unit::count, { u"commitment_language", u"commitmentLanguage" },
            Dim::future),
        row(u"affection_expressions", u"love_you_tracker", u"Affection said out loud",
            u"Who said it first and more often?", Unit::count, { u"love_count", u"loveCount", u"count", u"total" },
            Dim::warmth),
        row(u"unanswered_affection", u"love_you_tracker", u"Unanswered affection", u"Whose affection went unreturned?",
            Unit::count, { u"unanswered" }, Dim::warmth),
        row(u"vulnerability_shares", u"vulnerability", u"Vulnerable disclosures",
            u"Who let the other see what they felt?", Unit::count, { u"total" }, Dim::vulnerability),
        row(u"response_minutes", u"response_time", u"Average reply time", u"Who kept the thread moving?", Unit::minutes,
            { u"avg_minutes", u"avgMinutes" }, Dim::responsiveness, { u"response_count", u"responseCount" }),
        row(u"left_on_read", u"response_time", u"Left on read", u"Whose messages went unanswered longest?", Unit::count,
            { u"left_on_read_count", u"leftOnReadCount" }, Dim::responsiveness),
        row(u"escalations", u"emotional_momentum", u"Escalations", u"Who turned the heat up?", Unit::count,
            { u"escalations" }),
        row(u"deescalations", u"emotional_momentum", u"De-escalations", u"Who brought the temperature down?",
            Unit::count, { u"deescalations", u"de_escalations" }, Dim::repair),
        row(u"positivity_reciprocity", u"positivity_reciprocity", u"Warmth met with warmth",
            u"When one reached out warmly, did the other meet them?", Unit::score,
            { u"score", u"reciprocity_score", u"reciprocityScore", u"value" }, Dim::warmth),
        row(u"pet_names", u"pet_names", u"Pet names used", u"Who used the names only they used?", Unit::count,
            { u"total", u"count" }, Dim::warmth),
        row(u"validation_given", u"gottman_ratio", u"Made the other feel heard", u"Who made the other feel understood?",
            Unit::count, { u"validation" }, Dim::warmth),
        row(u"appreciation_given", u"gottman_ratio", u"Appreciation and praise", u"Who said the good things out loud?",
            Unit::count, { u"compliments" }, Dim::warmth),
        row(u"support_offered", u"gottman_ratio", u"Support offered", u"Who showed up when it was hard?", Unit::count,
            { u"support" }, Dim::warmth),
        row(u"humour_shared", u"gottman_ratio", u"Humour", u"Who kept it light?", Unit::count, { u"humor" },
            Dim::warmth),
        row(u"negative_remarks", u"gottman_ratio", u"Negative remarks", u"Who put more sharpness into the thread?",
            Unit::count, { u"negative" }),
        row(u"accountability_taken", u"responsibility_avoidance", u"Took responsibility",
            u"Who owned their part of it?", Unit::count, { u"accountability" }, Dim::repair),
        row(u"blame_shifted", u"responsibility_avoidance", u"Blame moved to the other",
            u"Who turned a problem into the other person?", Unit::count, { u"blame_shifting" }),
        row(u"concern_minimised", u"responsibility_avoidance", u"Minimised the other's concern",
            u"Whose worries got made smaller?", Unit::count, { u"minimizing" }),
        row(u"support_bids_made", u"emotional_deflection", u"Asked for emotional support",
            u"Who reached out when they needed something?", Unit::count, { u"emotional_requests_made" },
            Dim::vulnerability),
        row(u"bids_deflected", u"emotional_deflection", u"Turned away from the feeling",
            u"Who moved away when the other got emotional?", Unit::count, { u"total_deflections" }),
        row(u"subject_changed", u"emotional_deflection", u"Changed the subject",
            u"Who steered away from what was raised?", Unit::count, { u"topic_deflections" }),
        row(u"topics_introduced", u"power_dynamics", u"Topics introduced",
            u"Who decided what the conversation was about?", Unit::count, { u"topic_initiations" }, Dim::initiation),
        row(u"boundaries_stated", u"power_dynamics", u"Boundaries stated", u"Who said where their limit was?",
            Unit::count, { u"boundary_statements" }),
        row(u"directives_given", u"power_dynamics", u"Told the other what to do", u"Who gave the instructions?",
            Unit::count, { u"directive_statements" }),
        row(u"dismissals_made", u"power_dynamics", u"Dismissals", u"Who waved the other off?", Unit::count,
            { u"dismissive_statements" }),
        row(u"defensive_responses", u"conversation_spiral", u"Defensiveness", u"Who defended instead of answering?",
            Unit::count, { u"defensive_responses" }),
        row(u"blame_patterns", u"conversation_spiral", u"Blame during conflict",
            u"Who reached for blame once it got hard?", Unit::count, { u"blame_patterns" }),
        row(u"conflict_withdrawal", u"conversation_spiral", u"Withdrew from conflict",
            u"Who went quiet when it got hard?", Unit::count, { u"withdrawal" }, Dim::responsiveness),
        row(u"extreme_statements", u"conversation_spiral", u"Always and never", u"Who spoke in absolutes when upset?",
            Unit::count, { u"extreme_statements" }),
        row(u"support_sought", u"stress_adaptation", u"Reached out under stress",
            u"Who asked for help when things got heavy?", Unit::count, { u"support_sought" }, Dim::vulnerability),
        row(u"support_given_under_stress", u"stress_adaptation", u"Steadied the other under stress",
            u"Who held steady when the other was struggling?", Unit::count, { u"support_offered" }, Dim::warmth),
        row(u"adaptive_responses", u"stress_adaptation", u"Coped well under pressure",
            u"Who handled pressure without making it worse?", Unit::count, { u"adaptive_responses" }),
        row(u"interruptions", u"conversation_dynamics", u"Cut the other off", u"Who talked over the other?",
            Unit::count, { u"interruptions" }),
        row(u"long_messages", u"conversation_dynamics", u"Long messages", u"Who wrote at length?", Unit::count,
            { u"long_messages" }),
        row(u"hearts_sent", u"emoji", u"Hearts sent", u"Who sent the hearts?", Unit::count, { u"heart_count" },
            Dim::warmth),
    };
    return table;
}

// Lets later lookups run on an absent member without a separate check: they simply find nothing.
JSONValue emptyObject()
{
    return JSONValue::fromObject({});
}

// Searches container by container, then side by side, then field by field. A person object lacking
// every field does not end the search: with an empty user and a you holding total 4 in one
// container, the result is 4. A match in an earlier container beats any in a later one.
std::optional<double> sideValue(const std::vector<JSONValue>& containers, Fields sides, const QStringList& fields)
{
    for (const JSONValue& container : containers) {
        for (const char16_t* side : sides) {
            const auto person = exact(container, QStringView(side));
            if (!person || !person->isObject())
                continue;
            for (const QString& field : fields) {
                if (const auto value = finite(exact(*person, field)))
                    return value;
            }
        }
    }
    return std::nullopt;
}

// Resolves the two people independently, so one may be read from the entry itself and the other
// from its counts object. Either side can stay absent.
ParticipantPair readPair(const JSONValue& entry, const QStringList& fields)
{
    // The entry goes first, so figures placed directly in it win over nested ones. For entries
    // from metricEntry, which has already stepped into one data object, a data member found here
    // lies a level deeper.
    std::vector<JSONValue> containers { entry };
    for (const QStringView key : { u"data", u"counts", u"overall" }) {
        if (auto member = exact(entry, key); member && member->isObject())
            containers.push_back(*member);
    }
    return { sideValue(containers, { u"user", u"you", u"sent", u"YOU" }, fields),
        sideValue(containers, { u"contact", u"partner", u"them", u"received", u"THEM", u"CONTACT" }, fields) };
}

// Keeps unknown apart from zero: 3 and absent give 3, 0 and absent give 0, but two absent sides
// give absent.
std::optional<double> presentSum(const ParticipantPair& pair)
{
    if (!pair.you && !pair.partner)
        return std::nullopt;
    return pair.you.value_or(0) + pair.partner.value_or(0);
}

// Collects the metric's message references from the first container in results with a truthy
// entry. This list of places is separate from metricEntry's, so a container name added to one is
// not searched by the other.
QStringList evidenceRefs(const JSONValue& results, const QString& metric)
{
    std::optional<JSONValue> place;
    for (const QStringView container : { u"metrics", u"fullMetrics", u"analyzerMetrics" }) {
        if (auto found = exact(exact(results, container), metric); found && isTruthy(*found)) {
            place = found;
            break;
        }
    }
    if (!place)
        return {};
    // Once data is an object, only an evidence list inside it is read, not one beside it.
    if (auto data = exact(*place, u"data"); data && data->isObject())
        place = data;
    const auto evidence = exact(*place, u"evidence");
    QStringList refs;
    if (!evidence || !evidence->isArray())
        return refs;
    // The set answers whether a reference was seen, the list keeps the order: a, b, a gives a, b.
    QSet<QString> seen;
    for (qsizetype i = 0; i < evidence->size(); ++i) {
        const QString ref = jsString(coalesce(evidence->at(i), { u"id", u"evidence_id", u"ref", u"message_id" }));
        if (!ref.isEmpty() && !seen.contains(ref)) {
            seen.insert(ref);
            refs << ref;
        }
    }
    return refs;
}

// Epoch milliseconds taken as they are, anything else (seconds, a date text) through the day and
// date-time reader.
std::optional<double> timestamp(const std::optional<JSONValue>& value)
{
    if (!value)
        return std::nullopt;
    // 1e10 milliseconds lies in April 1970, so a present-day value such as 1700000000000 passes.
    // The same moment in seconds, 1700000000, does not; it goes on as text, and parse, which wants
    // a dashed date, gives absent.
    if (const auto number = finite(*value); number && *number > 1e10)
        return number;
    return ExhibitDates::parse(jsString(*value));
}

// Picks by presence, not by readability: the range's keys come first, then stats, then results,
// and the first non-null value is final. If dateRange holds a start that timestamp cannot parse,
// firstMessageAt is not tried and the time stays absent.
std::optional<JSONValue> firstTimestamp(
    const JSONValue& results, const JSONValue& stats, const JSONValue& dateRange, Fields rangeKeys, QStringView key)
{
    for (const char16_t* rangeKey : rangeKeys) {
        if (auto value = exact(dateRange, QStringView(rangeKey)); value && !value->isNull())
            return value;
    }
    if (auto value = exact(stats, key); value && !value->isNull())
        return value;
    return exact(results, key);
}

} // namespace

// Looks for the key in the named groups of results, then in the same groups under resultData, and
// last directly on results. Callers get an object or nothing, so they can read members without
// checking the type.
std::optional<JSONValue> DeterministicModel::metricEntry(const JSONValue& results, QStringView key)
{
    const JSONValue container = either(results, { u"resultData", u"result_data" }).value_or(emptyObject());
    // The first meaningful place decides, even when it holds something other than an object.
    std::optional<JSONValue> decided;
    // All groups of results come before those of container. The loops run to the end, but the test
    // of decided keeps the first truthy find.
    for (const JSONValue* holder : { &results, &container }) {
        for (const QStringView group : { u"metrics", u"analyzerMetrics", u"analyzer_metrics", u"fullMetrics" }) {
            if (auto found = exact(exact(*holder, group), key); !decided && found && isTruthy(*found))
                decided = found;
        }
    }
    // A bare key on results counts only when no group had a truthy value, so grouped metrics win
    // over top-level members of the same name.
    if (auto found = exact(results, key); !decided && found && isTruthy(*found))
        decided = found;
    // A truthy text under metrics therefore hides a proper object under fullMetrics, and the
    // metric counts as missing.
    if (!decided || !decided->isObject())
        return std::nullopt;
    if (auto data = exact(*decided, u"data"); data && data->isObject())
        return data;
    return decided;
}

// Fills a fresh model and keeps nothing between calls except the catalogue. Results that are not
// an object give the same model as empty().
DeterministicModel DeterministicModel::build(const JSONValue& results)
{
    DeterministicModel model;
    if (!results.isObject())
        return model;

    // Several catalogue rows read one metric; its evidence is read once and shared by them.
    QHash<QString, QStringList> evidenceByMetric;
    // Returns a copy of the list, because a reference into the hash could dangle once a later
    // insert makes it grow. An empty list is cached too, so a metric without evidence is searched
    // once.
    const auto evidenceOf = [&](const QString& metric) {
        auto found = evidenceByMetric.constFind(metric);
        if (found == evidenceByMetric.cend())
            found = evidenceByMetric.insert(metric, evidenceRefs(results, metric));
        return *found;
    };
    for (const Spec& spec : specs()) {
        const auto entry = metricEntry(results, spec.metric);
        if (!entry)
            continue;
        const ParticipantPair values = readPair(*entry, spec.fields);
        // One readable side is enough. A metric that is present but lacks this row's fields adds
        // no signal, which keeps the rule that a signal has at least one value.
        if (!values.you && !values.partner)
            continue;
        // Average reply times of 4 and 9 minutes do not make 13, so such units get no total.
        const bool additive = spec.unit != SignalUnit::minutes && spec.unit != SignalUnit::score;
        // For questions_asked with 12 and 8 questions over 200 and 180 messages, total is 20 and
        // sampleSize 380. If a row names sample fields and neither side has them, sampleSize is
        // absent; it does not fall back to the values.
        model.countedSignals.push_back({ .id = spec.id,
            .label = spec.label,
            .question = spec.question,
            .unit = spec.unit,
            .scaleId = spec.scale(),
            .values = values,
            .total = additive ? presentSum(values) : std::nullopt,
            .metricKey = spec.metric,
            .sampleSize = spec.sample.isEmpty() ? presentSum(values) : presentSum(readPair(*entry, spec.sample)),
            .evidenceRefs = evidenceOf(spec.metric),
            .dimension = spec.dimension });
    }

    const JSONValue stats = firstObjectOf(results, { u"stats" }).value_or(emptyObject());
    std::optional<JSONValue> dateRange = firstObjectOf(stats, { u"dateRange" });
    // The range inside stats wins; the one on results is read only when stats has none.
    if (!dateRange)
        dateRange = firstObjectOf(results, { u"dateRange" });
    const JSONValue range = dateRange.value_or(emptyObject());
    model.firstTsMs = timestamp(firstTimestamp(results, stats, range, { u"start", u"first" }, u"firstMessageAt"));
    model.lastTsMs = timestamp(firstTimestamp(results, stats, range, { u"end", u"last" }, u"lastMessageAt"));

    // Unlike with the dates, an unreadable candidate does not end the search: when finite refuses
    // messageCount, totalMessages is tried next. The count is not derived from the signals, so it
    // can differ from the messages_sent total.
    for (const auto& candidate : { exact(results, u"messageCount"), exact(results, u"totalMessages"),
             exact(stats, u"totalMessages"), exact(exact(results, u"metrics"), u"message_count") }) {
        if (const auto count = finite(candidate)) {
            model.messageCount = count;
            break;
        }
    }

    const JSONValue personalization = exact(results, u"personalization").value_or(emptyObject());
    // A name shows in the exhibits' legends, labels and sentences: one past a name's length is elided.
    const QString you = StageText::shown(jsString(either(personalization, { u"userName", u"user_name" })),
        StageText::nameLength);
    const QString partner = StageText::shown(jsString(either(personalization, { u"contactName", u"contact_name" })),
        StageText::nameLength);
    // An empty name leaves the default from ParticipantNames in place instead of blanking it.
    if (!you.isEmpty())
        model.names.you = you;
    if (!partner.isEmpty())
        model.names.partner = partner;
    return model;
}

} // namespace qv
