#include "ui/signallab/Lab.h"

#include <cmath>

namespace qv::Lab {

QColor sidePanel()
{
    const auto mix
        = [](int ground, int wash) { return int(std::lround(ground * (1 - sidePanelWash) + wash * sidePanelWash)); };
    return QColor(mix(bg.red(), sunk.red()), mix(bg.green(), sunk.green()), mix(bg.blue(), sunk.blue()));
}

// The lab asks for the system's faces; the application ships its own sans, serif and monospaced
// families, which stand in for them on every desktop.

QFont sans(double size, QFont::Weight weight)
{
    return Vitrel::Typography::label(size, weight);
}

QFont serif(double size)
{
    return Vitrel::Typography::serif(size, QFont::Normal);
}

QFont mono(double size, QFont::Weight weight)
{
    return Vitrel::Typography::mono(size, weight);
}

QFont tracked(QFont font, double points)
{
    return Vitrel::Typography::tracked(std::move(font), points);
}

} // namespace qv::Lab
