#pragma once

// The narrated report of a finished job: the scenes the reveal plays one by one, with the
// report-wide thesis, hard truth, story arc, projection, action plan and the answer to the user's
// question. Every field is read on its own, so one malformed field costs only that field; a scene
// that is not an object empties the scene list, since a report with a hole in its story would
// read as a different story.

#include "core/report/JSONValue.h"
#include "core/report/SceneParts.h"

#include <chrono>
#include <optional>

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

struct CinematicScene
{
    struct VisualSpec
    {
        std::optional<QString> kind;

        // Fails when the value is not an object or its "kind" is present but not text.
        static std::optional<VisualSpec> decode(const QJsonValue& value);

        friend bool operator==(const VisualSpec&, const VisualSpec&) = default;
    };

    QString id; // a fresh upper-case UUID when the service sends none
    QString headline;
    std::optional<QString> subhead;
    std::optional<QString> insight;
    std::optional<QString> voiceover;
    std::optional<QString> whyItMatters;
    std::optional<QString> storyRole;
    std::optional<QString> claimType;
    std::optional<QString> confidenceBand;
    std::optional<QString> temporalFocus;
    std::optional<QString> uncertaintyNote;
    QStringList evidenceRefs;
    QStringList metricBindings;
    QStringList signalKeys;
    std::optional<qint64> pauseMs;
    std::optional<VisualSpec> visualSpec;
    std::optional<QString> questionConnection;
    std::optional<QString> whatChanged;
    std::optional<QString> whatItCaused;
    std::optional<QString> whatItMeansNow;
    QList<SceneQuote> evidence;
    std::optional<TurningPoint> turningPoint;
    std::optional<SceneCTA> cta;
    std::optional<JSONValue> sceneMetrics;

    // How long the reveal rests on the scene: 2.6 s by default, else pauseMs kept within 0.9 s to 9 s.
    std::chrono::milliseconds pause() const;
    // The id with its underscores as blanks.
    QString label() const;
    bool hasUncertainty() const;

    static std::optional<CinematicScene> decode(const QJsonValue& value);

    friend bool operator==(const CinematicScene&, const CinematicScene&) = default;
};

struct CinematicReport
{
    // The scenes kept of a reply: far more than a reveal is ever played through, and few enough that
    // every view listing them (the reveal's rail, the report page) stays small. A reply of hundreds of
    // thousands of scenes otherwise costs gigabytes before anything is shown.
    static constexpr qsizetype maximumScenes = 1'000;

    QList<CinematicScene> scenes;
    std::optional<QString> globalThesis;
    std::optional<QString> hardTruth;
    std::optional<QString> storyArc;
    std::optional<QString> secondaryInsight;
    QStringList signalAnchors;
    std::optional<QString> projection;
    QStringList actionPlan;
    std::optional<QString> schemaVersion;
    std::optional<qint64> totalSceneCount;
    std::optional<QuestionResponse> questionResponse;

    // The scene count the service declares, else the number of scenes sent.
    qint64 declaredTotal() const;

    static std::optional<CinematicReport> decode(const QJsonValue& value);

    friend bool operator==(const CinematicReport&, const CinematicReport&) = default;
};

} // namespace qv
