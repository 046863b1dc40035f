#pragma once

// The two lines above a scene's signal ribbon chart: the playback's title and its subtitle.

#include "core/charts/SceneSignalPlayback.h"

#include <QWidget>

namespace qv {

class ChartTitle : public QWidget
{
    Q_OBJECT

public:
    explicit ChartTitle(const SceneSignalPlayback& playback, QWidget* parent = nullptr);
};

} // namespace qv
