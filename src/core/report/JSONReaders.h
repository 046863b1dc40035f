#pragma once

// Readers shared by every decoder of report data. Numbers in text are read by the C locale's rules
// whatever the user's locale; timestamps accept only the internet date-time form (Qt's own ISO
// parser accepts far more, such as a bare date); typed integer fields take only integral numbers in
// range, so 2.5 or 1e300 under an integer key reads as absent instead of a truncated guess.

#include <optional>

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace qv {

// The whole text read as a C-locale strtod number (sign, digits, point, exponent, hexadecimal,
// inf, infinity, nan). Leading white space or anything left over fails; nothing is trimmed.
std::optional<double> numericReading(QStringView text);

// An internet date-time ("2024-05-01T12:30:00Z", "2024-05-01T12:30:00.250+02:00"), with or without
// fractional seconds, as a UTC QDateTime; anything else (a bare date included) gives nothing.
std::optional<QDateTime> flexibleDate(QStringView text);

// Strict typed readings of one generic JSON value, as a typed decoder reads a field: the value must
// already be of the type (no conversion from text, true is not a number).
std::optional<QString> readText(const QJsonValue& value);
std::optional<double> readNumber(const QJsonValue& value);
// A number that is integral and fits in 64 bits.
std::optional<qint64> readInteger(const QJsonValue& value);
std::optional<bool> readBool(const QJsonValue& value);
// A list whose every element is text; absent when it is not a list or any element is not text.
std::optional<QStringList> readTextList(const QJsonValue& value);

// The same readings of the member `key` of an object; absent when the key is missing or null too.
inline std::optional<QString> readText(const QJsonObject& object, QLatin1StringView key)
{
    return readText(object.value(key));
}
inline std::optional<double> readNumber(const QJsonObject& object, QLatin1StringView key)
{
    return readNumber(object.value(key));
}
inline std::optional<qint64> readInteger(const QJsonObject& object, QLatin1StringView key)
{
    return readInteger(object.value(key));
}
inline std::optional<bool> readBool(const QJsonObject& object, QLatin1StringView key)
{
    return readBool(object.value(key));
}
// A text list field, empty when missing or unreadable.
inline QStringList readTextListOrEmpty(const QJsonObject& object, QLatin1StringView key)
{
    return readTextList(object.value(key)).value_or(QStringList());
}

} // namespace qv
