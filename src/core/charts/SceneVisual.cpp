/*
 * Picks one visual for a scene by trying sources in a fixed order: the scene's own signals, its
 * bound metrics, its visual hint, then single signals taken in turn. Nearly every candidate must
 * differ from the previous scene's visual to be taken; volume is the fallback and may repeat. The
 * factories fill only the fields their case uses, so the defaulted equality behind that check
 * compares like with like.
 */
#include "core/charts/SceneVisual.h"

#include <array>
#include <utility>

#include <QSet>

namespace qv {

namespace {

// Both conversions between a hint and its text read this table, so a new kind needs a row here and
// the array size raised with it.
constexpr std::array<std::pair<SceneVisual::Kind, const char16_t*>, 7> kKinds {{
    {SceneVisual::Kind::signalBloom, u"signal_bloom"},
    {SceneVisual::Kind::weightedSignalBloom, u"weighted_signal_bloom"},
    {SceneVisual::Kind::pulseOrbit, u"pulse_orbit"},
    {SceneVisual::Kind::reciprocalOrbit, u"reciprocal_orbit"},
    {SceneVisual::Kind::fractureCurve, u"fracture_curve"},
    {SceneVisual::Kind::thresholdGate, u"threshold_gate"},
    {SceneVisual::Kind::changepointAxis, u"changepoint_axis"},
}};

// Without a previous visual every candidate counts as different. Keys are compared in order, so
// lines of a, b differ from lines of b, a.
bool differs(const SceneVisual& candidate, const std::optional<SceneVisual>& previous)
{
    return !previous || !(*previous == candidate);
}

} // namespace

SceneVisual::SceneVisual(Case which, QStringList keys, QString metric)
    : m_case(which)
    , m_keys(std::move(keys))
    , m_metric(std::move(metric))
{
}

SceneVisual SceneVisual::signalLines(const QStringList& keys)
{
    return SceneVisual(Case::signalLines, keys, QString());
}

SceneVisual SceneVisual::comparison(const QString& metric)
{
    return SceneVisual(Case::comparison, {}, metric);
}

SceneVisual SceneVisual::gauge(const QString& metric)
{
    return SceneVisual(Case::gauge, {}, metric);
}

SceneVisual SceneVisual::bloom()
{
    return SceneVisual(Case::bloom, {}, QString());
}

SceneVisual SceneVisual::volume()
{
    return SceneVisual(Case::volume, {}, QString());
}

QString SceneVisual::caption() const
{
    switch (m_case) {
    case Case::signalLines: {
        QStringList labels;
        labels.reserve(m_keys.size());
        for (const QString& key : m_keys)
            labels.append(MetricsBag::label(key));
        return labels.join(QStringLiteral(" · "));
    }
    case Case::comparison:
    case Case::gauge:
        return MetricsBag::label(m_metric);
    case Case::bloom:
        return QStringLiteral("Signal balance");
    case Case::volume:
        break;
    }
    return QStringLiteral("Messages over time");
}

bool SceneVisual::isTimeSeries() const
{
    return m_case == Case::signalLines || m_case == Case::volume;
}

bool SceneVisual::hasDuotone() const
{
    return m_case != Case::gauge;
}

// The match is exact and case-sensitive; unknown text gives no kind, which resolve() treats like a
// scene without a hint.
std::optional<SceneVisual::Kind> SceneVisual::kindFromRawValue(QStringView rawValue)
{
    for (const auto& [kind, raw] : kKinds) {
        if (rawValue == QStringView(raw))
            return kind;
    }
    return std::nullopt;
}

QString SceneVisual::rawValue(Kind kind)
{
    for (const auto& [candidate, raw] : kKinds) {
        if (candidate == kind)
            return QString::fromUtf16(raw);
    }
    return QString();
}

SceneVisual SceneVisual::resolve(const CinematicScene& scene, const std::optional<TimelineSeries>& timeline,
    const MetricsBag& metrics, const std::optional<SceneVisual>& previous, int sceneIndex)
{
    // Looked up in the timeline's index rather than copied into a set of every name for each scene.
    const bool anySignal = timeline && !timeline->signalNames().isEmpty();
    std::optional<Kind> kind;
    if (scene.visualSpec && scene.visualSpec->kind)
        kind = kindFromRawValue(*scene.visualSpec->kind);

    // The scene's own signals, in its order, repeats kept, up to the lines a chart can tell apart.
    QStringList sceneSignals;
    for (const QString& key : scene.signalKeys) {
        // The cap counts accepted keys, not keys read: names the timeline lacks are skipped
        // without using up a place.
        if (sceneSignals.size() == maxSceneSignals)
            break;
        if (anySignal && timeline->hasSignal(key))
            sceneSignals.append(key);
    }
    if (!sceneSignals.isEmpty() && differs(signalLines(sceneSignals), previous))
        return signalLines(sceneSignals);

    // The scene's bound metrics: a split between the two gives a comparison, a lone score a gauge.
    const QJsonObject& raw = metrics.raw();
    for (const QString& metric : scene.metricBindings) {
        if (!raw.contains(metric))
            continue;
        std::optional<SceneVisual> candidate;
        // The pair is tried first, so a metric that offers both a pair and a score becomes a
        // comparison. If that comparison repeats the previous visual, the loop goes on to the next
        // metric, not to a gauge of the same one.
        if (metrics.pair(metric))
            candidate = comparison(metric);
        else if (metrics.score(metric))
            candidate = gauge(metric);
        if (candidate && differs(*candidate, previous))
            return *candidate;
    }

    // The hint counts only once the scene's own signals and metrics have yielded nothing new. A
    // hint whose data is missing, or whose visual would repeat, drops through to the fallbacks
    // below.
    if (kind) {
        switch (*kind) {
        case Kind::signalBloom:
        case Kind::weightedSignalBloom:
        case Kind::reciprocalOrbit:
            if (anySignal && differs(bloom(), previous))
                return bloom();
            break;
        case Kind::pulseOrbit:
            // Volume needs only buckets, so this hint can succeed on a timeline that has no
            // signals.
            if (timeline && !timeline->buckets.isEmpty() && differs(volume(), previous))
                return volume();
            break;
        case Kind::fractureCurve:
        case Kind::changepointAxis:
            if (timeline) {
                if (const std::optional<QString> signal = timeline->mostVariableSignal()) {
                    const SceneVisual lines = signalLines({*signal});
                    if (differs(lines, previous))
                        return lines;
                }
            }
            break;
        // Left for after the check for signals below, since the bloom it leads to needs at least
        // one.
        case Kind::thresholdGate:
            break;
        }
    }

    // Everything below reads the timeline without testing it, which this return makes possible:
    // past it a timeline exists and names a signal.
    if (!anySignal)
        return volume();

    if (kind == Kind::thresholdGate && differs(bloom(), previous))
        return bloom();

    // Scenes walk through the signals from most to least variable, each starting at its own index.
    const QStringList rotation = timeline->signalsByVariability();
    const qsizetype n = rotation.size();
    // The double modulo keeps the start within 0 to n − 1 even for a negative index: with three
    // signals, index 4 starts at 1 and index −1 at 2. It needs n above zero.
    const qsizetype start = ((qsizetype(sceneIndex) % n) + n) % n;
    for (qsizetype j = 0; j < n; ++j) {
        const SceneVisual lines = signalLines({rotation[(start + j) % n]});
        if (differs(lines, previous))
            return lines;
    }
    // Reached when no single signal differs from the previous visual, as when the only signal was
    // just shown.
    return volume();
}

} // namespace qv
