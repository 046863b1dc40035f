/*
 * The whole look is settled at construction: a caution gets the warning colour at 0.9 opacity,
 * others tertiary text.
 */
#include "ui/exhibits/ExhibitNote.h"

#include "ui/design/Vitrel.h"

namespace qv {

ExhibitNote::ExhibitNote(const QString& text, bool caution, QWidget* parent)
    : WrappedText(text, Vitrel::Typography::body(12.5),
        caution ? withOpacity(Vitrel::Palette::warning, 0.9) : Vitrel::Palette::textTertiary, 3, parent)
    , caution_(caution)
{
}

} // namespace qv
