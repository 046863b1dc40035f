/*
 * Turns a narrated report and its metrics into lists that share one index: entry i of the
 * findings, the black-screen beats and the signal playbacks belongs to scene i. The black-screen
 * lines of all scenes are collected first and pass through freshLines together, because what one
 * scene shows depends on the scenes before it.
 */
#include "core/reveal/RevealPresentation.h"

#include "core/charts/SceneSignalModel.h"
#include "core/stage/BlackoutScript.h"

#include <QSet>

namespace qv {

RevealPresentation RevealPresentation::prepare(const CinematicReport& report, const MetricsBag& metrics)
{
    RevealPresentation presentation;
    presentation.report = report;
    const QList<CinematicScene>& scenes = report.scenes;

    presentation.findings.reserve(scenes.size());
    for (const CinematicScene& scene : scenes)
        presentation.findings.append(FindingFrame::from(scene));

    QList<QStringList> linesPerScene;
    linesPerScene.reserve(scenes.size());
    for (qsizetype i = 0; i < scenes.size(); ++i)
        linesPerScene.append(BlackoutScript::lines(scenes.at(i), int(i), report));
    presentation.blackoutBeats.reserve(scenes.size());
    for (const QStringList& lines : freshLines(linesPerScene))
        presentation.blackoutBeats.append(CinematicCopy::beats(lines));

    // last() must not be called on an empty list, so a report without scenes passes nullopt.
    presentation.finaleLines = BlackoutScript::finaleLines(
        report, scenes.isEmpty() ? std::nullopt : std::optional<CinematicScene>(scenes.last()));

    presentation.signalPlaybacks = SceneSignalModel::playbacks(metrics, scenes);
    // One entry per scene, whatever the builder returned, so the current scene's entry is found by
    // its index.
    presentation.signalPlaybacks.resize(scenes.size());
    return presentation;
}

QList<QStringList> RevealPresentation::freshLines(const QList<QStringList>& linesPerScene)
{
    QList<QStringList> result;
    result.reserve(linesPerScene.size());
    QSet<QString> used;
    for (const QStringList& lines : linesPerScene) {
        QStringList fresh;
        QStringList lowered;
        lowered.reserve(lines.size());
        for (const QString& line : lines) {
            QString lower = line.toLower();
            if (!used.contains(lower))
                fresh.append(line);
            lowered.append(std::move(lower));
        }
        // Added only after the whole scene has been checked, so a line repeated inside one scene
        // is kept both times. With the scenes [A, a] and [a, B] the first keeps both lines and the
        // second keeps only B.
        for (QString& lower : lowered)
            used.insert(std::move(lower));
        // A scene that came without lines adds an empty list, which keeps the result aligned with
        // the scenes.
        result.append(fresh.isEmpty() ? lines : fresh);
    }
    return result;
}

} // namespace qv
