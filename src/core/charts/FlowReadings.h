#pragma once

// The taxonomy's flow points ("neon_flow_points" under "taxonomy_142" or its "data") as the scene
// charts read them: per point its sender and time, and its readings (0 to 100) of the opening scene's
// two pairs and of every measure a scene draws. A grown reply holds tens of thousands of points, each
// a tree of objects once parsed; read into these lists they take a few numbers a point, so the report
// reads them as its reply is decoded (FlowPointsCut) and never holds them parsed.

#include "core/charts/FlowPoint.h"

#include <optional>
#include <vector>

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace qv {

struct FlowReadings
{
    struct Moment
    {
        std::optional<FlowPoint::Role> role;
        std::optional<double> tsMs;

        friend bool operator==(const Moment&, const Moment&) = default;
    };

    QList<Moment> moments;
    QList<double> honeymoon;
    QList<double> rupture;
    QHash<QString, QList<double>> byMeasure;

    // The points of a metrics object, read and measured; none unless they are a list whose every
    // element is an object.
    static FlowReadings read(const QJsonObject& metrics);

    // Measures points one at a time, in their order, so that none needs to outlive its reading.
    class Reader;

    friend bool operator==(const FlowReadings&, const FlowReadings&) = default;
};

class FlowReadings::Reader
{
public:
    // `expected` points are room made at once.
    explicit Reader(qsizetype expected = 0);
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    void add(const QJsonObject& point);
    // The readings of every point added; the reader is spent.
    FlowReadings take();

private:
    struct Drawn
    {
        std::optional<FlowPoint::Measure> measure;
        QString key;
    };

    FlowReadings m_readings;
    std::vector<Drawn> m_drawn;
    std::vector<QList<double>*> m_lists;
};

} // namespace qv
