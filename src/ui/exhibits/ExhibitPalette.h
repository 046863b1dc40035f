#pragma once

// The colours of the measured exhibits: the two sides, success and danger, the marker cyan, the faint
// grid rule, one colour per behaviour family and a cycle of eight for lines and chips in a list.

#include "core/exhibits/TaxonomyFamily.h"
#include "ui/design/Vitrel.h"

#include <optional>

#include <QColor>

namespace qv::ExhibitPalette {

inline constexpr QColor you = colorFromLabHex(0xE8B880);
inline constexpr QColor partner = colorFromLabHex(0x8FCBD0);
inline constexpr QColor success = colorFromLabHex(0x8FA88B);
inline constexpr QColor danger = colorFromLabHex(0xD58A7D);
inline constexpr QColor signal = colorFromLabHex(0x20D7EF);
inline constexpr QColor rule = colorFromLabHex(0xF4F1E9, 0.13);

// The family's colour; no family draws in the secondary text colour.
QColor family(std::optional<TaxonomyFamily> family);
// The colour at `position` (from 0) of a list, cycling every eight.
QColor lab(int position);

} // namespace qv::ExhibitPalette
