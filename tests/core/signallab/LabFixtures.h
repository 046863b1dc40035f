/*
 * Builds SignalLabData values for tests by writing the progression as JSON and parsing it back.
 * labData is the entry point: labProgression lays its lists out under the keys the reader looks
 * for, and SignalLabData::fromProgression reads that object. List lengths are not compared here,
 * so a caller wanting whole days keeps each list as long as days.
 */
#pragma once

// Small signal-lab data sets made to order for the tests, read through the same progression reader
// the reveal uses.

#include "core/signallab/SignalLabData.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>

namespace qv::test {

struct LabCounts
{
    QList<qint64> you;
    QList<qint64> them;
};

inline QJsonArray jsonCounts(const QList<qint64>& counts)
{
    QJsonArray array;
    for (const qint64 count : counts)
        array.append(count);
    return array;
}

// The map's keys become the label names on both sides, so a label with an empty list for one
// sender still appears there.
inline QJsonObject labProgression(const QList<QDate>& days, const QList<qint64>& messagesYou,
    const QList<qint64>& messagesThem, const QMap<QString, LabCounts>& counts)
{
    QJsonArray x;
    for (const QDate& day : days)
        x.append(day.toString(Qt::ISODate));
    QJsonObject you;
    QJsonObject partner;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        you.insert(it.key(), jsonCounts(it->you));
        partner.insert(it.key(), jsonCounts(it->them));
    }
    return QJsonObject {
        {"x", x},
        {"sender_message_counts",
            QJsonObject {{"you", jsonCounts(messagesYou)}, {"partner", jsonCounts(messagesThem)}}},
        {"by_sender_counts", QJsonObject {{"you", you}, {"partner", partner}}},
    };
}

// A refused progression comes back as a default-constructed SignalLabData, not as a failure.
inline SignalLabData labData(const QList<QDate>& days, const QList<qint64>& messagesYou,
    const QList<qint64>& messagesThem, const QMap<QString, LabCounts>& counts,
    const QList<SignalLabData::TurningPoint>& turningPoints = {})
{
    const auto data = SignalLabData::fromProgression(labProgression(days, messagesYou, messagesThem, counts),
        QStringLiteral("Ana"), QStringLiteral("Ben"), turningPoints);
    return data.value_or(SignalLabData());
}

// n consecutive days from `first`.
inline QList<QDate> consecutiveDays(QDate first, int n)
{
    QList<QDate> days;
    for (int i = 0; i < n; ++i)
        days.append(first.addDays(i));
    return days;
}

inline QList<qint64> repeated(qint64 value, qsizetype n)
{
    return QList<qint64>(n, value);
}

// Midnight UTC, whatever the machine's time zone; 2024-01-01 gives 1704067200000.
inline double utcMs(QDate day)
{
    return double(QDateTime(day, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
}

} // namespace qv::test
