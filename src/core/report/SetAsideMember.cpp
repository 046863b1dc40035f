/*
 * Holds one member as JSON bytes and parses them anew at each request, either alone or to put the
 * member back into an object.
 */
#include "core/report/SetAsideMember.h"

#include "core/report/ReportTextBound.h"

#include <utility>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qv {

SetAsideMember SetAsideMember::ofText(const QString& key, QByteArray text)
{
    return SetAsideMember {key, std::move(text)};
}

std::optional<QJsonValue> SetAsideMember::value() const
{
    if (text.isEmpty())
        return std::nullopt;
    // Read as the only element of a list, so a value of any kind reads.
    QByteArray list;
    list.reserve(text.size() + 2);
    list.append('[').append(text).append(']');
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(list, &error);
    // The parsed document does not need these bytes, so they are freed before the value is
    // bounded.
    list = QByteArray();
    // The size test refuses text that is valid only inside the brackets: "1,2" would read as two
    // elements.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return ReportTextBound::bounded(document.array().at(0));
}

std::optional<JSONValue> SetAsideMember::restoredInto(const JSONValue& object) const
{
    if (!object.isObject())
        return std::nullopt;
    const std::optional<QJsonValue> member = value();
    if (!member)
        return std::nullopt;
    // The insert changes a copy, not `object`, and replaces a member already under `key`.
    QJsonObject whole = object.anyValue().toObject();
    whole.insert(key, *member);
    return JSONValue(QJsonValue(whole));
}

} // namespace qv
