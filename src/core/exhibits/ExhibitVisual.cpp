/*
 * Supplies the titles of the genome highlights, the reading of a title back into its highlight,
 * and the fixed caveat text of the outcome exhibit.
 */
#include "core/exhibits/ExhibitVisual.h"

namespace qv {

QString GenomeVisual::title(Highlight highlight)
{
    switch (highlight) {
    case Highlight::mostIncreased:
        return QStringLiteral("Most increased");
    case Highlight::mostDecreased:
        return QStringLiteral("Most decreased");
    case Highlight::mostAsymmetric:
        return QStringLiteral("Most asymmetric");
    case Highlight::mostPersistent:
        return QStringLiteral("Most persistent");
    case Highlight::mostEpisodic:
        return QStringLiteral("Most episodic");
    }
    return QString();
}

// Compares against the output of title, so wording is kept in one place. A new highlight must also
// join allHighlights to be found here.
std::optional<GenomeVisual::Highlight> GenomeVisual::highlightFromTitle(QStringView title)
{
    for (const Highlight highlight : allHighlights()) {
        // The qualification is needed because the parameter title hides the function of that name.
        if (title == GenomeVisual::title(highlight))
            return highlight;
    }
    return std::nullopt;
}

const std::array<GenomeVisual::Highlight, 5>& GenomeVisual::allHighlights()
{
    static const std::array<Highlight, 5> cases {Highlight::mostIncreased, Highlight::mostDecreased,
        Highlight::mostAsymmetric, Highlight::mostPersistent, Highlight::mostEpisodic};
    return cases;
}

QString OutcomeVisual::claim()
{
    return QStringLiteral("Within this conversation, episodes that settled and episodes that came back differed on "
                          "the signals below. This is an association across episodes, not a cause.");
}

} // namespace qv
