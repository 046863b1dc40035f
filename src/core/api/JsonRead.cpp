/*
 * Reads single members out of a JSON object with strict types. The member readers share one
 * pattern: fetch the value, return nothing if it is absent, throw through mismatch() if its type
 * is wrong, and otherwise convert it. integer() leaves the number test to wholeNumber(), which
 * reports failure as an absent value instead of throwing.
 */
#include "core/api/JsonRead.h"

#include <cmath>

#include <QJsonArray>

namespace qv::JsonRead {

namespace {

bool absent(const QJsonValue& value)
{
    // A missing key comes back from QJsonObject::value() as undefined, an explicit null as null;
    // both count as absent.
    return value.isUndefined() || value.isNull();
}

[[noreturn]] void mismatch(const QString& key, const char* expected)
{
    throw JsonDecodeError(QStringLiteral("\"%1\" is not %2.").arg(key, QString::fromLatin1(expected)));
}

} // namespace

// `what` names the value in the error message, since a bare value has no key to report.
QJsonObject object(const QJsonValue& value, const char* what)
{
    if (!value.isObject())
        throw JsonDecodeError(QStringLiteral("%1 is not a JSON object.").arg(QString::fromLatin1(what)));
    return value.toObject();
}

std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // 3.0 gives 3, while 3.5 is refused because trunc() changes it.
    const double number = value.toDouble();
    // Beyond 2^63 a double no longer names one integer.
    if (!std::isfinite(number) || std::trunc(number) != number || std::abs(number) >= 9.2e18)
        return std::nullopt;
    // The bound of 9.2e18 lies just under 2^63, about 9.223e18, so this conversion cannot
    // overflow.
    return qint64(number);
}

std::optional<QString> text(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (absent(value))
        return std::nullopt;
    if (!value.isString())
        mismatch(key, "text");
    return value.toString();
}

std::optional<qint64> integer(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (absent(value))
        return std::nullopt;
    // Absence was settled above, so an empty result here can only mean a wrong type or an unusable
    // number.
    const std::optional<qint64> whole = wholeNumber(value);
    if (!whole)
        mismatch(key, "an integer");
    return whole;
}

std::optional<double> number(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (absent(value))
        return std::nullopt;
    if (!value.isDouble())
        mismatch(key, "a number");
    return value.toDouble();
}

std::optional<bool> boolean(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (absent(value))
        return std::nullopt;
    if (!value.isBool())
        mismatch(key, "a Boolean");
    return value.toBool();
}

std::optional<QStringList> textList(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (absent(value))
        return std::nullopt;
    if (!value.isArray())
        mismatch(key, "a list");
    QStringList list;
    // One element that is not text, null included, fails the whole list; an empty array gives an
    // empty list, which differs from an absent one.
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString())
            mismatch(key, "a list of text");
        list.append(element.toString());
    }
    return list;
}

std::optional<QString> textOrAbsent(const QJsonValue& value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace qv::JsonRead
