#pragma once

// JSON text straight to the scene values the stage reads.

#include "core/report/CinematicReport.h"
#include "core/report/JSONValue.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>

namespace qv::test {

inline JSONValue json(const QByteArray& text)
{
    return JSONValue(QJsonDocument::fromJson("[" + text + "]").array().at(0));
}

inline CinematicScene sceneWithMetrics(const QByteArray& metrics)
{
    CinematicScene scene;
    scene.id = QStringLiteral("scene");
    scene.sceneMetrics = json(metrics);
    return scene;
}

} // namespace qv::test
