/*
 * Collects the sample functions handed to GalleryPages constructors and calls them, one after
 * another, each time registeredSamples is asked for the joined list.
 */
#include "Gallery.h"

namespace qv::gallery {

namespace {

std::vector<std::function<std::vector<Sample>()>>& pages()
{
    // Built on first use, so a GalleryPages object in another file can register before this file's
    // own globals are initialized.
    static std::vector<std::function<std::vector<Sample>()>> all;
    return all;
}

} // namespace

GalleryPages::GalleryPages(std::function<std::vector<Sample>()> samples)
{
    pages().push_back(std::move(samples));
}

std::vector<Sample> registeredSamples()
{
    std::vector<Sample> out;
    for (const auto& page : pages())
        for (auto& sample : page())
            out.push_back(std::move(sample));
    return out;
}

} // namespace qv::gallery
