/*
 * Picks the lines a black screen shows from the scene and report texts. Both entry points gather
 * candidates in order of preference, pass them through the display step, which drops what comes
 * out empty, then remove repeats and cut to length. Order therefore decides which lines survive
 * the cut.
 */
#include "core/stage/BlackoutScript.h"

#include "core/stage/CinematicCopy.h"
#include "core/stage/SceneMeasurement.h"

#include <initializer_list>

#include <QSet>

namespace qv::BlackoutScript {

namespace {

using Text = std::optional<QString>;

// The first text that is present; a present but empty text is kept and drops out later.
Text firstPresent(std::initializer_list<Text> texts)
{
    // An empty text that is present still beats the later ones, so its slot yields no line at all.
    for (const Text& text : texts) {
        if (text)
            return text;
    }
    return std::nullopt;
}

QStringList displayLines(std::initializer_list<Text> texts)
{
    QStringList lines;
    for (const Text& text : texts) {
        if (!text)
            continue;
        QString line = CinematicCopy::display(text);
        if (!line.isEmpty())
            lines.append(std::move(line));
    }
    return lines;
}

// Compares in lower case but keeps the first spelling and the order, so the earlier, preferred
// line survives.
QStringList dedupe(const QStringList& lines)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString& line : lines) {
        const QString folded = line.toLower();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        kept.append(line);
    }
    return kept;
}

bool hasVerdict(const CinematicScene& scene)
{
    return scene.turningPoint && scene.turningPoint->verdict && !scene.turningPoint->verdict->isEmpty();
}

} // namespace

QStringList lines(const CinematicScene& scene, int index, const CinematicReport& report)
{
    QStringList result;
    if (index == 0) {
        result = displayLines({
            firstPresent({report.storyArc, scene.subhead, scene.headline}),
            firstPresent({report.hardTruth, scene.insight, report.globalThesis}),
            firstPresent({report.projection, scene.whyItMatters, report.secondaryInsight}),
        });
    } else if (hasVerdict(scene)) {
        result = displayLines({
            scene.turningPoint->verdict,
            firstPresent({scene.whatItMeansNow, scene.insight}),
            scene.whyItMatters,
        });
    } else {
        result = displayLines({scene.insight, scene.whyItMatters, scene.subhead});
    }
    // Reached when every chosen text was missing or displayed as empty; this wider list also tries
    // texts the branch above may have passed over.
    if (result.isEmpty()) {
        result = displayLines(
            {scene.insight, scene.whyItMatters, scene.headline, scene.subhead, report.hardTruth, report.globalThesis});
    }
    if (result.isEmpty())
        result.append(QStringLiteral("Read in order, start to finish."));
    // Appended last, so it shows only if fewer than three distinct lines stand before it.
    if (const std::optional<SceneMeasurement> measurement = SceneMeasurement::read(scene.sceneMetrics)) {
        if (std::optional<QString> measured = measurement->measuredLine())
            result.append(std::move(*measured));
    }
    // Repeats go before the cut, so a duplicate never uses up one of the three places: A, a, B, C
    // gives A, B, C.
    return dedupe(result).mid(0, 3);
}

QStringList finaleLines(const CinematicReport& report, const std::optional<CinematicScene>& lastScene)
{
    const QStringList candidates = displayLines({report.globalThesis, report.hardTruth, report.secondaryInsight,
        report.projection, lastScene ? lastScene->whyItMatters : std::nullopt});
    return dedupe(candidates).mid(0, 4);
}

} // namespace qv::BlackoutScript
