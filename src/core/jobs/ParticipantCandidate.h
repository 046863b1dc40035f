#pragma once

// One sender name the service found in the uploaded file, with its message count and a few sample
// lines, offered to the user in the who-is-who picker. Read leniently: only a value that is not an
// object fails; each member falls back on its own.

#include <optional>

#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace qv {

struct ParticipantCandidate
{
    // The longest sample line kept: the picker shows one in at most two lines. The name is kept whole,
    // as the choice is sent back by it.
    static constexpr qsizetype maximumSampleLength = 1'000;

    QString name;
    std::optional<qint64> messageCount;
    QStringList samples;

    bool operator==(const ParticipantCandidate&) const = default;

    // The identity of a candidate.
    const QString& id() const { return name; }

    static std::optional<ParticipantCandidate> fromJson(const QJsonValue& value);
};

} // namespace qv
