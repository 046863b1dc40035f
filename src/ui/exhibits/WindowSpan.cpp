/*
 * Fills the date range from the first and last window labels, so a single window gives both ends
 * the same text.
 */
#include "ui/exhibits/WindowSpan.h"

#include "core/exhibits/ExhibitFormat.h"

namespace qv {

WindowSpan::WindowSpan(const TaxonomyWindows& windows, QWidget* parent)
    : DateRangeRule({}, {}, parent)
{
    if (windows.labels.isEmpty()) {
        setVisible(false);
        return;
    }
    setRange(ExhibitFormat::window(windows.labels.first()), ExhibitFormat::window(windows.labels.last()));
}

} // namespace qv
