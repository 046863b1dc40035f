// The finding sources that read the counted signals, the behaviour-label series and the changepoints.

#include "core/exhibits/ExhibitConfig.h"
#include "core/exhibits/ExhibitDates.h"
#include "core/exhibits/ExhibitReaders.h"
#include "core/exhibits/FindingEngine.h"

#include <cmath>
#include <limits>

namespace qv::FindingEngine {

using namespace ExhibitReaders;

namespace {

// How unevenly a pair is split, 0 (even) to 1 (all on one side); absent unless both sides are present
// and not both 0.
std::optional<double> split(const ParticipantPair& pair)
{
    if (!pair.you || !pair.partner)
        return std::nullopt;
    // Absolute values keep the sum from cancelling out when the sides have opposite signs.
    const double sum = std::fabs(*pair.you) + std::fabs(*pair.partner);
    if (!(sum > 0))
        return std::nullopt;
    // 30 against 10 gives 20 / 40 = 0.5.
    return SparseMath::clamp01(std::fabs(*pair.you - *pair.partner) / sum);
}

// All or nothing: one reference already counts as full coverage. The callers pass 0.5 for counted
// signals and 0.35 for labels without references.
double coverage(const QStringList& refs, double fallback)
{
    return refs.isEmpty() ? fallback : 1.0;
}

// A dated change from the report, reduced to what the shift source needs: where to split the
// series and which signals to favour.
struct Changepoint
{
    double tsMs = 0;
    double magnitude = 0;
    QStringList drivers;
};

// Returns the changepoints largest first, so the front one is the one shift() uses. Equal
// magnitudes keep the report's order, and entries whose date cannot be parsed are dropped.
std::vector<Changepoint> readChangepoints(const QList<JSONValue>& changepoints)
{
    std::vector<Changepoint> result;
    for (const JSONValue& value : changepoints) {
        const auto time = ExhibitDates::parse(jsString(either(value, {u"periodStart", u"date"})));
        if (!time)
            continue;
        Changepoint point {.tsMs = *time, .magnitude = jsNumber(exact(value, u"magnitude")), .drivers = {}};
        // NaN compares false with everything and would leave the sort below without a valid order.
        if (std::isnan(point.magnitude))
            point.magnitude = 0;
        // The limit counts the texts kept, so empty entries do not use it up.
        if (const auto drivers = exact(value, u"drivers"); drivers && drivers->isArray()) {
            for (qsizetype i = 0;
                 i < drivers->size() && point.drivers.size() < ExhibitConfig::Budget::changepointDrivers; ++i) {
                const JSONValue item = drivers->at(i);
                // A driver may be an object naming a signal or a label, or a bare value that is
                // read as text itself.
                const QString text = jsString(either(item, {u"signal", u"label"}).value_or(item));
                // An empty driver would be contained in every key and name, so driverMatches()
                // would favour all rows.
                if (!text.isEmpty())
                    point.drivers << text;
            }
        }
        result.push_back(std::move(point));
    }
    // Stable, so that ties do not change which changepoint comes first.
    return stableSorted(
        std::move(result), [](const Changepoint& a, const Changepoint& b) { return a.magnitude > b.magnitude; });
}

// The evidence references a family's shift row carries: the first of its labels', in order.
constexpr qsizetype kFamilyRefs = 6;

// One label or family series the shift source measures.
struct ShiftRow
{
    // Prefixed with "taxonomy:" or "family:" and used as the finding's metric key, so a label and
    // a family with the same name stay apart.
    QString key;
    QString display;
    SparseSeries series;
    double confidence = 0;
    QStringList refs;
    QStringList concepts;
    double coverage = 0;
    double sample = 0;
    // Tells shift() whether the key holds a label id after its prefix.
    bool isLabel = false;
};

// Puts labels and families into one shape so that shift() can measure both alike. Labels come
// first, and that order settles ties later on.
std::vector<ShiftRow> shiftRows(const TaxonomyModel& taxonomy)
{
    std::vector<ShiftRow> rows;
    rows.reserve(taxonomy.labels.size() + taxonomy.families.size());
    for (const TaxonomyLabel& label : taxonomy.labels) {
        // The same key that taxonomyAsymmetry() and conflict() build for this label, which lets
        // the engine see their findings as one measurement.
        rows.push_back({.key = QStringLiteral("taxonomy:") + label.id,
            .display = label.displayLabel,
            .series = label.rateSeries,
            .confidence = label.confidence,
            .refs = label.evidenceRefs,
            .concepts = {label.family.rawValue(), label.id},
            .coverage = label.windowCoverage,
            .sample = label.count,
            .isLabel = true});
    }
    for (const TaxonomyFamilyModel& family : taxonomy.families) {
        // A family has no confidence or coverage of its own here, so it borrows the best of its
        // labels. With no labels both stay 0.
        double bestConfidence = 0;
        double bestCoverage = 0;
        QStringList refs;
        for (const TaxonomyLabel& label : family.labels) {
            bestConfidence = std::max(bestConfidence, label.confidence);
            bestCoverage = std::max(bestCoverage, label.windowCoverage);
            // Only the first few references are kept, so no more are gathered.
            if (refs.size() < kFamilyRefs)
                refs << label.evidenceRefs.mid(0, kFamilyRefs - refs.size());
        }
        // The family's confidence is its best label's raised by a tenth and capped: 0.8 becomes
        // 0.88, and 0.95 becomes 1.
        rows.push_back({.key = QStringLiteral("family:") + family.id.rawValue(),
            .display = family.label(),
            .series = family.rateSeries,
            .confidence = bestConfidence > 0 ? SparseMath::clamp01(bestConfidence * 1.1) : 0,
            .refs = refs,
            .concepts = {family.id.rawValue()},
            .coverage = bestCoverage,
            .sample = family.count,
            .isLabel = false});
    }
    return rows;
}

// Picks the first window of the "after" part: the first that starts at or after the top
// changepoint, or the middle one when that gives no usable split.
int splitIndex(const TaxonomyWindows& windows, const std::optional<Changepoint>& top)
{
    // Rounds down: nine windows split at index 4.
    const int half = int(windows.count() / 2);
    if (!top)
        return half;
    for (qsizetype i = 0; i < windows.timestamps.size() && i < windows.count(); ++i) {
        // A window without a timestamp counts as infinitely early, so it cannot be picked as the
        // split.
        const double ts = windows.timestamps[i].value_or(-std::numeric_limits<double>::infinity());
        // Index 0 would leave nothing before the split, so a changepoint at or before the first
        // window falls back to the middle.
        if (ts >= top->tsMs)
            return i == 0 ? half : int(i);
    }
    // The changepoint lies after the start of every dated window.
    return half;
}

// A driver matches when it is part of the row's key, with case respected, or of its display name,
// with case ignored.
bool driverMatches(const std::optional<Changepoint>& top, const ShiftRow& row)
{
    if (!top)
        return false;
    const QString display = row.display.toLower();
    for (const QString& driver : top->drivers) {
        if (row.key.contains(driver) || display.contains(driver.toLower()))
            return true;
    }
    return false;
}

} // namespace

Candidates deterministicAsymmetry(const DeterministicModel& deterministic)
{
    Candidates result;
    for (const DeterministicSignal& signal : deterministic.countedSignals) {
        const auto magnitude = split(signal.values);
        // An even split is no asymmetry, and a pair with a side missing cannot be compared.
        if (!magnitude || !(*magnitude > 0))
            continue;
        FindingCandidate c;
        c.id = QStringLiteral("asymmetry:") + signal.id;
        c.family = FindingFamily::asymmetry;
        c.metricKey = signal.id;
        c.displayLabel = signal.label;
        c.participants = signal.values;
        c.unit = signal.unit;
        c.scaleId = signal.scaleId;
        c.magnitude = *magnitude;
        c.confidence = 0.95;
        c.evidenceCoverage = coverage(signal.evidenceRefs, 0.5);
        // Falls back to the signal's total, then to 0, which leaves the decision to the gate's
        // minimum sample.
        c.sampleSize = signal.sampleSize.value_or(signal.total.value_or(0));
        c.visualClarity = signal.unit == SignalUnit::count ? 1.0 : 0.8;
        // Runs from just above 0.5 to 1: a split of 0.4 gives 0.7.
        c.relevance = SparseMath::clamp01(0.5 * *magnitude + 0.5);
        c.evidenceRefs = signal.evidenceRefs;
        c.source = FindingSource::deterministic;
        // Signals of one dimension share the first tag, so the engine sees them as partly alike. A
        // signal without a dimension stands under its own id.
        c.concepts = {signal.dimension ? signal.dimension->rawValue() : signal.id, signal.metricKey};
        result.push_back(std::move(c));
    }
    return result;
}

// The counterpart of deterministicAsymmetry() for behaviour labels, where confidence comes from
// the label instead of a fixed 0.95.
Candidates taxonomyAsymmetry(const TaxonomyModel& taxonomy)
{
    Candidates result;
    for (const TaxonomyLabel& label : taxonomy.labels) {
        const auto magnitude = split(label.countByParticipant);
        if (!magnitude || !(*magnitude > 0))
            continue;
        FindingCandidate c;
        c.id = QStringLiteral("asymmetry:label:") + label.id;
        c.family = FindingFamily::asymmetry;
        // Shared with the label's shift row. Shifts are assigned first and both families are
        // linked, so a label chosen as a shift is not chosen again as an asymmetry.
        c.metricKey = QStringLiteral("taxonomy:") + label.id;
        c.labelKey = label.id;
        c.displayLabel = label.displayLabel;
        c.participants = label.countByParticipant;
        c.unit = SignalUnit::count;
        c.scaleId = QStringLiteral("messages");
        c.magnitude = *magnitude;
        c.confidence = label.confidence;
        c.evidenceCoverage = coverage(label.evidenceRefs, 0.35);
        c.sampleSize = label.count;
        c.visualClarity = 0.85;
        // Runs from 0.35 for a label with no window coverage to 1 for full coverage.
        c.relevance = SparseMath::clamp01(0.65 * label.windowCoverage + 0.35);
        c.evidenceRefs = label.evidenceRefs;
        c.source = FindingSource::taxonomy;
        c.concepts = {label.family.rawValue(), label.id};
        result.push_back(std::move(c));
    }
    return result;
}

SustainedChange sustainedChange(const SparseSeries& series, int split)
{
    const std::span<const std::optional<double>> all(series.cbegin(), series.cend());
    // A negative split becomes 0 and one past the end becomes the length, so both parts stay
    // within the series.
    const size_t cut = std::min(size_t(std::max(split, 0)), all.size());
    const auto beforePart = all.first(cut);
    const auto afterPart = all.subspan(cut);
    SustainedChange result {
        .strength = 0, .before = SparseMath::mean(beforePart), .after = SparseMath::mean(afterPart)};
    const std::vector<double> values = SparseMath::defined(all);
    // Each side needs two defined values, or a single window could pass for a lasting change. The
    // means are still returned, with strength 0.
    if (!result.before || !result.after || values.size() < 2 || SparseMath::defined(beforePart).size() < 2
        || SparseMath::defined(afterPart).size() < 2)
        return result;
    double m = 0;
    for (const double x : values)
        m += x;
    m /= double(values.size());
    double squares = 0;
    for (const double x : values)
        squares += (x - m) * (x - m);
    // The spread over all defined values, divided by n and not n - 1.
    const double sd = std::sqrt(squares / double(values.size()));
    // Keeps the division below away from zero: an almost flat series is measured against its mean,
    // or against a tiny constant when the mean is almost 0 too.
    const double divisor = sd > 1e-9 ? sd : (std::fabs(m) > 1e-9 ? std::fabs(m) : 1e-9);
    // For 0, 2, 2, 4 split at 2 the means are 1 and 3 and the spread is about 1.41, so the
    // strength is 0.5 * 2 / 1.41, about 0.71. A clean step such as 1, 1, 3, 3 reaches 1.
    result.strength = SparseMath::clamp01(0.5 * std::fabs(*result.after - *result.before) / divisor);
    return result;
}

Candidates shift(const TaxonomyModel& taxonomy, const QList<JSONValue>& changepoints)
{
    Candidates result;
    // With fewer than four windows no split leaves two on each side, so sustainedChange() could
    // only return 0.
    if (!taxonomy.usable || taxonomy.windows.count() < 4)
        return result;
    const std::vector<Changepoint> points = readChangepoints(changepoints);
    const std::optional<Changepoint> top = points.empty() ? std::nullopt : std::optional(points.front());
    // One split serves every row, so all shifts are measured around the same moment.
    const int split = splitIndex(taxonomy.windows, top);

    // A label named many times shares one series and one name: each is measured once.
    SeriesMemo<SustainedChange> changes;
    QHash<QString, bool> driven;
    for (const ShiftRow& row : shiftRows(taxonomy)) {
        const SustainedChange& change
            = changes(row.series, [split](const SparseSeries& series) { return sustainedChange(series, split); });
        // Also drops rows with too few values to measure, such as labels whose series holds only
        // missing slots.
        if (!(change.strength > 0))
            continue;
        // Both parts are needed, since driverMatches() looks at the key and the name. The newline
        // keeps them apart.
        const QString named = row.key + u'\n' + row.display;
        auto matches = driven.constFind(named);
        if (matches == driven.cend())
            matches = driven.insert(named, driverMatches(top, row));
        // Lifts relevance only: with coverage 0.5 it is 0.2 + 0.4 = 0.6 without a matching driver
        // and 0.8 with one.
        const double bonus = *matches ? 0.2 : 0;
        FindingCandidate c;
        c.id = QStringLiteral("shift:") + row.key;
        c.family = FindingFamily::shift;
        c.metricKey = row.key;
        // Family rows leave labelKey absent, which tells the two kinds of shift apart.
        if (row.isLabel)
            c.labelKey = row.key.mid(QStringLiteral("taxonomy:").size());
        c.displayLabel = row.display;
        c.timeline = row.series;
        c.unit = SignalUnit::rate;
        c.scaleId = QStringLiteral("label_rate");
        c.magnitude = change.strength;
        c.confidence = row.confidence;
        c.evidenceCoverage = coverage(row.refs, 0.35);
        c.sampleSize = row.sample;
        c.changeStrength = change.strength;
        c.visualClarity = SparseMath::clamp01(0.5 * row.coverage + 0.5);
        c.relevance = SparseMath::clamp01(0.4 * row.coverage + 0.4 + bonus);
        c.evidenceRefs = row.refs;
        c.source = FindingSource::taxonomy;
        c.concepts = row.concepts;
        c.payload.splitIndex = split;
        c.payload.beforeMean = change.before;
        c.payload.afterMean = change.after;
        if (top)
            c.payload.changepointTsMs = top->tsMs;
        // False whenever a changepoint was read, even if it lay outside the usable windows and
        // splitIndex() fell back to the middle.
        c.payload.changepointDerived = !top;
        // Equal means do not get this far, because their strength is 0.
        if (change.before && change.after)
            c.payload.direction = *change.before > *change.after ? QStringLiteral("fell") : QStringLiteral("rose");
        result.push_back(std::move(c));
    }
    return result;
}

// Makes one finding per dimension, represented by its signal with the largest sample. Signals
// without a dimension take no part.
Candidates reciprocity(const DeterministicModel& deterministic)
{
    // Dimensions in the order they first occur, each with its signals in order.
    std::vector<std::pair<ReciprocityDimension, std::vector<const DeterministicSignal*>>> groups;
    for (const DeterministicSignal& signal : deterministic.countedSignals) {
        if (!signal.dimension)
            continue;
        // A linear search over a vector keeps the dimensions in first-seen order, which a hash
        // would lose.
        auto it
            = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == *signal.dimension; });
        if (it == groups.end())
            groups.push_back({*signal.dimension, {&signal}});
        else
            it->second.push_back(&signal);
    }

    Candidates result;
    for (const auto& [dimension, members] : groups) {
        // The sorted list is a temporary, but its pointers lead into `deterministic`, so the
        // reference stays valid. Equal samples keep the earlier signal.
        const DeterministicSignal& top
            = *stableSorted(members, [](const DeterministicSignal* a, const DeterministicSignal* b) {
                  return a->sampleSize.value_or(0) > b->sampleSize.value_or(0);
              }).front();
        // Unlike in deterministicAsymmetry(), an even or incomplete pair still makes a candidate,
        // with magnitude 0, and the gate decides on it.
        const double magnitude = split(top.values).value_or(0);
        FindingCandidate c;
        c.id = QStringLiteral("reciprocity:") + dimension.rawValue();
        c.family = FindingFamily::reciprocity;
        // The key an asymmetry of this signal would carry, so if that asymmetry leads its family,
        // reciprocity prefers to open with another signal.
        c.metricKey = top.id;
        c.displayLabel = top.label;
        c.participants = top.values;
        c.unit = top.unit;
        c.scaleId = top.scaleId;
        c.magnitude = magnitude;
        c.confidence = 0.95;
        c.evidenceCoverage = coverage(top.evidenceRefs, 0.5);
        c.sampleSize = top.sampleSize.value_or(0);
        c.visualClarity = 0.9;
        c.relevance = 0.7;
        c.evidenceRefs = top.evidenceRefs;
        c.source = FindingSource::deterministic;
        // The common first tag makes findings of two different dimensions overlap by 1 / 2.
        c.concepts = {QStringLiteral("reciprocity"), dimension.rawValue()};
        c.payload.dimension = dimension.rawValue();
        result.push_back(std::move(c));
    }
    return result;
}

// Makes a finding for each label of a conflict family whose rate rises above 0 in at least one
// window. How much the label changed sets its magnitude, not whether it is listed.
Candidates conflict(const TaxonomyModel& taxonomy)
{
    const auto& group = TaxonomyFamily::conflict();
    Candidates result;
    SeriesMemo<bool> risen;
    for (const TaxonomyLabel& label : taxonomy.labels) {
        if (std::find(group.begin(), group.end(), label.family) == group.end())
            continue;
        // An empty or all-missing series gives false, so labels without a rate series are passed
        // over.
        const bool anyAbove = risen(label.rateSeries, [](const SparseSeries& series) {
            const std::vector<double> values = SparseMath::defined(series);
            return !values.empty() && *std::max_element(values.begin(), values.end()) > 0;
        });
        if (!anyAbove)
            continue;
        // Serves as both clarity and relevance, from 0.4 to 1: coverage 0.5 gives 0.7.
        const double clarity = SparseMath::clamp01(0.6 * label.windowCoverage + 0.4);
        FindingCandidate c;
        c.id = QStringLiteral("conflict:") + label.id;
        c.family = FindingFamily::conflict;
        c.metricKey = QStringLiteral("taxonomy:") + label.id;
        c.labelKey = label.id;
        c.displayLabel = label.displayLabel;
        c.participants = label.countByParticipant;
        c.timeline = label.rateSeries;
        c.unit = SignalUnit::rate;
        c.scaleId = QStringLiteral("label_rate");
        // Size without direction: a fall of 0.4 weighs as much as a rise of 0.4, and 1.5 is capped
        // at 1. A label with no relative change gets 0.
        c.magnitude
            = label.trajectory.relativeDelta ? SparseMath::clamp01(std::fabs(*label.trajectory.relativeDelta)) : 0;
        c.confidence = label.confidence;
        c.evidenceCoverage = coverage(label.evidenceRefs, 0.35);
        c.sampleSize = label.count;
        c.visualClarity = clarity;
        c.relevance = clarity;
        c.evidenceRefs = label.evidenceRefs;
        c.source = FindingSource::taxonomy;
        c.concepts = {label.family.rawValue(), label.id};
        c.payload.family = label.family;
        result.push_back(std::move(c));
    }
    return result;
}

} // namespace qv::FindingEngine
