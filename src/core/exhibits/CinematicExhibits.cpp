/*
 * Turns the raw results of a report into the full set of exhibit scenes with their provenance, and
 * finds a scene again by story id or position. The build runs in stages: the taxonomy and
 * deterministic models are read first, the phases and the selected findings are derived from them,
 * and each scene then draws its visual, confidence, claim and comparisons from that shared
 * builder. Gaps in the report travel as absent values or empty lists, and a scene without a visual
 * carries a sentence saying why. The helpers at the top are pure functions with no state of their
 * own.
 */
#include "core/exhibits/CinematicExhibits.h"

#include "core/exhibits/Builder.h"
#include "core/exhibits/ExhibitConfig.h"
#include "core/exhibits/ExhibitReaders.h"
#include "core/exhibits/FindingEngine.h"

#include <cmath>

namespace qv {

using namespace ExhibitReaders;

namespace {

// Gives the same empty list for a missing value and for one that is not an array, and skips
// elements that are not objects, so the finding engine receives objects only.
QList<JSONValue> objectsOf(const std::optional<JSONValue>& value)
{
    QList<JSONValue> objects;
    if (!value || !value->isArray())
        return objects;
    for (qsizetype i = 0; i < value->size(); ++i) {
        if (JSONValue element = value->at(i); element.isObject())
            objects << element;
    }
    return objects;
}

// Copies up to n leading findings; a shorter list is returned whole.
std::vector<FindingCandidate> firstOf(const std::vector<FindingCandidate>& list, size_t n)
{
    return {list.begin(), list.begin() + std::min(n, list.size())};
}

// The findings a scene's confidence and claim rest on.
std::vector<FindingCandidate> sceneCandidates(ExhibitSceneID scene, const SceneSelection& selection)
{
    using namespace ExhibitConfig::Budget;
    switch (scene) {
    case ExhibitSceneID::signalFingerprint:
        return firstOf(selection[FindingFamily::shift], fingerprintSignals);
    case ExhibitSceneID::theTurn:
        return firstOf(selection[FindingFamily::shift], timelineSignals);
    case ExhibitSceneID::theAsymmetry:
        return firstOf(selection[FindingFamily::asymmetry], 3);
    case ExhibitSceneID::theLoop:
        return firstOf(selection[FindingFamily::recurrence], 2);
    case ExhibitSceneID::reciprocity:
        return selection[FindingFamily::reciprocity];
    case ExhibitSceneID::conflictEngine:
        return selection[FindingFamily::conflict];
    case ExhibitSceneID::whatWorked:
        return selection[FindingFamily::outcome];
    // These scenes rest on no single finding, so they get an empty list and therefore neither a
    // confidence nor a claim.
    case ExhibitSceneID::relationshipPhases:
    case ExhibitSceneID::conversationGenome:
    case ExhibitSceneID::theVitrel:
        break;
    }
    return {};
}

// The sentence shown in place of a scene's visual. Only the phases scene can give a more specific
// cause, taken from the phase model when it recorded one.
QString reason(ExhibitSceneID scene, const PhaseModel& phases)
{
    switch (scene) {
    case ExhibitSceneID::signalFingerprint:
        return QStringLiteral("This report does not carry the per-signal history the fingerprint is drawn from.");
    case ExhibitSceneID::theTurn:
        return QStringLiteral("No signal in this history showed a sustained shift large enough to mark a turn.");
    case ExhibitSceneID::theAsymmetry:
        return QStringLiteral(
            "No measured behaviour was unevenly split enough between the two of you to lead a scene.");
    case ExhibitSceneID::theLoop:
        return QStringLiteral("Pattern memory did not find a sequence that repeated often enough to call it a loop.");
    case ExhibitSceneID::relationshipPhases:
        return phases.unavailableReason.value_or(
            QStringLiteral("This history could not be split into distinct phases."));
    case ExhibitSceneID::conversationGenome:
        return QStringLiteral("This report does not carry per-label taxonomy counts.");
    case ExhibitSceneID::reciprocity:
        return QStringLiteral("The reciprocity analyzers did not run on this report.");
    case ExhibitSceneID::conflictEngine:
        return QStringLiteral("No conflict-relevant signals were measured across this history.");
    case ExhibitSceneID::whatWorked:
        return QStringLiteral("This report does not carry enough compared episodes to separate settled from repeated.");
    case ExhibitSceneID::theVitrel:
        return QStringLiteral("This report does not carry the lifetime signal history this synthesis is drawn from.");
    }
    return QString();
}

std::optional<double> meanConfidence(const std::vector<FindingCandidate>& candidates)
{
    double sum = 0;
    int seen = 0;
    for (const FindingCandidate& candidate : candidates) {
        // One NaN would turn the whole sum into NaN, so such values are left out of both sum and
        // count: 0.8, NaN and 0.6 average to 0.7. With nothing finite the result is none, which
        // stays distinct from a confidence of zero.
        if (std::isfinite(candidate.confidence)) {
            sum += candidate.confidence;
            ++seen;
        }
    }
    return seen > 0 ? std::optional(sum / seen) : std::nullopt;
}

// Maps two spellings of each direction to one word. An unknown direction gives none, and
// measuredClaim() then names the signal without saying how it moved.
std::optional<QString> directionWord(const std::optional<QString>& direction)
{
    if (!direction)
        return std::nullopt;
    if (*direction == u"rose" || *direction == u"up")
        return QStringLiteral("rose");
    if (*direction == u"fell" || *direction == u"down")
        return QStringLiteral("fell");
    if (*direction == u"flat")
        return QStringLiteral("held steady");
    return std::nullopt;
}

std::optional<double> firstDefined(const SparseSeries& series)
{
    for (const auto& value : series) {
        if (value)
            return value;
    }
    return std::nullopt;
}

std::optional<double> lastDefined(const SparseSeries& series)
{
    for (auto it = series.crbegin(); it != series.crend(); ++it) {
        if (*it)
            return *it;
    }
    return std::nullopt;
}

// Nearest whole number, halves away from zero; none when it does not fit a 64-bit integer.
std::optional<long long> rounded(double x)
{
    const double r = std::round(x);
    // Converting a double outside the integer's range is undefined behaviour, so the test comes
    // before the cast. The bounds sit just inside the 64-bit limits of about 9.22e18.
    if (!std::isfinite(r) || r < -9.2e18 || r > 9.2e18)
        return std::nullopt;
    return static_cast<long long>(r);
}

} // namespace

const CinematicExhibits& CinematicExhibits::empty()
{
    // Built once on first use and shared, so the returned reference stays valid while the program
    // runs. build() returns a copy of it.
    static const CinematicExhibits set;
    return set;
}

std::optional<QString> CinematicExhibits::timespanLabel(std::optional<double> startMs, std::optional<double> endMs)
{
    // Written as a negated comparison so that NaN is rejected too: every comparison with NaN is
    // false. Equal ends pass and read as "under a day".
    if (!startMs || !endMs || !(*startMs <= *endMs))
        return std::nullopt;
    // Milliseconds to whole days, rounded to the nearest: 36 hours are 1.5 days and become 2,
    // while 11 hours become 0.
    const auto days = rounded((*endMs - *startMs) / 86'400'000.0);
    if (!days)
        return std::nullopt;
    if (*days < 1)
        return QStringLiteral("under a day");
    if (*days <= 59)
        return QString::number(*days) + QStringLiteral(" days");
    // Uses the average month length. The smallest input here is 60 days, about 1.97 months, which
    // rounds to 2, so the plural is right for every value.
    const auto months = rounded(double(*days) / 30.44);
    if (!months)
        return std::nullopt;
    if (*months <= 23)
        return QString::number(*months) + QStringLiteral(" months");
    // Starts at 24 months, so there are always at least two years. For example, 800 days give 26
    // months and read "2 yr 2 mo", while 24 months read "2 years".
    const long long years = *months / 12;
    const long long rest = *months % 12;
    if (rest != 0)
        return QString::number(years) + QStringLiteral(" yr ") + QString::number(rest) + QStringLiteral(" mo");
    return QString::number(years) + QStringLiteral(" years");
}

// Words the claim by how firm the finding is. A finding without a label gives no claim, because
// there would be nothing to name.
std::optional<QString> CinematicExhibits::measuredClaim(const FindingCandidate& lead)
{
    if (lead.displayLabel.isEmpty())
        return std::nullopt;
    const std::optional<QString> word = directionWord(lead.payload.direction);
    const QString subject = word ? lead.displayLabel + u' ' + *word : lead.displayLabel;
    // Both conditions must hold: a deterministic finding at 0.59 gets the cautious sentence, and
    // so does any other source at 0.9.
    if (lead.source == FindingSource::deterministic && lead.confidence >= 0.6)
        return QStringLiteral("Measured across the full history: ") + subject + u'.';
    return QStringLiteral("Signal read: ") + subject
        + (word ? QStringLiteral(" across this history. Lower confidence than a counted measure.")
                : QStringLiteral(". Lower confidence than a counted measure."));
}

CinematicExhibits CinematicExhibits::build(const JSONValue& results)
{
    if (!results.isObject())
        return empty();

    // The order matters: phases need the taxonomy, the selection needs both models, and the
    // visuals read all of them from the builder. A scene drawn before these fields are filled
    // would see an empty report.
    Builder builder;
    builder.taxonomy = TaxonomyModel::build(results);
    builder.deterministic = DeterministicModel::build(results);
    std::optional<JSONValue> patternMemory = exact(results, u"patternMemory");
    // A value of the wrong type is treated like an absent one, so the engine sees either an object
    // or none.
    if (patternMemory && !patternMemory->isObject())
        patternMemory.reset();
    const QList<JSONValue> episodes = objectsOf(either(results, {u"episodePatterns", u"episode_patterns"}));
    QList<JSONValue> changepoints;
    // Without the metric entry the list stays empty, and the selection runs without changepoints.
    if (const auto entry = DeterministicModel::metricEntry(results, u"relationship_changepoint"))
        changepoints = objectsOf(exact(*entry, u"changepoints"));
    builder.phases = PhaseModel::build(builder.taxonomy);
    builder.selection
        = FindingEngine::select(builder.taxonomy, builder.deterministic, patternMemory, episodes, changepoints);

    CinematicExhibits set;
    set.scenes.reserve(ExhibitSceneID::allCases().size());
    // One scene is added per id, whether or not it could be drawn, so a position in the set always
    // matches the order of the ids.
    for (const ExhibitSceneID id : ExhibitSceneID::allCases()) {
        ExhibitScene scene;
        scene.id = id;
        scene.visual = builder.visual(id);
        const std::vector<FindingCandidate> candidates = sceneCandidates(id, builder.selection);
        scene.confidence = meanConfidence(candidates);
        // The reason is set only when there is no visual, so a scene has one or the other.
        if (!scene.visual)
            scene.unavailableReason = reason(id, builder.phases);
        // The claim comes from the first candidate and does not depend on the visual; a scene
        // without a drawing can still state one.
        if (!candidates.empty())
            scene.measuredClaim = measuredClaim(candidates.front());
        scene.comparisons = builder.comparisons(id, scene.visual);
        set.scenes.push_back(std::move(scene));
    }

    const TaxonomyModel& taxonomy = builder.taxonomy;
    set.names = builder.deterministic.names;
    set.provenance.messageCount = builder.deterministic.messageCount;
    // Each end falls back on its own: a report with a first timestamp but no last one combines
    // that start with the last dated taxonomy window.
    set.provenance.timespanLabel = timespanLabel(
        builder.deterministic.firstTsMs ? builder.deterministic.firstTsMs : firstDefined(taxonomy.windows.timestamps),
        builder.deterministic.lastTsMs ? builder.deterministic.lastTsMs : lastDefined(taxonomy.windows.timestamps));
    set.provenance.trackedSignalCount = int(taxonomy.labels.size());
    set.provenance.vocabularySize = taxonomy.provenance.vocabularySize;
    set.provenance.samplingNote = taxonomy.provenance.samplingNote;
    set.taxonomySource = taxonomy.provenance.source;
    set.windowCount = int(taxonomy.windows.count());
    return set;
}

std::optional<ExhibitScene> CinematicExhibits::scene(QStringView storySceneId, qsizetype position) const
{
    // Surrounding spaces and letter case in the story id are ignored, which relies on the table's
    // keys being lower case.
    const QString key = storySceneId.trimmed().toString().toLower();
    if (const auto it = ExhibitSceneID::byStoryScene().constFind(key); it != ExhibitSceneID::byStoryScene().cend()) {
        for (const ExhibitScene& scene : scenes) {
            if (scene.id == *it)
                return scene;
        }
    }
    // Reached for an unknown id, and also when the id is known but the set lacks its scene, as in
    // the empty set. The sign is tested before the cast, since a negative position would become a
    // huge index.
    if (position >= 0 && position < qsizetype(scenes.size()))
        return scenes[size_t(position)];
    return std::nullopt;
}

} // namespace qv
