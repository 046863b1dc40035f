/*
 * Two lookups into fixed colour tables, one by behaviour family and one by place in a list.
 */
#include "ui/exhibits/ExhibitPalette.h"

#include <array>

namespace qv::ExhibitPalette {

QColor family(std::optional<TaxonomyFamily> family)
{
    // The family's value() is the index, so the order here must follow that numbering, and every
    // value must lie in 0 to 9.
    static constexpr std::array<QColor, 10> byFamily {colorFromLabHex(0x8FA88B), colorFromLabHex(0x9FC0B0),
        colorFromLabHex(0x8FCBD0), colorFromLabHex(0xC8B98A), colorFromLabHex(0xD9A35F), colorFromLabHex(0x938C81),
        colorFromLabHex(0xB8813F), colorFromLabHex(0xC4796C), colorFromLabHex(0xA85F6F), colorFromLabHex(0xFF5D8F)};
    if (!family)
        return Vitrel::Palette::textSecondary;
    return byFamily[size_t(family->value())];
}

// Position 9 gives entry 1, and -1 gives ((-1) + 8) % 8 = 7, the last entry.
QColor lab(int position)
{
    static constexpr std::array<QColor, 8> cycle {colorFromLabHex(0xD9A35F), colorFromLabHex(0x8FCBD0),
        colorFromLabHex(0x8FA88B), colorFromLabHex(0xC4796C), colorFromLabHex(0xC8B98A), colorFromLabHex(0xA85F6F),
        colorFromLabHex(0x9FC0B0), colorFromLabHex(0xB8813F)};
    // A negative position is outside the contract; it still gets a colour rather than a crash.
    return cycle[size_t(((position % 8) + 8) % 8)];
}

} // namespace qv::ExhibitPalette
