/*
 * Converts units to their raw names and back through one table indexed by the enum value.
 */
#include "core/exhibits/SignalUnit.h"

#include <array>

namespace qv {

namespace {

// Must follow the enum's order; a swapped pair would silently exchange two units.
constexpr std::array<const char16_t*, 6> kNames { u"count", u"rate", u"percent", u"minutes", u"score", u"ratio" };

} // namespace

std::optional<SignalUnit> SignalUnit::fromRawValue(QStringView rawValue)
{
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (rawValue == QStringView(kNames[i]))
            return SignalUnit(Value(i));
    }
    return std::nullopt;
}

QString SignalUnit::rawValue() const
{
    return QString::fromUtf16(kNames[m_value]);
}

} // namespace qv
