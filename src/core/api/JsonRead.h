#pragma once

// Strict readers of one JSON member: a missing or null member is absent, a member of the wrong JSON
// type throws JsonDecodeError (which fails the record that holds it). Keys are used exactly as
// written. An integer is a whole JSON number, held as a 64-bit integer.

#include "core/api/JsonDecodeError.h"

#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace qv::JsonRead {

QJsonObject object(const QJsonValue& value, const char* what);

std::optional<QString> text(const QJsonObject& object, const QString& key);
std::optional<qint64> integer(const QJsonObject& object, const QString& key);
std::optional<double> number(const QJsonObject& object, const QString& key);
std::optional<bool> boolean(const QJsonObject& object, const QString& key);
std::optional<QStringList> textList(const QJsonObject& object, const QString& key);

// A whole number as an integer; absent for anything else (a fraction included).
std::optional<qint64> wholeNumber(const QJsonValue& value);

// Lenient forms for records that fall back to a default: absent on any mismatch, never throws.
std::optional<QString> textOrAbsent(const QJsonValue& value);

} // namespace qv::JsonRead
