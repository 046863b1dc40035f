#pragma once

// What the service measured for one scene, read from the scene's free-form metrics object: how a
// stretch of messages split between you ("user") and them ("contact"), how that moved against the
// thread's own baseline, the window of time, its busiest and quietest points, a critical moment, a
// head-to-head comparison, a per-window series and where the numbers came from. Only objects of the
// measured kind are accepted; every reading is lenient and made when asked, and none fails.

#include "core/report/JSONValue.h"

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

namespace qv {

class SceneMeasurement
{
public:
    struct Critical
    {
        QString label;
        std::optional<QString> direction;
        bool inside = false; // inside the measured window

        friend bool operator==(const Critical&, const Critical&) = default;
    };

    // One metric compared side by side, each side already written for display.
    struct HeadToHead
    {
        QString label;
        QString you;
        QString them;

        friend bool operator==(const HeadToHead&, const HeadToHead&) = default;
    };

    struct SeriesEntry
    {
        std::optional<QString> label;
        double you = 0;
        double them = 0;

        friend bool operator==(const SeriesEntry&, const SeriesEntry&) = default;
    };

    // A measurement when the value is an object whose "schemaVersion" contains ".v2" or whose
    // provenance names a source, and which carries a non-empty "balance" or "peak" object.
    static std::optional<SceneMeasurement> read(const std::optional<JSONValue>& metrics);

    const JSONValue& raw() const { return m_raw; }

    std::optional<double> userCount() const;
    std::optional<double> contactCount() const;
    std::optional<double> totalCount() const;
    // The balance's own share, else the share the two counts give.
    std::optional<double> userSharePct() const;
    // Points of share against the thread's baseline.
    std::optional<double> shiftPct() const;
    // Your share over the whole thread.
    std::optional<double> baselineUserSharePct() const;
    // The provenance's flag when it has one, else the balance's, else false.
    bool exact() const;
    // "" when exact, else "about ".
    QString approx() const;

    std::optional<QString> roleLabel() const;
    std::optional<QString> windowLabel() const;
    std::optional<QString> windowRole() const;
    // The window's bounds in milliseconds since 1970, and as UTC instants (none beyond the calendar).
    std::optional<double> startMs() const;
    std::optional<double> endMs() const;
    std::optional<QDateTime> start() const;
    std::optional<QDateTime> end() const;

    std::optional<double> peakCount() const;
    std::optional<QString> peakLabel() const;
    std::optional<double> lowCount() const;
    std::optional<QString> lowLabel() const;
    std::optional<Critical> critical() const;
    std::optional<HeadToHead> headToHead() const;
    QList<SeriesEntry> series() const;
    // Provenance's counted messages, else the balance total, whichever is first above 0.
    std::optional<double> countedMessages() const;

    // Where the numbers came from, in words ("Counted measure", "Exact canonical timeline", ...).
    QString sourceLabel() const;
    // The measurement as one sentence: who carried the stretch, or how far your share moved; none
    // when the counts say nothing worth a sentence.
    std::optional<QString> measuredLine() const;

    friend bool operator==(const SceneMeasurement&, const SceneMeasurement&) = default;

private:
    explicit SceneMeasurement(JSONValue raw);

    std::optional<double> number(QStringView part, QStringView key) const;
    std::optional<QString> text(QStringView part, QStringView key) const;
    std::optional<bool> flag(QStringView part, QStringView key) const;

    JSONValue m_raw;
};

} // namespace qv
