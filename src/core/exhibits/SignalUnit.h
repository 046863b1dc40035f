#pragma once

// What kind of number a measured value is, which decides how the exhibits print it. Rates and
// percents are fractions (0.25 stands for 25 %), minutes a duration, score a 0 to 100 score, count and
// ratio plain numbers.

#include <optional>

#include <QHashFunctions>
#include <QString>
#include <QStringView>

namespace qv {

class SignalUnit
{
public:
    enum Value : unsigned char { count, rate, percent, minutes, score, ratio };

    constexpr SignalUnit(Value value)
        : m_value(value)
    { }

    // The unit named exactly `rawValue` ("count", "rate", ...), case-sensitive.
    static std::optional<SignalUnit> fromRawValue(QStringView rawValue);
    QString rawValue() const;

    constexpr Value value() const { return m_value; }
    constexpr operator Value() const { return m_value; }

    friend constexpr bool operator==(SignalUnit a, SignalUnit b) { return a.m_value == b.m_value; }
    friend constexpr bool operator==(SignalUnit a, Value b) { return a.m_value == b; }

private:
    Value m_value;
};

inline size_t qHash(SignalUnit unit, size_t seed = 0) noexcept
{
    return qHash(unit.rawValue(), seed);
}

} // namespace qv
