#pragma once

// A scene's turning point: "Point of no return" with its window label (or just "Turning point"), the
// verdict, and every quote of its pair, emphasised, beside a 2-point accent rule.

#include "core/report/SceneParts.h"

#include <QWidget>

namespace qv {

class TurningPointBeam : public QWidget
{
    Q_OBJECT

public:
    explicit TurningPointBeam(const TurningPoint& turn, QWidget* parent = nullptr);

    static QString title(const TurningPoint& turn);
};

} // namespace qv
