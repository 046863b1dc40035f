/*
 * Writes axis, inset and background settings into the scene it is handed; the axis ranges are left
 * alone, so the caller sets their minimum and maximum.
 */
#include "ui/charts/ChartFrame.h"

#include "ui/design/Vitrel.h"

namespace qv {

void ChartFrame::dress(ChartScene& scene) const
{
    ChartAxis& x = scene.xAxis();
    x.labels = false;
    x.grid = false;
    x.baseline = false;
    ChartAxis& y = scene.yAxis();
    y.labels = true;
    y.grid = true;
    y.intervals = 3;
    y.labelSize = 9;
    y.labelColor = Vitrel::Palette::textQuaternary;
    y.gridColor = Vitrel::Palette::strokeSoft;
    scene.setInsets({34, 6, 4, 6});
    scene.setBackground(Vitrel::Palette::background);
}

} // namespace qv
