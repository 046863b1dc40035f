#pragma once

// The gallery's samples: each area of the application adds its own from a file of its own
// (Gallery<Area>.cpp) through a GalleryPages object, so areas never edit one shared list.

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

// Registers a function giving one area's samples; define one at namespace scope:
//   const GalleryPages pages(&stageSamples);
class GalleryPages
{
public:
    explicit GalleryPages(std::function<std::vector<Sample>()> samples);
};

// Every registered area's samples, in no particular order of areas.
std::vector<Sample> registeredSamples();

} // namespace qv::gallery
