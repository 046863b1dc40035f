#pragma once

// The results' "metrics" object kept as the service sent it: one entry per analyzer, keyed by the
// analyzer's name, each shaped its own way. The bag answers a few fixed questions about one metric
// (its main number, its split between the two people, its summary, whether it ran reduced) by
// searching fixed lists of alternative keys, so analyzers written at different times with
// different key names read the same way. The names are indexed once, so a question costs the same
// however long the names are and however much of their beginnings they share.

#include <memory>
#include <optional>
#include <utility>

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace qv {

struct FlowReadings;

struct MetricEnvelope
{
    bool success = false;
    std::optional<double> confidence;
    std::optional<double> duration;
    std::optional<QString> error;
    QStringList warnings;

    static std::optional<MetricEnvelope> decode(const QJsonValue& value);

    friend bool operator==(const MetricEnvelope&, const MetricEnvelope&) = default;
};

class MetricsBag
{
public:
    MetricsBag() = default;
    explicit MetricsBag(QJsonObject raw);

    const QJsonObject& raw() const { return m_raw; }
    // The taxonomy's flow points as read when the report's reply was decoded, their list then kept
    // out of raw(); none when raw() holds them (or never did).
    const std::shared_ptr<const FlowReadings>& flowReadings() const { return m_flowReadings; }
    void setFlowReadings(std::shared_ptr<const FlowReadings> readings) { m_flowReadings = std::move(readings); }
    // Metric names in ascending order.
    const QStringList& names() const;
    std::optional<double> score(const QString& name) const;
    // (you, them), both from the same part of the metric.
    std::optional<std::pair<double, double>> pair(const QString& name) const;
    std::optional<QString> summary(const QString& name) const;
    bool isDegraded(const QString& name) const;

    // The most UTF-16 units of a label: far longer than any name the analysis gives, and short
    // enough that a line of a picker or a legend shows its end, where names alike at their start differ.
    static constexpr qsizetype maximumLabelLength = 80;

    // "reply_rate" reads "Reply Rate". A name is the service's text, of up to the report's text bound,
    // and a view shows its label on one line: line breaks and control characters read as blanks, and a
    // name over `maximumLabelLength` keeps its start and its end, where names alike at their start
    // differ. Reads only those ends, so a label costs the same however long the name is.
    static QString label(const QString& name);

    // Bags compare by their metric names only.
    friend bool operator==(const MetricsBag& a, const MetricsBag& b) { return a.names() == b.names(); }

private:
    struct Index
    {
        QStringList names;
        // Each name's place among the entries.
        QHash<QString, qsizetype> places;
        // The part each answer reads of a metric: its "data" object, else the metric itself; none
        // when the metric is not an object.
        QList<std::optional<QJsonObject>> data;
    };

    const std::optional<QJsonObject>* data(const QString& name) const;

    QJsonObject m_raw;
    std::shared_ptr<const Index> m_index;
    std::shared_ptr<const FlowReadings> m_flowReadings;
};

} // namespace qv
