#pragma once

// One reading along the conversation as the taxonomy analyzer stores it under "neon_flow_points": when
// it was taken, who sent it, its numeric signal sources and the strongest behaviour labels found. The
// reading is lenient (every key optional, unreadable values dropped one by one) and the named measures
// the scene charts draw are computed from it, each a number from 0 to 1.
//
// Points are plain values, read once and measured many times: key lookups go through a fixed slot per
// known signal key and the label families are resolved when the point is read, so a measure costs a few
// array lookups rather than string hashing.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>
#include <QtGlobal>

namespace qv {

class FlowPoint
{
public:
    enum class Role { you, partner };

    struct TopLabel
    {
        QString label; // trimmed, never empty
        double score = 0; // within 0 … 1

        friend bool operator==(const TopLabel&, const TopLabel&) = default;
    };

    // One numeric source of the point ("metrics", "families_smoothed" or "families"). The entries that
    // measures read by name sit in fixed slots; any other entry is read from the source object when
    // asked for, so nothing of it is lost and nothing is copied up front.
    class Source
    {
    public:
        // The numeric entry under exactly `key`, as read (not clamped).
        std::optional<double> value(QStringView key) const;
        // The number of numeric entries.
        qsizetype size() const;

        // Equal when both hold the same numeric entries.
        friend bool operator==(const Source& a, const Source& b);

    private:
        friend class FlowPoint;
        friend class FlowPointText;
        // Every signal key some measure reads by name has a slot of its own.
        static constexpr int knownKeyCount = 44;

        // A source of no entries, filled slot by slot.
        Source();
        explicit Source(QJsonObject object);
        void setSlot(int index, double value);
        std::optional<double> slot(int index) const
        {
            const int position = m_positions[size_t(index)];
            return position < 0 ? std::nullopt : std::optional<double>(m_values[position]);
        }

        QJsonObject m_object;
        std::array<qint8, knownKeyCount> m_positions; // index into m_values, -1 when absent
        QVarLengthArray<double, 12> m_values;
    };

    // The fourteen measures with rules of their own; any other name reads its own signal.
    enum class Measure {
        flirtingIntensity,
        affectionateMomentum,
        hurtPressure,
        conflictPressure,
        blameShiftPressure,
        darvoPressure,
        empathyStatements,
        escalationConflict,
        escalationStatements,
        deescalationStatements,
        consentRespect,
        controlPressure,
        verbalAbusePressure,
        repairReadiness,
    };

    FlowPoint() = default;
    // Reads one flow-point object. Never fails: a point with nothing readable has no time, no sender,
    // no sources and no top labels.
    explicit FlowPoint(const QJsonObject& object);

    std::optional<double> tsMs; // milliseconds since 1970 UTC
    std::optional<Role> role;

    // Present sources in the fixed order "metrics", "families_smoothed", "families".
    const QList<Source>& sources() const { return m_sources; }
    const QList<TopLabel>& topLabels() const { return m_topLabels; }

    // A measure of the point from 0 to 1; 0 when nothing is known.
    double metric(QStringView name) const;
    double metric(Measure measure) const;
    static std::optional<Measure> measureNamed(QStringView name);

    // The first source holding any of the keys gives the value of the first key it holds, within 0 … 1;
    // a later source is never consulted once an earlier one has a key.
    std::optional<double> signal(const QStringList& keys) const;
    // The highest top-label score among the labels of a named label family ("escalationStatements").
    std::optional<double> familyLabelSignal(QStringView family) const;
    std::optional<double> strongestFamily(const QStringList& families) const;

    // The sender a role text names ("sent", "received", "them", ...), whatever its case and with spaces
    // and tabs around it; none for any other text.
    static std::optional<Role> roleNamed(const QString& text);
    // "repairReadiness" gives "repair_readiness".
    static QString snake(QStringView name);
    // A JSON number (not true/false), or a text trimmed of spaces and tabs read as a C-locale number;
    // finite values only.
    static std::optional<double> number(const QJsonValue& value);
    // A number whose unit is guessed from its size (nanoseconds, microseconds, milliseconds or
    // seconds), or an internet date-time text without fractional seconds, in epoch milliseconds.
    static std::optional<double> timestampMs(const QJsonValue& value);

    friend bool operator==(const FlowPoint&, const FlowPoint&) = default;

private:
    // FlowPointText reads a point from its JSON text into the same members.
    friend class FlowPointText;

    // Indices into the fixed tables of FlowPoint.cpp.
    using KeySlots = std::initializer_list<int>;

    // The slot of a known signal key written in ASCII; -1 for any other key.
    static int knownKeySlot(QByteArrayView key);
    // Keeps a top label (a text trimmed of white space, dropped when empty or without a score) and
    // raises the families it belongs to.
    void addTopLabel(const QString& text, std::optional<double> score);

    std::optional<double> slotSignal(KeySlots keyList) const;
    double slotSignalOr0(KeySlots keyList) const;
    std::optional<double> family(int family) const;
    std::optional<double> strongest(std::initializer_list<int> families) const;
    double blameShift() const;
    double escalationBlend() const;

    QList<Source> m_sources;
    QList<TopLabel> m_topLabels;
    // Per label family: the highest top-label score, present when its bit is set.
    std::uint32_t m_familyPresent = 0;
    std::array<double, 17> m_familyScore {};
};

} // namespace qv
