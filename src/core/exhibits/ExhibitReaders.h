#pragma once

// The exhibit builder's own readers of the results tree. Unlike the forgiving lookup of JSONValue
// they never try another spelling of a key: each key is looked up exactly as written and each caller
// lists the spellings it accepts. What counts as a usable value differs from reader to reader, and
// that decides which of several alternative keys wins.

#include "core/report/JSONValue.h"

#include <optional>

#include <QString>
#include <QStringView>

namespace qv::ExhibitReaders {

using Keys = JSONValue::Keys;

// The member under exactly `key`, whatever it holds (null, empty text and empty list included);
// absent when the key is missing or the value is not an object.
std::optional<JSONValue> exact(const JSONValue& value, QStringView key);
// Same, through an optional value (absent stays absent).
std::optional<JSONValue> exact(const std::optional<JSONValue>& value, QStringView key);
// The first member, over the keys in order, that is truthy.
std::optional<JSONValue> either(const JSONValue& value, Keys keys);
// The first member, over the keys in order, that is present and not null (false, 0, "" and [] count).
std::optional<JSONValue> coalesce(const JSONValue& value, Keys keys);
// The first member, over the keys in order, that is an object.
std::optional<JSONValue> firstObjectOf(const JSONValue& value, Keys keys);

// true, a number other than 0 and NaN, a text of at least one character (not trimmed), any array or
// object (empty too); null and false are not.
bool isTruthy(const JSONValue& value);
// The value unless it is null.
std::optional<JSONValue> nonNull(const JSONValue& value);
// A finite number, or a text that trims to one; a Boolean is not a number here.
std::optional<double> finite(const JSONValue& value);
std::optional<double> finite(const std::optional<JSONValue>& value);
// A total numeric reading: absent gives NaN, null 0, Booleans 1 and 0, blank text 0, unreadable text
// NaN, a list of one element that element's reading, an empty list 0, longer lists and objects NaN.
double jsNumber(const std::optional<JSONValue>& value);
// A total text reading: "true"/"false", whole numbers below 1e15 as plain integers, other numbers in
// their shortest round-trip form, texts trimmed, and the empty text for lists, objects and null.
QString jsString(const JSONValue& value);
QString jsString(const std::optional<JSONValue>& value);
// jsString with every run of white space inside it turned into one space.
QString cleanText(const JSONValue& value);

} // namespace qv::ExhibitReaders
