// The finding sources that read the service's pattern memory and episodes, and the words that name
// loop types and episode signals for people.

#include "core/exhibits/ExhibitReaders.h"
#include "core/exhibits/FindingEngine.h"

#include <cmath>

#include <QRegularExpression>

namespace qv::FindingEngine {

using namespace ExhibitReaders;

namespace {

// The episode signals the outcome source compares, in order.
const QStringList& comparedSignals()
{
    // The order matters: signals whose rates differ equally keep it in the outcome finding,
    // because the sort there is stable. Each key must match the service's spelling exactly, since
    // containsText does no trimming or case folding.
    static const QStringList keys {QStringLiteral("repair_attempt"), QStringLiteral("affection_sync"),
        QStringLiteral("future_planning"), QStringLiteral("deflection"), QStringLiteral("escalation"),
        QStringLiteral("boundary_pressure"), QStringLiteral("silence_reconnect")};
    return keys;
}

// Turns whatever jsNumber cannot read as a finite number into an absent value, so NaN or infinity
// never enters an average or a payload.
std::optional<double> finiteNumber(const std::optional<JSONValue>& value)
{
    const double number = jsNumber(value);
    return std::isfinite(number) ? std::optional(number) : std::nullopt;
}

// Looks only at the length of the list, not at whether its items yield usable text; exemplarRefs
// does that separately and may still return nothing.
bool hasExemplars(const JSONValue& episode)
{
    const auto refs = exact(episode, u"exemplar_refs");
    return refs && refs->isArray() && refs->size() > 0;
}

bool anyHasExemplars(const QList<JSONValue>& episodes)
{
    return std::any_of(episodes.cbegin(), episodes.cend(), hasExemplars);
}

// Exact, case-sensitive search; items that are not strings are passed over. The caller hands in
// arrays only.
bool containsText(const JSONValue& array, const QString& key)
{
    for (qsizetype i = 0; i < array.size(); ++i) {
        const JSONValue item = array.at(i);
        if (item.isString() && item.rawString() == key)
            return true;
    }
    return false;
}

} // namespace

// Keys must be lower case with single underscores, the form describeLoopType brings its input to
// before the lookup. A key written any other way would not be found through it.
const QHash<QString, QString>& loopLabels()
{
    static const QHash<QString, QString> table {
        {QStringLiteral("pursuit_withdraw_loop"), QStringLiteral("Reaching met with distance")},
        {QStringLiteral("boundary_pressure_recurrence"), QStringLiteral("Pressure on a stated limit")},
        {QStringLiteral("recurring_repair_pattern"), QStringLiteral("The same repair attempt")},
        {QStringLiteral("planning_sync_pattern"), QStringLiteral("Planning together")},
        {QStringLiteral("healthy_ritual"), QStringLiteral("A steady shared ritual")},
        {QStringLiteral("affection_reassurance_ritual"), QStringLiteral("Reassurance through affection")},
        {QStringLiteral("silence_reconnect_cycle"), QStringLiteral("Silence, then reconnection")},
        {QStringLiteral("unresolved_conflict_loop"), QStringLiteral("Conflict that never settled")},
        {QStringLiteral("escalation_repeat"), QStringLiteral("Escalation that came back")},
        {QStringLiteral("mixed_uncertain"), QStringLiteral("Mixed / uncertain")},
    };
    return table;
}

const QHash<QString, QString>& episodeSignalLabels()
{
    static const QHash<QString, QString> table {
        {QStringLiteral("repair_attempt"), QStringLiteral("Repair")},
        {QStringLiteral("affection_sync"), QStringLiteral("Affection")},
        {QStringLiteral("future_planning"), QStringLiteral("Future planning")},
        {QStringLiteral("silence_reconnect"), QStringLiteral("Silence, then reconnection")},
        {QStringLiteral("deflection"), QStringLiteral("Deflection")},
        {QStringLiteral("boundary_pressure"), QStringLiteral("Pressure on a limit")},
        {QStringLiteral("escalation"), QStringLiteral("Escalation")},
        {QStringLiteral("mixed_uncertain"), QStringLiteral("Mixed")},
    };
    return table;
}

// Raises only the first letter of each word and leaves the rest as given, so callers lower-case
// first. Doubled underscores become doubled spaces, because empty pieces are kept for the join.
QString titleCased(const QString& text)
{
    QStringList pieces = QString(text).replace(u'_', u' ').split(u' ');
    for (QString& piece : pieces) {
        if (!piece.isEmpty())
            piece = piece.left(1).toUpper() + piece.mid(1);
    }
    return pieces.join(u' ');
}

// Wording for a loop type in any casing or spacing: " Healthy  Ritual" becomes "healthy_ritual"
// and finds its table entry, while an unlisted "slow_fade" falls through to "Slow Fade". An absent
// or blank type gets the generic phrase, so the result is never empty.
QString describeLoopType(const std::optional<QString>& type)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    const QString normalised
        = type.value_or(QString()).trimmed().toLower().split(whitespace, Qt::SkipEmptyParts).join(u'_');
    if (const auto it = loopLabels().constFind(normalised); it != loopLabels().cend())
        return *it;
    const QString titled = titleCased(normalised);
    return titled.isEmpty() ? QStringLiteral("Repeating sequence") : titled;
}

// Unlike describeLoopType, this does not turn inner spaces into underscores, and a blank key gives
// an empty string.
QString describeEpisodeSignal(const QString& key)
{
    const QString normalised = key.trimmed().toLower();
    if (const auto it = episodeSignalLabels().constFind(normalised); it != episodeSignalLabels().cend())
        return *it;
    return titleCased(normalised);
}

// Collects up to `limit` references in episode order, so earlier episodes fill the quota first.
// Duplicates are kept, and a limit of zero or less gives an empty list.
QStringList exemplarRefs(const QList<JSONValue>& episodes, int limit)
{
    QStringList refs;
    for (const JSONValue& episode : episodes) {
        const auto items = exact(episode, u"exemplar_refs");
        if (!items || !items->isArray())
            continue;
        for (qsizetype i = 0; i < items->size(); ++i) {
            if (refs.size() >= limit)
                return refs;
            const JSONValue item = items->at(i);
            const auto id = exact(item, u"id");
            // An item may be an object with an id or the reference itself; a missing or null id
            // falls back to the item's own text.
            const QString text = id && !id->isNull() ? jsString(*id) : jsString(item);
            if (!text.isEmpty())
                refs << text;
        }
    }
    return refs.mid(0, std::max(limit, 0));
}

// Makes one candidate per dominant loop that has a type and a finite count of at least 2, joining
// it to the episodes of the same type for evidence. The loops keep the order of the reply.
Candidates recurrence(const std::optional<JSONValue>& patternMemory, const QList<JSONValue>& episodes)
{
    Candidates result;
    if (!patternMemory)
        return result;
    const std::optional<double> recurrenceRate = finiteNumber(exact(*patternMemory, u"recurrence_rate"));
    const std::optional<double> resolutionRate = finiteNumber(exact(*patternMemory, u"loop_resolution_rate"));
    const auto loops = exact(*patternMemory, u"dominant_loops");
    if (!loops || !loops->isArray())
        return result;

    // The episodes of each recurrence type, gathered in one pass: every loop of a type holds the
    // same list, and what is read from it is read once per type, however many loops name it.
    struct Matched
    {
        QList<JSONValue> episodes;
        // Absent until the first loop of the type has read the evidence, so it also marks whether
        // evidenceRefs is filled.
        std::optional<double> evidenceCoverage;
        QStringList evidenceRefs;
    };
    QHash<QString, Matched> byType;
    // Grouping uses the raw type text, not the normalised form describeLoopType looks up, so a
    // loop and an episode meet only when their types are spelled the same.
    for (const JSONValue& episode : episodes)
        byType[jsString(exact(episode, u"recurrence_type"))].episodes << episode;

    for (qsizetype i = 0; i < loops->size(); ++i) {
        const JSONValue loop = loops->at(i);
        const QString type = jsString(coalesce(loop, {u"loop_type", u"recurrence_type"}));
        const double count = jsNumber(exact(loop, u"count"));
        const double strength = jsNumber(exact(loop, u"avg_strength"));
        const double share = jsNumber(exact(loop, u"share"));
        // The negligible cases go before the lookup below, which would otherwise add an entry for
        // them. One occurrence is not yet a recurrence.
        if (type.isEmpty() || !std::isfinite(count) || count < 2)
            continue;
        // A type no episode carries gets an empty entry here, which leads to a coverage of 0.4 and
        // no references; the candidate is still made. The reference stays valid because nothing
        // else is inserted during this iteration.
        Matched& matched = byType[type];
        if (!matched.evidenceCoverage) {
            matched.evidenceCoverage = anyHasExemplars(matched.episodes) ? 1.0 : 0.4;
            matched.evidenceRefs = exemplarRefs(matched.episodes, 8);
        }
        // A share of 0 is treated like a missing one, so magnitude falls back to the count and
        // relevance to 0.5.
        const bool shareGiven = !std::isnan(share) && share != 0;

        FindingCandidate c;
        c.id = QStringLiteral("recurrence:") + type;
        c.family = FindingFamily::recurrence;
        c.metricKey = QStringLiteral("loop:") + type;
        c.displayLabel = describeLoopType(type);
        c.unit = SignalUnit::count;
        c.scaleId = QStringLiteral("episodes");
        // Without a share, ten occurrences reach full magnitude: a count of 3 gives 0.3, and 10 or
        // more gives 1.
        c.magnitude = shareGiven ? SparseMath::clamp01(share) : SparseMath::clamp01(count / 10);
        c.confidence = std::isfinite(strength) ? SparseMath::clamp01(strength) : 0.5;
        c.evidenceCoverage = *matched.evidenceCoverage;
        c.sampleSize = count;
        // A missing strength counts as 0 here but as a middling 0.5 for confidence: unknown
        // strength must not pass for strong recurrence.
        c.recurrenceStrength = std::isfinite(strength) ? SparseMath::clamp01(strength) : 0;
        c.visualClarity = 0.9;
        c.relevance = shareGiven ? SparseMath::clamp01(share) : 0.5;
        c.evidenceRefs = matched.evidenceRefs;
        c.source = FindingSource::patternMemory;
        c.concepts = {QStringLiteral("recurrence"), type};
        c.payload.loopType = type;
        c.payload.occurrenceCount = count;
        c.payload.recurrenceRate = recurrenceRate;
        c.payload.resolutionRate = resolutionRate;
        c.payload.episodes = matched.episodes;
        result.push_back(std::move(c));
    }
    return result;
}

// Compares how often each signal appears in resolved episodes and in unresolved ones that recur,
// giving at most one candidate. Both groups need two episodes, hence the early exit below four.
Candidates outcome(const QList<JSONValue>& episodes)
{
    if (episodes.size() < 4)
        return {};
    const JSONValue yes = JSONValue::fromBool(true);
    const JSONValue no = JSONValue::fromBool(false);
    QList<JSONValue> settled;
    QList<JSONValue> repeated;
    for (const JSONValue& episode : episodes) {
        const auto flag = exact(episode, u"resolved_flag");
        if (flag && *flag == yes) {
            settled << episode;
        } else if (flag && *flag == no) {
            // An unresolved episode counts as repeated only with a numeric strength above 0;
            // otherwise it joins neither group, as does one without a flag.
            const auto strength = exact(episode, u"recurrence_strength");
            if (strength && strength->isNumber() && strength->rawNumber() > 0)
                repeated << episode;
        }
    }
    if (settled.size() < 2 || repeated.size() < 2)
        return {};

    // Episodes without a signal list drop out here, so they do not count as lacking a signal. With
    // four settled episodes, three of them with lists and two naming the key, the rate is 2/3, not
    // 2/4.
    const auto signalLists = [](const QList<JSONValue>& group) {
        QList<JSONValue> lists;
        for (const JSONValue& episode : group) {
            if (auto list = exact(episode, u"dominant_signals"); list && list->isArray())
                lists << *list;
        }
        return lists;
    };
    const QList<JSONValue> s = signalLists(settled);
    const QList<JSONValue> r = signalLists(repeated);
    std::vector<OutcomeComparison> comparisons;
    // Both groups need at least one list, or the rate would divide by zero. Without them the
    // candidate is still made, with no comparisons and a magnitude of 0.
    if (!s.isEmpty() && !r.isEmpty()) {
        const auto rate = [](const QList<JSONValue>& lists, const QString& key) {
            const auto hits = std::count_if(
                lists.cbegin(), lists.cend(), [&](const JSONValue& list) { return containsText(list, key); });
            return double(hits) / double(lists.size());
        };
        for (const QString& key : comparedSignals())
            comparisons.push_back({key, describeEpisodeSignal(key), rate(s, key), rate(r, key)});
        // Puts the widest gap first, whichever group it favours; the magnitude below is read from
        // the front entry and depends on this order.
        comparisons = stableSorted(std::move(comparisons), [](const OutcomeComparison& a, const OutcomeComparison& b) {
            return std::fabs(a.delta()) > std::fabs(b.delta());
        });
    }

    // Averages over all episodes, including those in neither group, and leaves out those without a
    // finite value: 0.8, missing and 0.6 give 0.7. With no values at all, confidence is 0.5.
    double confidenceSum = 0;
    int confidenceCount = 0;
    for (const JSONValue& episode : episodes) {
        if (const auto value = finiteNumber(exact(episode, u"state_confidence"))) {
            confidenceSum += *value;
            ++confidenceCount;
        }
    }

    FindingCandidate c;
    c.id = QStringLiteral("outcome:resolved_vs_repeated");
    c.family = FindingFamily::outcome;
    c.metricKey = QStringLiteral("episode_outcome");
    c.displayLabel = QStringLiteral("Resolved vs repeated episodes");
    c.unit = SignalUnit::rate;
    c.scaleId = QStringLiteral("episode_rate");
    c.magnitude = comparisons.empty() ? 0 : SparseMath::clamp01(std::fabs(comparisons.front().delta()));
    c.confidence = SparseMath::clamp01(confidenceCount > 0 ? confidenceSum / confidenceCount : 0.5);
    c.evidenceCoverage = anyHasExemplars(episodes) ? 1.0 : 0.4;
    // Only the episodes in the two groups count as the sample, whereas coverage and references
    // draw on the whole list.
    c.sampleSize = double(settled.size() + repeated.size());
    c.visualClarity = 0.9;
    c.relevance = 0.85;
    c.evidenceRefs = exemplarRefs(episodes, 10);
    c.source = FindingSource::patternMemory;
    c.concepts = {QStringLiteral("outcome"), QStringLiteral("episodes")};
    c.payload.resolvedCount = int(settled.size());
    c.payload.repeatedCount = int(repeated.size());
    // Moved only now, after the magnitude has been read from the list.
    c.payload.comparisons = std::move(comparisons);
    return {std::move(c)};
}

} // namespace qv::FindingEngine
