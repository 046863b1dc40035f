#pragma once

// The quiet chrome of the scene panel's line charts and of the chart builder's plot: no legend, no
// horizontal axis, a leading value axis of about three values with soft grid lines and small mono
// labels, and a fixed height.

#include "ui/design/chart/ChartScene.h"

namespace qv {

class ChartFrame
{
public:
    static constexpr double defaultHeight = 132;

    explicit ChartFrame(double height = defaultHeight)
        : m_height(height)
    {
    }

    double height() const { return m_height; }
    // Sets the scene's axes and insets; the caller gives the chart its height.
    void dress(ChartScene& scene) const;

private:
    double m_height;
};

} // namespace qv
