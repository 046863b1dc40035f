#pragma once

// The taxonomy's flow points ("neon_flow_points" under "taxonomy_142" or its "data") as the scene
// charts read them: per point its sender and time, and its readings (0 to 100, two decimals) of the
// opening scene's two pairs and of every measure a scene draws. A grown reply holds tens of thousands
// of points, each a tree of objects once parsed; read into these columns they take a few bytes a
// point, and a column whose every point has nothing (no sender, no time, a reading of 0) takes none,
// so a list of empty points costs what its text does. The report reads them as its reply is decoded
// (FlowPointsCut) and never holds them parsed.

#include "core/charts/FlowPoint.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <QByteArrayView>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace qv {

struct FlowReadings
{
    // One value per point, held only from the first point whose value is not `Empty`.
    template <typename T, T Empty> class Column
    {
    public:
        qsizetype size() const { return m_size; }
        T operator[](qsizetype i) const { return m_holds ? m_values[size_t(i)] : Empty; }
        void reserve(qsizetype count) { m_expected = count; }
        void append(T value)
        {
            if (!m_holds && value != Empty) {
                m_values.reserve(size_t(std::max(m_expected, m_size + 1)));
                m_values.assign(size_t(m_size), Empty);
                m_holds = true;
            }
            if (m_holds)
                m_values.push_back(value);
            ++m_size;
        }
        void squeeze() { m_values.shrink_to_fit(); }
        // True while every value is the empty one.
        bool holdsNothing() const { return !m_holds; }

        friend bool operator==(const Column& a, const Column& b)
        {
            if (a.m_size != b.m_size)
                return false;
            for (qsizetype i = 0; i < a.m_size; ++i) {
                if (a[i] != b[i])
                    return false;
            }
            return true;
        }

    private:
        std::vector<T> m_values; // one per point once some value is not empty
        bool m_holds = false;
        qsizetype m_size = 0;
        qsizetype m_expected = 0;
    };

    // Readings from 0 to 100 with two decimals, kept as hundredths.
    class ReadingColumn
    {
    public:
        qsizetype size() const { return m_hundredths.size(); }
        double operator[](qsizetype i) const { return m_hundredths[i] / 100.0; }
        void reserve(qsizetype count) { m_hundredths.reserve(count); }
        // `reading` is already a whole number of hundredths within 0 … 100.
        void append(double reading) { m_hundredths.append(std::uint16_t(std::lround(reading * 100))); }
        void squeeze() { m_hundredths.squeeze(); }

        friend bool operator==(const ReadingColumn&, const ReadingColumn&) = default;

    private:
        Column<std::uint16_t, 0> m_hundredths;
    };

    qsizetype size() const { return m_roles.size(); }
    // True when no point has a known sender.
    bool knowsNoSender() const { return m_roles.holdsNothing(); }
    std::optional<FlowPoint::Role> role(qsizetype i) const
    {
        const std::uint8_t role = m_roles[i];
        return role == 0 ? std::nullopt : std::optional(FlowPoint::Role(role - 1));
    }
    std::optional<double> tsMs(qsizetype i) const
    {
        const std::uint64_t bits = m_times[i];
        return bits == noTime ? std::nullopt : std::optional(std::bit_cast<double>(bits));
    }

    ReadingColumn honeymoon;
    ReadingColumn rupture;
    QHash<QString, ReadingColumn> byMeasure;

    // The points of a metrics object, read and measured; none unless they are a list whose every
    // element is an object.
    static FlowReadings read(const QJsonObject& metrics);

    // Measures points one at a time, in their order, so that none needs to outlive its reading.
    class Reader;

    friend bool operator==(const FlowReadings&, const FlowReadings&) = default;

private:
    // A time's bits; a point without one holds those of a NaN, which no time read is.
    static constexpr std::uint64_t noTime = 0x7ff8000000000000;

    Column<std::uint8_t, 0> m_roles; // 0 unknown, else the role + 1
    Column<std::uint64_t, noTime> m_times;
};

class FlowReadings::Reader
{
public:
    // `expected` points are room made at once, in the columns that come to hold anything.
    explicit Reader(qsizetype expected = 0);
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    void add(const QJsonObject& point);
    // Adds the point whose JSON text is `text` as add() adds its parsed object, read straight from
    // the text (FlowPointText); false, adding nothing, when it does not read so: the caller then
    // parses it and adds the object.
    bool addText(QByteArrayView text, qsizetype longestText = std::numeric_limits<qsizetype>::max());
    // The readings of every point added; the reader is spent.
    FlowReadings take();

private:
    struct Drawn
    {
        std::optional<FlowPoint::Measure> measure;
        QString key;
    };

    // The opening scene's two readings, then one per drawn measure, in the order of m_drawn.
    std::vector<double> measured(const FlowPoint& point) const;
    void append(const FlowPoint& point, const std::vector<double>& readings);

    FlowReadings m_readings;
    std::vector<Drawn> m_drawn;
    std::vector<ReadingColumn*> m_lists;
    std::vector<double> m_empty; // the readings of an empty point, once one came
    // Every drawn measure has rules of its own, which read only the known signal keys: a point read
    // from its text, whose sources hold no other key, measures as its parsed object does.
    bool m_knownMeasuresOnly = true;
};

} // namespace qv
