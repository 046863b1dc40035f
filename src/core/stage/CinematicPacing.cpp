/*
 * Works out how long a scene's insight and the closing lines stay up: a base time plus a clamped
 * allowance for the words to read.
 */
#include "core/stage/CinematicPacing.h"

#include "core/stage/CinematicCopy.h"

#include <algorithm>

namespace qv::CinematicPacing {

double insightMs(const CinematicScene& scene)
{
    int words = CinematicCopy::wordCount(scene.headline);
    for (const std::optional<QString>& text : {scene.subhead, scene.insight, scene.whyItMatters, scene.whatChanged,
             scene.whatItCaused, scene.whatItMeansNow}) {
        if (text)
            words += CinematicCopy::wordCount(*text);
    }
    if (const std::optional<TurningPoint>& point = scene.turningPoint) {
        words += CinematicCopy::wordCount(point->windowLabel.value_or(QString()));
        words += CinematicCopy::wordCount(point->verdict.value_or(QString()));
        for (const SceneQuote& quote : point->quotePair)
            words += CinematicCopy::wordCount(quote.quote);
    }
    // The first 36 words are covered by the base. 60 words add 24 * 60 = 1440 ms, and from 80
    // words on the allowance stays at 2600.
    const double reading = std::clamp((words - 36) * 60.0, 0.0, 2600.0);
    const double evidence = double(std::min<qsizetype>(scene.evidence.size(), 3)) * 320;
    return insightBaseMs + reading + evidence;
}

double finaleMs(const QStringList& lines)
{
    int words = 0;
    for (const QString& line : lines)
        words += CinematicCopy::wordCount(line);
    // 30 words add 216 ms; from 58 words on the extra stays at 1200.
    return finaleBaseMs + std::clamp((words - 24) * 36.0, 0.0, 1200.0);
}

} // namespace qv::CinematicPacing
