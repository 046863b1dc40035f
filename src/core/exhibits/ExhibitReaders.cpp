/*
 * Looks up members of a JSONValue tree and converts single values to numbers or text. The key
 * searches all go through exact and differ only in the test a member must pass before the search
 * stops. Of the converters, finite answers with absence when there is no usable number, whereas
 * jsNumber and jsString have a result for every kind of value.
 */
#include "core/exhibits/ExhibitReaders.h"

#include "core/report/JSONReaders.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qv::ExhibitReaders {

std::optional<JSONValue> exact(const JSONValue& value, QStringView key)
{
    if (!value.isObject())
        return std::nullopt;
    return value.member(key);
}

std::optional<JSONValue> exact(const std::optional<JSONValue>& value, QStringView key)
{
    return value ? exact(*value, key) : std::nullopt;
}

// A falsy member does not end the search. With {"a": 0, "b": 5} and the keys a, b this returns 5,
// where coalesce returns the 0.
std::optional<JSONValue> either(const JSONValue& value, Keys keys)
{
    for (const QStringView key : keys) {
        if (auto member = exact(value, key); member && isTruthy(*member))
            return member;
    }
    return std::nullopt;
}

// Only null and missing members are passed over, so an explicit false or 0 under an earlier key
// wins over a later one.
std::optional<JSONValue> coalesce(const JSONValue& value, Keys keys)
{
    for (const QStringView key : keys) {
        if (auto member = exact(value, key); member && !member->isNull())
            return member;
    }
    return std::nullopt;
}

// A member of another kind is skipped rather than ending the search, so a text under the first key
// does not hide an object under the second.
std::optional<JSONValue> firstObjectOf(const JSONValue& value, Keys keys)
{
    for (const QStringView key : keys) {
        if (auto member = exact(value, key); member && member->isObject())
            return member;
    }
    return std::nullopt;
}

bool isTruthy(const JSONValue& value)
{
    switch (value.kind()) {
    case JSONValue::Kind::Bool:
        return value.rawBool();
    case JSONValue::Kind::Number: {
        const double number = value.rawNumber();
        // NaN compares unequal to 0, so it needs its own test to count as false.
        return number != 0 && !std::isnan(number);
    }
    case JSONValue::Kind::String:
        // Only the length matters: "0" and a single space are both truthy.
        return !value.rawString().isEmpty();
    case JSONValue::Kind::Array:
    case JSONValue::Kind::Object:
        return true;
    case JSONValue::Kind::Null:
        break;
    }
    return false;
}

std::optional<JSONValue> nonNull(const JSONValue& value)
{
    if (value.isNull())
        return std::nullopt;
    return value;
}

std::optional<double> finite(const JSONValue& value)
{
    // Stays empty for Booleans, null, lists and objects, which therefore end as absent.
    std::optional<double> number;
    if (value.isNumber()) {
        number = value.rawNumber();
    } else if (value.isString()) {
        const QString trimmed = value.rawString().trimmed();
        // Blank text is absent here, while jsNumber reads it as 0.
        if (trimmed.isEmpty())
            return std::nullopt;
        number = numericReading(trimmed);
    }
    // Tested after both branches, so a number and a text reading meet the same condition.
    if (number && std::isfinite(*number))
        return number;
    return std::nullopt;
}

std::optional<double> finite(const std::optional<JSONValue>& value)
{
    return value ? finite(*value) : std::nullopt;
}

double jsNumber(const std::optional<JSONValue>& value)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    if (!value)
        return nan;
    switch (value->kind()) {
    case JSONValue::Kind::Null:
        return 0;
    case JSONValue::Kind::Bool:
        return value->rawBool() ? 1 : 0;
    case JSONValue::Kind::Number:
        return value->rawNumber();
    case JSONValue::Kind::String: {
        const QString trimmed = value->rawString().trimmed();
        if (trimmed.isEmpty())
            return 0;
        return numericReading(trimmed).value_or(nan);
    }
    case JSONValue::Kind::Array:
        if (value->size() == 0)
            return 0;
        // The reading recurses into the single element, so [[5]] gives 5 and [null] gives 0.
        if (value->size() == 1)
            return jsNumber(value->at(0));
        return nan;
    case JSONValue::Kind::Object:
        break;
    }
    return nan;
}

QString jsString(const JSONValue& value)
{
    switch (value.kind()) {
    case JSONValue::Kind::Bool:
        return value.rawBool() ? QStringLiteral("true") : QStringLiteral("false");
    case JSONValue::Kind::Number: {
        const double number = value.rawNumber();
        // Whole doubles below 1e15 are exact and fit a long long, so the cast loses nothing: 3.0
        // prints as "3".
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
            return QString::number(static_cast<long long>(number));
        // Shortest text that reads back to the same value ("2.5", "1e+20", "nan", "inf").
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
        return QString::fromLatin1(buffer, result.ptr - buffer);
    }
    case JSONValue::Kind::String:
        return value.rawString().trimmed();
    case JSONValue::Kind::Array:
    case JSONValue::Kind::Object:
    case JSONValue::Kind::Null:
        break;
    }
    return QString();
}

QString jsString(const std::optional<JSONValue>& value)
{
    return value ? jsString(*value) : QString();
}

QString cleanText(const JSONValue& value)
{
    // Lists, objects and null arrive here as empty text and stay empty.
    return jsString(value).simplified();
}

} // namespace qv::ExhibitReaders
