#pragma once

// One line of a scene chart: per flow point a reading from 0 to 100 with two decimals, or none. Kept as
// hundredths in 16 bits with one mark for none, so that a grown reply's score of lines over hundreds of
// thousands of points takes an eighth of what optional doubles would. A value given with more decimals
// is kept to two; one outside 0 … 655.34 is kept at the nearer end, and one that is not finite as none.
// Copies share their points until one of them changes.

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <utility>

#include <QList>

namespace qv {

class SignalLine
{
public:
    using value_type = std::optional<double>;

    // Reads each point as an optional value; the line cannot be written through it.
    class const_iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::optional<double>;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::optional<double>;

        const_iterator() = default;
        std::optional<double> operator*() const { return unpacked(*m_at); }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_at;
            return before;
        }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;

    private:
        friend class SignalLine;
        explicit const_iterator(const std::uint16_t* at)
            : m_at(at)
        {
        }
        const std::uint16_t* m_at = nullptr;
    };

    SignalLine() = default;
    SignalLine(std::initializer_list<std::optional<double>> values);
    SignalLine(qsizetype count, std::optional<double> value);
    explicit SignalLine(const QList<std::optional<double>>& values);

    qsizetype size() const { return m_hundredths.size(); }
    bool isEmpty() const { return m_hundredths.isEmpty(); }
    // Const, so that a value read cannot be mistaken for one written: set() writes.
    const std::optional<double> operator[](qsizetype i) const { return unpacked(m_hundredths[i]); }
    const std::optional<double> at(qsizetype i) const { return unpacked(m_hundredths.at(i)); }
    bool has(qsizetype i) const { return m_hundredths[i] != none; }

    void set(qsizetype i, std::optional<double> value) { m_hundredths[i] = packed(value); }
    void append(std::optional<double> value) { m_hundredths.append(packed(value)); }
    void reserve(qsizetype count) { m_hundredths.reserve(count); }
    void clear() { m_hundredths.clear(); }

    const_iterator begin() const { return const_iterator(m_hundredths.constData()); }
    const_iterator end() const { return const_iterator(m_hundredths.constData() + m_hundredths.size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    QList<std::optional<double>> toList() const;
    // The sum of the values of points [from, to), every one of which has a value.
    double sumOver(qsizetype from, qsizetype to) const;
    // The least and the greatest value present; none when no point has one.
    std::optional<std::pair<double, double>> range() const;
    // True when both are copies of one line whose points neither has changed since.
    bool sharesPointsWith(const SignalLine& other) const
    {
        return size() == other.size() && m_hundredths.constData() == other.m_hundredths.constData();
    }

    friend bool operator==(const SignalLine&, const SignalLine&) = default;

private:
    static constexpr std::uint16_t none = 0xffff;

    static std::uint16_t packed(std::optional<double> value)
    {
        if (!value || !std::isfinite(*value))
            return none;
        const double hundredths = std::round(*value * 100);
        return std::uint16_t(hundredths < 0 ? 0 : hundredths > none - 1 ? none - 1 : hundredths);
    }
    static std::optional<double> unpacked(std::uint16_t hundredths)
    {
        return hundredths == none ? std::nullopt : std::optional<double>(hundredths / 100.0);
    }

    QList<std::uint16_t> m_hundredths;
};

} // namespace qv
