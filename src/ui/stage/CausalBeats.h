#pragma once

// What shifted in a scene and what to watch next, as up to two cells in an adaptive grid; nothing at
// all when the scene says neither.

#include "core/report/CinematicReport.h"

#include <QWidget>

namespace qv {

class CausalBeats : public QWidget
{
    Q_OBJECT

public:
    struct Beat
    {
        QString title;
        QString text;

        friend bool operator==(const Beat&, const Beat&) = default;
    };

    explicit CausalBeats(const CinematicScene& scene, QWidget* parent = nullptr);

    // "The shift" (what changed) and "What to watch next" (what it means now), each when its cleaned
    // text is not empty.
    static QList<Beat> beats(const CinematicScene& scene);
};

} // namespace qv
