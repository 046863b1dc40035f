// The ten measured exhibits of the built-in sample report, complete and part-way through their reveal,
// one with every disclosure opened, and an exhibit that cannot be drawn.

#include "Gallery.h"

#include "core/exhibits/CinematicExhibits.h"
#include "core/report/ReportPayload.h"
#include "ui/exhibits/ExhibitDisclosure.h"
#include "ui/exhibits/SceneExhibitView.h"

namespace qv::gallery {

namespace {

// Built once and kept for the life of the program, so the views can be given parts of it by
// reference. If the sample cannot be read or parsed, the result is an empty set and exhibitView
// falls back to blank widgets.
const CinematicExhibits& sampleExhibits()
{
    static const CinematicExhibits exhibits = [] {
        const auto bytes = ReportPayload::readSample();
        const auto job = bytes ? ReportPayload::parse(*bytes) : std::nullopt;
        return job ? CinematicExhibits::build(job->results) : CinematicExhibits {};
    }();
    return exhibits;
}

QWidget* exhibitView(size_t index, double progress, bool open)
{
    const CinematicExhibits& set = sampleExhibits();
    // The sample names come from the list of scene ids, while the scenes come from the report, so
    // there can be fewer scenes than names. A plain widget stands in for the rest.
    if (index >= set.scenes.size())
        return new QWidget;
    // The exhibit number counts from one: index 0 is exhibit 1, matching the "01" in its sample
    // name.
    auto* view = new SceneExhibitView(set.scenes[index], set.names, set.provenance, int(index) + 1, progress,
        [](const QStringList&, const QString&) {});
    // Disclosures that are already open are skipped, since toggling would close them. The list of
    // children is taken before the first toggle.
    if (open)
        for (auto* disclosure : view->findChildren<ExhibitDisclosure*>())
            if (!disclosure->isOpen())
                disclosure->toggle();
    return view;
}

std::vector<Sample> exhibitSamples()
{
    std::vector<Sample> out;
    // Three samples for each id: complete, at 0.45 of the reveal, and complete with its
    // disclosures opened. The index is copied into each function because the loop is over by the
    // time it runs.
    for (size_t i = 0; i < ExhibitSceneID::allCases().size(); ++i) {
        const QString name = QStringLiteral("exhibit-%1-%2")
                                 .arg(i + 1, 2, 10, QLatin1Char('0'))
                                 .arg(ExhibitSceneID::allCases()[i].rawValue());
        out.push_back({name + QStringLiteral("-full"), [i] { return exhibitView(i, 1, false); }, 760});
        out.push_back({name + QStringLiteral("-partway"), [i] { return exhibitView(i, 0.45, false); }, 760});
        out.push_back({name + QStringLiteral("-open"), [i] { return exhibitView(i, 1, true); }, 760});
    }
    out.push_back({QStringLiteral("exhibit-fallback"),
        [] {
            // A scene made by hand with a reason and no visual. The measured claim is filled in on
            // purpose: its text says that it should stay hidden, so a mistake would be plain to
            // see.
            ExhibitScene scene;
            scene.id = ExhibitSceneID::theLoop;
            scene.unavailableReason = QStringLiteral("No recurring episode was recorded in this conversation.");
            scene.measuredClaim = QStringLiteral("Not shown when there is no visual.");
            return new SceneExhibitView(scene, {}, {}, 4);
        },
        760});
    return out;
}

const GalleryPages pages(&exhibitSamples);

} // namespace

} // namespace qv::gallery
