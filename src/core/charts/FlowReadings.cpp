/*
 * Turns flow points, parsed or as text, into parallel columns in which index i is the same point.
 * The Reader's constructor settles which measures are drawn and keeps a pointer to the column of
 * each; add() and addText() then pass a point through measured() and append(), and take() trims
 * the columns and hands them over. read() runs that sequence over a parsed metrics object.
 */
#include "core/charts/FlowReadings.h"

#include "core/charts/FlowPointText.h"
#include "core/charts/SceneSignalModel.h"

#include <algorithm>
#include <cmath>

#include <QJsonArray>

namespace qv {

namespace {

// A measure from 0 to 1 as a reading from 0 to 100 with two decimals.
double scaled(double x)
{
    // Written as a negation so that NaN also gives 0. Otherwise 0.12346 becomes 1234.6, rounds to
    // 1235 and gives 12.35.
    if (!(x > 0))
        return 0;
    return std::round(std::min(x, 1.0) * 10000) / 100;
}

bool isTimingMeasure(const QString& key)
{
    return key == u"initiationLoad" || key == u"responseGapLoad";
}

} // namespace

FlowReadings::Reader::Reader(qsizetype expected)
{
    m_readings.m_roles.reserve(expected);
    m_readings.m_times.reserve(expected);
    m_readings.honeymoon.reserve(expected);
    m_readings.rupture.reserve(expected);
    for (const SceneSignalModel::Spec& spec : SceneSignalModel::specs()) {
        for (const SceneSignalModel::Spec::Metric& metric : spec.metrics) {
            // A measure named by several specs gets one column.
            if (isTimingMeasure(metric.key) || m_readings.byMeasure.contains(metric.key))
                continue;
            m_readings.byMeasure[metric.key].reserve(expected);
        }
    }
    // The hash is complete: its values stay where they are until it changes again.
    for (auto it = m_readings.byMeasure.begin(); it != m_readings.byMeasure.end(); ++it) {
        m_drawn.push_back({FlowPoint::measureNamed(it.key()), it.key()});
        m_lists.push_back(&it.value());
        // A single key without a Measure turns text reading off for the whole reader.
        m_knownMeasuresOnly = m_knownMeasuresOnly && m_drawn.back().measure.has_value();
    }
}

bool FlowReadings::Reader::addText(QByteArrayView text, qsizetype longestText)
{
    if (!m_knownMeasuresOnly)
        return false;
    const std::optional<FlowPoint> point = FlowPointText::read(text, longestText);
    if (!point)
        return false;
    append(*point, measured(*point));
    return true;
}

void FlowReadings::Reader::add(const QJsonObject& object)
{
    // Every empty point reads alike: it is measured once.
    if (object.isEmpty()) {
        // measured() returns at least two values, so an empty m_empty can only mean not yet
        // measured.
        if (m_empty.empty())
            m_empty = measured(FlowPoint(object));
        append(FlowPoint(), m_empty);
        return;
    }
    const FlowPoint point(object);
    append(point, measured(point));
}

std::vector<double> FlowReadings::Reader::measured(const FlowPoint& point) const
{
    using M = FlowPoint::Measure;
    std::vector<double> readings;
    readings.reserve(m_drawn.size() + 2);
    // The pair is averaged before it is capped and rounded: 0.5 and 0.25 give 0.375, a reading of
    // 37.5.
    readings.push_back(scaled((point.metric(M::flirtingIntensity) + point.metric(M::affectionateMomentum)) / 2));
    readings.push_back(scaled((point.metric(M::hurtPressure) + point.metric(M::conflictPressure)) / 2));
    for (const Drawn& measure : m_drawn) {
        const double x = measure.measure ? point.metric(*measure.measure) : point.metric(measure.key);
        // The clamp keeps readings within the 10000 hundredths that ReadingColumn stores in 16
        // bits: 1.3 gives 130, held to 100.
        readings.push_back(std::clamp(std::round(x * 10000) / 100, 0.0, 100.0));
    }
    return readings;
}

void FlowReadings::Reader::append(const FlowPoint& point, const std::vector<double>& readings)
{
    m_readings.m_roles.append(point.role ? std::uint8_t(int(*point.role) + 1) : std::uint8_t(0));
    // Kept as bits because Column compares each value with its empty one, and a NaN double never
    // equals itself.
    m_readings.m_times.append(point.tsMs ? std::bit_cast<std::uint64_t>(*point.tsMs) : noTime);
    m_readings.honeymoon.append(readings[0]);
    m_readings.rupture.append(readings[1]);
    // The first two readings are the pairs, so list i takes reading i + 2.
    for (size_t i = 0; i < m_lists.size(); ++i)
        m_lists[i]->append(readings[i + 2]);
}

FlowReadings FlowReadings::Reader::take()
{
    m_drawn.clear();
    // These pointers lead into the hash that is about to be moved out.
    m_lists.clear();
    // Room made for points that never came is given back.
    m_readings.m_roles.squeeze();
    m_readings.m_times.squeeze();
    m_readings.honeymoon.squeeze();
    m_readings.rupture.squeeze();
    for (ReadingColumn& readings : m_readings.byMeasure)
        readings.squeeze();
    return std::move(m_readings);
}

FlowReadings FlowReadings::read(const QJsonObject& metrics)
{
    const QJsonValue taxonomy = metrics.value(QLatin1StringView("taxonomy_142"));
    if (!taxonomy.isObject())
        return {};
    QJsonObject container = taxonomy.toObject();
    const QJsonValue data = container.value(QLatin1StringView("data"));
    if (data.isObject())
        container = data.toObject();
    const QJsonValue list = container.value(QLatin1StringView("neon_flow_points"));
    if (!list.isArray())
        return {};
    const QJsonArray array = list.toArray();
    // All elements are checked before any is measured, so one that is not an object yields no
    // readings rather than a shorter list.
    for (auto it = array.cbegin(); it != array.cend(); ++it) {
        if (!it->isObject())
            return {};
    }
    Reader reader(array.size());
    for (auto it = array.cbegin(); it != array.cend(); ++it)
        reader.add(it->toObject());
    return reader.take();
}

} // namespace qv
