#pragma once

// The seven sides of give-and-take that the counted signals are grouped into for the reciprocity
// exhibit.

#include <optional>

#include <QHashFunctions>
#include <QString>
#include <QStringView>

namespace qv {

class ReciprocityDimension
{
public:
    enum Value : unsigned char { initiation, responsiveness, curiosity, warmth, vulnerability, repair, future };

    constexpr ReciprocityDimension(Value value)
        : m_value(value)
    { }

    // The dimension named exactly `rawValue`, case-sensitive.
    static std::optional<ReciprocityDimension> fromRawValue(QStringView rawValue);
    QString rawValue() const;

    constexpr Value value() const { return m_value; }
    constexpr operator Value() const { return m_value; }

    friend constexpr bool operator==(ReciprocityDimension a, ReciprocityDimension b) { return a.m_value == b.m_value; }
    friend constexpr bool operator==(ReciprocityDimension a, Value b) { return a.m_value == b; }

private:
    Value m_value;
};

inline size_t qHash(ReciprocityDimension dimension, size_t seed = 0) noexcept
{
    return qHash(dimension.rawValue(), seed);
}

} // namespace qv
