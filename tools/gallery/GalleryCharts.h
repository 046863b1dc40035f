#pragma once

// The chart scenes of the gallery: each mark alone and together, with realistic report data.

#include <functional>
#include <vector>

#include <QString>

class QWidget;

namespace qv::gallery {

struct Sample
{
    QString name;
    std::function<QWidget*()> make;
    int width;
};

std::vector<Sample> chartSamples();

} // namespace qv::gallery
