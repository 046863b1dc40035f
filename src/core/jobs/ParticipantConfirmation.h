#pragma once

// The user's answer to "who is who": which sender is the user ("YOU") and which the other person
// ("THEM"), with optional display names and the acknowledgement of the extraction notice. Encoded
// only, with absent members left out.

#include <optional>

#include <QJsonObject>
#include <QMap>
#include <QString>

namespace qv {

struct ParticipantConfirmation
{
    struct Role
    {
        static inline const QString me = QStringLiteral("YOU");
        static inline const QString them = QStringLiteral("THEM");
    };

    QMap<QString, QString> mapping;
    std::optional<QMap<QString, QString>> displayNames;
    std::optional<QMap<QString, bool>> resolverDecisions;

    // `meName` maps to "YOU" and `themName` to "THEM"; acknowledging adds the one resolver decision
    // "acknowledge_extraction_yield": true.
    static ParticipantConfirmation make(const QString& meName, const QString& themName,
        std::optional<QMap<QString, QString>> displayNames, bool acknowledgeExtraction);

    QJsonObject toJson() const;
};

} // namespace qv
