/*
 * Builds the who-is-who answer and turns its maps into JSON objects, one helper serving both text
 * and boolean values.
 */
#include "core/jobs/ParticipantConfirmation.h"

namespace qv {

namespace {

template <typename T> QJsonObject toObject(const QMap<QString, T>& map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

} // namespace

ParticipantConfirmation ParticipantConfirmation::make(const QString& meName, const QString& themName,
    std::optional<QMap<QString, QString>> displayNames, bool acknowledgeExtraction)
{
    ParticipantConfirmation confirmation;
    // The map is keyed by sender name, so the two names must differ: with equal names the second
    // insert replaces the first and only "THEM" remains.
    confirmation.mapping.insert(meName, Role::me);
    confirmation.mapping.insert(themName, Role::them);
    confirmation.displayNames = std::move(displayNames);
    if (acknowledgeExtraction)
        confirmation.resolverDecisions
            = QMap<QString, bool> { { QStringLiteral("acknowledge_extraction_yield"), true } };
    return confirmation;
}

QJsonObject ParticipantConfirmation::toJson() const
{
    QJsonObject object { { QStringLiteral("mapping"), toObject(mapping) } };
    // Presence decides, not content: an empty map that is set is still written, as an empty
    // object.
    if (displayNames)
        object.insert(QStringLiteral("displayNames"), toObject(*displayNames));
    if (resolverDecisions)
        object.insert(QStringLiteral("resolverDecisions"), toObject(*resolverDecisions));
    return object;
}

} // namespace qv
