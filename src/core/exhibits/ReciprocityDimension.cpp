/*
 * Converts dimensions to their raw names and back through one table indexed by the enum value.
 */
#include "core/exhibits/ReciprocityDimension.h"

#include <array>

namespace qv {

namespace {

// Must keep the order of the enum, since both directions treat the index as the value.
constexpr std::array<const char16_t*, 7> kNames { u"initiation", u"responsiveness", u"curiosity", u"warmth",
    u"vulnerability", u"repair", u"future" };

} // namespace

std::optional<ReciprocityDimension> ReciprocityDimension::fromRawValue(QStringView rawValue)
{
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (rawValue == QStringView(kNames[i]))
            return ReciprocityDimension(Value(i));
    }
    return std::nullopt;
}

QString ReciprocityDimension::rawValue() const
{
    return QString::fromUtf16(kNames[m_value]);
}

} // namespace qv
