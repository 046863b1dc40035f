/*
 * Reads typed members from one JSON object and keeps a single success flag for the whole record.
 * An optional reader returns nothing both for an absent member and for a wrong type, but only the
 * wrong type clears the flag. The required readers build on the optional ones and clear it for
 * absence too. No reader sets the flag again, so callers check ok() after the last read.
 */
#include "core/jobs/StrictJsonObject.h"

#include <cmath>

namespace qv {

// For a value that is not an object, toObject gives an empty one, so later reads simply find every
// member absent while the flag stays false.
StrictJsonObject::StrictJsonObject(const QJsonValue& value)
    : m_object(value.toObject())
    , m_ok(value.isObject())
{ }

QJsonValue StrictJsonObject::member(const char* key) const
{
    // A missing key gives an undefined value, which is how the readers recognise absence.
    return m_object.value(QLatin1String(key));
}

std::optional<qint64> StrictJsonObject::wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // 2^63 itself does not fit; everything below it that is whole does.
    constexpr double limit = 9223372036854775808.0;
    // The range is lopsided because -2^63 fits in the type and 2^63 does not. 3.0 passes as 3,
    // while 3.5 is refused.
    if (!std::isfinite(number) || std::trunc(number) != number || number < -limit || number >= limit)
        return std::nullopt;
    // Taken from the JSON value and not cast from the double, which is exact only up to 2^53:
    // 9007199254740993 would turn into 9007199254740992.
    return value.toInteger();
}

std::optional<QString> StrictJsonObject::text(const char* key)
{
    const QJsonValue value = member(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        return fail<QString>();
    return value.toString();
}

std::optional<qint64> StrictJsonObject::integer(const char* key)
{
    const QJsonValue value = member(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const std::optional<qint64> whole = wholeNumber(value);
    if (!whole)
        return fail<qint64>();
    return whole;
}

std::optional<double> StrictJsonObject::number(const char* key)
{
    const QJsonValue value = member(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble())
        return fail<double>();
    return value.toDouble();
}

std::optional<bool> StrictJsonObject::boolean(const char* key)
{
    const QJsonValue value = member(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isBool())
        return fail<bool>();
    return value.toBool();
}

std::optional<QStringList> StrictJsonObject::textList(const char* key)
{
    // An element that is not a string makes list fail, so ["a", 1] is refused whole and not cut to
    // ["a"]. An empty array gives an empty list, which differs from an absent one.
    const std::optional<QList<QString>> items = list<QString>(key, [](const QJsonValue& element) {
        return element.isString() ? std::optional<QString>(element.toString()) : std::nullopt;
    });
    if (!items)
        return std::nullopt;
    return QStringList(*items);
}

std::optional<QList<qint64>> StrictJsonObject::integerList(const char* key)
{
    return list<qint64>(key, &StrictJsonObject::wholeNumber);
}

std::optional<QMap<QString, QString>> StrictJsonObject::textMap(const char* key)
{
    const QJsonValue value = member(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isObject())
        return fail<QMap<QString, QString>>();
    QMap<QString, QString> map;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One value that is not a string discards the entries gathered so far.
        if (!it.value().isString())
            return fail<QMap<QString, QString>>();
        map.insert(it.key(), it.value().toString());
    }
    return map;
}

QString StrictJsonObject::requiredText(const char* key)
{
    // An empty string counts as present and passes.
    const std::optional<QString> value = text(key);
    if (!value)
        m_ok = false;
    return value.value_or(QString());
}

qint64 StrictJsonObject::requiredInteger(const char* key)
{
    // The fallback 0 looks like a real 0; only ok() tells them apart.
    const std::optional<qint64> value = integer(key);
    if (!value)
        m_ok = false;
    return value.value_or(0);
}

bool StrictJsonObject::requiredBoolean(const char* key)
{
    const std::optional<bool> value = boolean(key);
    if (!value)
        m_ok = false;
    return value.value_or(false);
}

} // namespace qv
