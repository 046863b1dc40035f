/*
 * Wraps Qt JSON values in a kind tag and reads them leniently. The kind is settled at construction
 * and the readers branch on it, so a value of the wrong kind gives a neutral or absent result
 * instead of an error. Forgiving lookups run from operator[] through nonEmptyMember and member to
 * findMember, and the readers over several keys repeat that lookup until one key gives a usable
 * reading. Children stay plain Qt values inside the parent and are wrapped only when handed out.
 */
#include "core/report/JSONValue.h"

#include "core/report/JSONReaders.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace qv {

namespace {

JSONValue::Kind kindOf(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return JSONValue::Kind::String;
    case QJsonValue::Double:
        return JSONValue::Kind::Number;
    case QJsonValue::Bool:
        return JSONValue::Kind::Bool;
    case QJsonValue::Array:
        return JSONValue::Kind::Array;
    case QJsonValue::Object:
        return JSONValue::Kind::Object;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return JSONValue::Kind::Null;
}

// Composing leaves ASCII text as it is, which lets callers avoid the cost of normalizing.
bool isAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() > 0x7f)
            return false;
    }
    return true;
}

// Unicode text equality: the same characters, or the same after composing.
bool sameText(QStringView a, QStringView b)
{
    if (a == b)
        return true;
    // Two ASCII texts that differ stay different after composing. Other texts may still match: "é"
    // as the single U+00E9 and as "e" plus U+0301 both compose to U+00E9.
    if (isAscii(a) && isAscii(b))
        return false;
    return a.toString().normalized(QString::NormalizationForm_C)
        == b.toString().normalized(QString::NormalizationForm_C);
}

// Empty text counts as blank too, since the loop finds nothing to object to.
bool isBlank(QStringView text)
{
    for (QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// A member under exactly `key`, up to canonical equivalence; Undefined when missing.
QJsonValue findMember(const QJsonObject& object, QStringView key)
{
    QJsonValue found = object.value(key);
    // An exact hit wins, even when it holds null. An ASCII key stops here whether found or not, so
    // the scan over all members runs only for a non-ASCII key that missed.
    if (!found.isUndefined() || isAscii(key))
        return found;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (sameText(it.key(), key))
            return it.value();
    }
    return QJsonValue(QJsonValue::Undefined);
}

// The value must not be NaN, which would pass both range checks and reach a cast with no defined
// result; intValue filters it out first.
qint64 truncatedToInt64(double value)
{
    // This is 2^63, one more than the largest qint64, and exact as a double. Hence >= at the top,
    // but a strict < at the bottom, where -2^63 itself still fits.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value < -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

// Upper-cases the first character (its full mapping, so "ß" becomes "SS"), keeps the rest.
QString withFirstUpper(QStringView text, bool lowerRest)
{
    if (text.isEmpty())
        return QString();
    // A character outside the basic plane takes two UTF-16 units; cutting between them would hand
    // toUpper half a character.
    const qsizetype firstLength = text.front().isHighSurrogate() && text.size() > 1 ? 2 : 1;
    const QStringView rest = text.mid(firstLength);
    // With lowerRest a piece such as "URL" becomes "Url", as camelCased needs. humanize passes
    // false because its text has already been lower-cased by snakeCased.
    return text.left(firstLength).toString().toUpper() + (lowerRest ? rest.toString().toLower() : rest.toString());
}

bool isAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

const QList<QStringView>& elementTextKeys()
{
    // The order is the priority: an object with both "label" and "name" is shown by its label,
    // provided that one is readable.
    static const QList<QStringView> keys { u"label", u"title", u"text", u"summary", u"state", u"name" };
    return keys;
}

} // namespace

// m_value is chosen by reading m_kind, which works only while the class declares m_kind first. An
// undefined value is stored as null, so no JSONValue built here carries Undefined.
JSONValue::JSONValue(const QJsonValue& value)
    : m_kind(kindOf(value))
    , m_value(m_kind == Kind::Null ? QJsonValue(QJsonValue::Null) : value)
{ }

// Nothing checks that the kind fits the value; the factories below must pass matching pairs.
JSONValue::JSONValue(Kind kind, QJsonValue value)
    : m_kind(kind)
    , m_value(std::move(value))
{ }

JSONValue JSONValue::fromString(const QString& text)
{
    return JSONValue(Kind::String, QJsonValue(text));
}

JSONValue JSONValue::fromNumber(double number)
{
    return JSONValue(Kind::Number, QJsonValue(number));
}

JSONValue JSONValue::fromBool(bool value)
{
    return JSONValue(Kind::Bool, QJsonValue(value));
}

// Null elements are kept as JSON nulls, so each element keeps its position.
JSONValue JSONValue::fromArray(const QList<JSONValue>& elements)
{
    QJsonArray array;
    for (const JSONValue& element : elements)
        array.append(element.m_value);
    return JSONValue(Kind::Array, QJsonValue(array));
}

JSONValue JSONValue::fromObject(const QList<std::pair<QString, JSONValue>>& members)
{
    QJsonObject object;
    // A repeated key keeps its last value. Inserting Undefined would remove the key, but a Null
    // element is stored as a real null and so stays a member.
    for (const auto& [key, value] : members)
        object.insert(key, value.m_value);
    return JSONValue(Kind::Object, QJsonValue(object));
}

// Tries the text as a whole object or array first, then once more inside brackets, because
// QJsonDocument takes only those two at the top level. So 42 is parsed again as [42] and its
// single element returned.
JSONValue JSONValue::parse(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error == QJsonParseError::NoError)
        return document.isObject() ? JSONValue(QJsonValue(document.object())) : JSONValue(QJsonValue(document.array()));
    // A document that is one scalar reads as that scalar.
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + json + "]", &error);
    // The size check rejects text that becomes valid only through the brackets: "1,2" would give
    // two elements and empty text none.
    if (error.error != QJsonParseError::NoError || wrapped.array().size() != 1)
        return JSONValue();
    return JSONValue(wrapped.array().at(0));
}

QString JSONValue::rawString() const
{
    return m_kind == Kind::String ? m_value.toString() : QString();
}

double JSONValue::rawNumber() const
{
    return m_kind == Kind::Number ? m_value.toDouble() : 0.0;
}

bool JSONValue::rawBool() const
{
    return m_kind == Kind::Bool && m_value.toBool();
}

qsizetype JSONValue::size() const
{
    if (m_kind == Kind::Array)
        return m_value.toArray().size();
    if (m_kind == Kind::Object)
        return m_value.toObject().size();
    return 0;
}

JSONValue JSONValue::at(qsizetype index) const
{
    if (m_kind != Kind::Array)
        return JSONValue();
    const QJsonArray array = m_value.toArray();
    if (index < 0 || index >= array.size())
        return JSONValue();
    return JSONValue(array.at(index));
}

std::optional<JSONValue> JSONValue::member(QStringView key) const
{
    if (m_kind != Kind::Object)
        return std::nullopt;
    // Undefined is the sign of a missing key. A stored null is found and comes back as a present
    // JSONValue of kind Null.
    const QJsonValue found = findMember(m_value.toObject(), key);
    if (found.isUndefined())
        return std::nullopt;
    return JSONValue(found);
}

QStringList JSONValue::keys() const
{
    return m_kind == Kind::Object ? m_value.toObject().keys() : QStringList();
}

QList<std::pair<QString, JSONValue>> JSONValue::members() const
{
    QList<std::pair<QString, JSONValue>> result;
    if (m_kind != Kind::Object)
        return result;
    const QJsonObject object = m_value.toObject();
    result.reserve(object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        result.append({ it.key(), JSONValue(it.value()) });
    return result;
}

// Only the container's own size counts, so [null] is not empty. As 0 and false are not empty
// either, operator[] returns them like any other finding.
bool JSONValue::isEmpty() const
{
    switch (m_kind) {
    case Kind::String:
        return isBlank(m_value.toString());
    case Kind::Number:
    case Kind::Bool:
        return false;
    case Kind::Array:
    case Kind::Object:
        return size() == 0;
    case Kind::Null:
        break;
    }
    return true;
}

// Text comes back untrimmed, and blank text is absent. Numbers take the display form of the
// current locale, for example "1,234" for 1234 in US English, so use rawNumber or doubleValue for
// arithmetic.
std::optional<QString> JSONValue::stringValue() const
{
    switch (m_kind) {
    case Kind::String: {
        QString text = m_value.toString();
        if (isBlank(text))
            return std::nullopt;
        return text;
    }
    case Kind::Number:
        return formatted(m_value.toDouble());
    case Kind::Bool:
        return m_value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    default:
        return std::nullopt;
    }
}

std::optional<double> JSONValue::doubleValue() const
{
    switch (m_kind) {
    case Kind::Number:
        return m_value.toDouble();
    case Kind::Bool:
        return m_value.toBool() ? 1.0 : 0.0;
    case Kind::String:
        // Text goes to numericReading, which may find no number in it; the result is then absent
        // rather than 0.
        return numericReading(m_value.toString());
    default:
        return std::nullopt;
    }
}

// Fractions are cut toward zero, so -2.9 gives -2, and finite values beyond the range stop at its
// ends, so 1e30 gives the largest qint64. The finite check must come before the cast.
std::optional<qint64> JSONValue::intValue() const
{
    const std::optional<double> number = doubleValue();
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return truncatedToInt64(*number);
}

std::optional<bool> JSONValue::boolValue() const
{
    if (m_kind == Kind::Bool)
        return m_value.toBool();
    // Every number but zero reads as true, NaN included. Text has no Boolean reading, not even
    // "true".
    if (m_kind == Kind::Number)
        return m_value.toDouble() != 0.0 || std::isnan(m_value.toDouble());
    return std::nullopt;
}

// Absent means another kind; an empty array gives a present, empty list.
std::optional<QList<JSONValue>> JSONValue::arrayValue() const
{
    if (m_kind != Kind::Array)
        return std::nullopt;
    const QJsonArray array = m_value.toArray();
    QList<JSONValue> elements;
    elements.reserve(array.size());
    for (const QJsonValue& element : array)
        elements.append(JSONValue(element));
    return elements;
}

std::optional<QMap<QString, JSONValue>> JSONValue::objectValue() const
{
    if (m_kind != Kind::Object)
        return std::nullopt;
    QMap<QString, JSONValue> members;
    const QJsonObject object = m_value.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        members.insert(it.key(), JSONValue(it.value()));
    return members;
}

std::optional<JSONValue> JSONValue::nonEmptyMember(QStringView key) const
{
    std::optional<JSONValue> found = member(key);
    // A blank or null entry is treated like a missing one, which lets operator[] go on to the
    // other spelling of the key.
    if (found && !found->isEmpty())
        return found;
    return std::nullopt;
}

std::optional<JSONValue> JSONValue::operator[](QStringView key) const
{
    if (m_kind != Kind::Object)
        return std::nullopt;
    if (m_value.toObject().isEmpty())
        return std::nullopt;
    if (std::optional<JSONValue> found = nonEmptyMember(key))
        return found;
    // Most keys are one lower-case word, spelt alike both ways: the other forms are made only for a
    // key that has them (a capital for snake_case, an underscore for camelCase), as readers look up
    // keys hundreds of thousands of times over a long list.
    const bool hasCapital = std::any_of(key.begin(), key.end(), [](QChar c) { return c.isUpper() || c.isSurrogate(); });
    // A capital outside the basic plane cannot be recognized from one UTF-16 unit, so a surrogate
    // also leads here and snakeCased decides. If it changes nothing, the comparison with the key
    // saves a second lookup.
    if (hasCapital) {
        if (const QString form = snakeCased(key); form != key) {
            if (std::optional<JSONValue> found = nonEmptyMember(form))
                return found;
        }
    }
    // Tested apart from the capitals, so a key with both a capital and an underscore tries its
    // snake_case form first and then its camelCase form.
    if (key.contains(u'_')) {
        if (const QString form = camelCased(key); form != key) {
            if (std::optional<JSONValue> found = nonEmptyMember(form))
                return found;
        }
    }
    return std::nullopt;
}

// These templates are defined here and not in the header, so only code in this file can
// instantiate them. The public overloads below do so for both kinds of key list.
template <typename Range> std::optional<JSONValue> JSONValue::firstOf(const Range& keys) const
{
    for (const auto& key : keys) {
        if (std::optional<JSONValue> found = (*this)[key])
            return found;
    }
    return std::nullopt;
}

template <typename Range> std::optional<QString> JSONValue::stringOf(const Range& keys) const
{
    for (const auto& key : keys) {
        const std::optional<JSONValue> found = (*this)[key];
        if (!found)
            continue;
        // A member that is present but has no text, such as an object, does not end the search as
        // it would in firstOf; the next key gets its turn.
        if (std::optional<QString> text = found->stringValue())
            return text;
    }
    return std::nullopt;
}

template <typename Range> std::optional<double> JSONValue::numberOf(const Range& keys) const
{
    for (const auto& key : keys) {
        const std::optional<JSONValue> found = (*this)[key];
        if (!found)
            continue;
        // Text without a numeric reading is passed over in the same way, so a later key can still
        // supply the number.
        if (std::optional<double> number = found->doubleValue())
            return number;
    }
    return std::nullopt;
}

template <typename Range> std::optional<qint64> JSONValue::integerOf(const Range& keys) const
{
    for (const auto& key : keys) {
        const std::optional<JSONValue> found = (*this)[key];
        if (!found)
            continue;
        // intValue refuses non-finite numbers, so such a member also moves the search on.
        if (std::optional<qint64> number = found->intValue())
            return number;
    }
    return std::nullopt;
}

template <typename Range> QList<JSONValue> JSONValue::arrayOf(const Range& keys) const
{
    for (const auto& key : keys) {
        const std::optional<JSONValue> found = (*this)[key];
        // The lookup has already dropped empty arrays, so one found here has at least one element,
        // though that may be null. The kind check guarantees that arrayValue holds a list to
        // dereference.
        if (found && found->isArray())
            return *found->arrayValue();
    }
    return {};
}

// Gathers the readable texts of the first array that yields one. For example ["a", " ", 2,
// {"label": "b"}] gives "a", "2" and "b" in an English locale. Unreadable elements are dropped, so
// positions in the result need not match those in the array.
template <typename Range> QStringList JSONValue::stringsOf(const Range& keys) const
{
    for (const auto& key : keys) {
        const std::optional<JSONValue> found = (*this)[key];
        if (!found || !found->isArray())
            continue;
        QStringList texts;
        const QJsonArray array = found->m_value.toArray();
        for (const QJsonValue& raw : array) {
            const JSONValue element(raw);
            // Inside this switch, continue goes on to the next element, while break falls through
            // to the object reading below. Blank strings, nulls and nested arrays also get there
            // but add nothing, because a lookup on a non-object finds no member.
            switch (element.kind()) {
            case Kind::String:
                if (!isBlank(raw.toString())) {
                    texts.append(raw.toString());
                    continue;
                }
                break;
            case Kind::Number:
                texts.append(formatted(raw.toDouble()));
                continue;
            case Kind::Bool:
                texts.append(raw.toBool() ? QStringLiteral("Yes") : QStringLiteral("No"));
                continue;
            default:
                break;
            }
            if (std::optional<QString> text = element.stringOf(elementTextKeys()))
                texts.append(*text);
        }
        // An array without a single usable text counts as no answer, and the next key is tried.
        if (!texts.isEmpty())
            return texts;
    }
    return {};
}

// Each reader has one overload for key lists written in place and one for a QStringList. Both
// forward to the same template, so a change of rule belongs there.
std::optional<JSONValue> JSONValue::first(Keys keys) const
{
    return firstOf(keys);
}
std::optional<QString> JSONValue::string(Keys keys) const
{
    return stringOf(keys);
}
std::optional<double> JSONValue::number(Keys keys) const
{
    return numberOf(keys);
}
std::optional<qint64> JSONValue::integer(Keys keys) const
{
    return integerOf(keys);
}
QList<JSONValue> JSONValue::array(Keys keys) const
{
    return arrayOf(keys);
}
QStringList JSONValue::strings(Keys keys) const
{
    return stringsOf(keys);
}

std::optional<JSONValue> JSONValue::first(const QStringList& keys) const
{
    return firstOf(keys);
}
std::optional<QString> JSONValue::string(const QStringList& keys) const
{
    return stringOf(keys);
}
std::optional<double> JSONValue::number(const QStringList& keys) const
{
    return numberOf(keys);
}
std::optional<qint64> JSONValue::integer(const QStringList& keys) const
{
    return integerOf(keys);
}
QList<JSONValue> JSONValue::array(const QStringList& keys) const
{
    return arrayOf(keys);
}
QStringList JSONValue::strings(const QStringList& keys) const
{
    return stringsOf(keys);
}

QString JSONValue::formatted(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("\u2014");
    const QLocale locale;
    // The bound also keeps the cast within qint64. Larger whole numbers take the fraction path
    // below, which strips their zeros again.
    if (value == std::round(value) && std::fabs(value) < 1e9)
        return locale.toString(qint64(value));
    // Anything that rounds to zero thousandths is printed as a plain 0; otherwise -0.0004 could
    // come out with a minus sign before a zero.
    if (std::round(value * 1000.0) == 0.0)
        return locale.toString(qint64(0));
    QString text = locale.toString(value, 'f', 3);
    const QString point = locale.decimalPoint();
    // The zero digit depends on the locale and may take more than one UTF-16 unit, hence the chop
    // by its size.
    const QString zero = locale.zeroDigit();
    // Zeros are stripped only behind a decimal point, since stripping them from a whole number
    // would turn 100 into 1. So "12.500" becomes "12.5", and 2.9999, printed as "3.000", ends as
    // "3" once the bare point is gone.
    if (text.contains(point)) {
        while (text.endsWith(zero))
            text.chop(zero.size());
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

// Every capital gets its own underscore, with no special case for initials or the first letter:
// "userID" gives "user_i_d" and "HealthScore" gives "_health_score".
QString JSONValue::snakeCased(QStringView key)
{
    QString result;
    result.reserve(key.size() + 4);
    for (qsizetype i = 0; i < key.size(); ++i) {
        // Only a complete surrogate pair is read as one character; a lone half is copied through
        // unchanged.
        const bool pair = key[i].isHighSurrogate() && i + 1 < key.size() && key[i + 1].isLowSurrogate();
        const QStringView character = key.mid(i, pair ? 2 : 1);
        const char32_t codePoint = pair ? QChar::surrogateToUcs4(key[i], key[i + 1]) : key[i].unicode();
        if (QChar::isUpper(codePoint)) {
            result.append(u'_');
            result.append(character.toString().toLower());
        } else {
            result.append(character);
        }
        // Steps over the low half, which was handled together with the high one.
        if (pair)
            ++i;
    }
    return result;
}

QString JSONValue::camelCased(QStringView key)
{
    // Leading, trailing and doubled underscores vanish here, so "_health__score" gives
    // "healthScore". A key of nothing but underscores has no pieces and is returned as it came.
    const QList<QStringView> pieces = key.split(u'_', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return key.toString();
    // The first piece keeps its own case, while later ones are recased in full: "Health_SCORE"
    // gives "HealthScore".
    QString result = pieces.front().toString();
    for (qsizetype i = 1; i < pieces.size(); ++i)
        result += withFirstUpper(pieces[i], true);
    return result;
}

QString JSONValue::humanize(QStringView key)
{
    QString text = snakeCased(key);
    text.replace(u'_', u' ');
    QString collapsed;
    collapsed.reserve(text.size());
    for (QChar c : text) {
        // Underscores next to capitals or to each other leave runs of spaces; each run shrinks to
        // one, which the hyphen step below relies on.
        if (c == u' ' && collapsed.endsWith(u' '))
            continue;
        collapsed.append(c);
    }
    QString joined;
    joined.reserve(collapsed.size());
    for (qsizetype i = 0; i < collapsed.size(); ++i) {
        joined.append(collapsed[i]);
        // Closes the gap that snakeCased opens after a hyphen: "Follow-Up" has become " follow-
        // up" by now, and skipping that space gives " follow-up". A dash with spaces on both sides
        // stays, because the character before it is not a letter or digit.
        if (collapsed[i] == u'-' && i + 2 < collapsed.size() && collapsed[i + 1] == u' ' && i > 0
            && isAsciiAlnum(collapsed[i - 1]) && isAsciiAlnum(collapsed[i + 2]))
            ++i;
    }
    qsizetype begin = 0;
    qsizetype end = joined.size();
    while (begin < end && (joined[begin] == u' ' || joined[begin] == u'\t'))
        ++begin;
    while (end > begin && (joined[end - 1] == u' ' || joined[end - 1] == u'\t'))
        --end;
    // Nothing is left of a key made only of underscores or blanks, so it is shown as it came
    // instead of as an empty label.
    if (begin == end)
        return key.toString();
    return withFirstUpper(QStringView(joined).mid(begin, end - begin), false);
}

bool operator==(const JSONValue& a, const JSONValue& b)
{
    if (a.m_kind != b.m_kind)
        return false;
    switch (a.m_kind) {
    case JSONValue::Kind::String:
        return sameText(a.m_value.toString(), b.m_value.toString());
    case JSONValue::Kind::Number:
        // NaN equals nothing, itself included, so a tree that contains NaN does not equal its own
        // copy.
        return a.m_value.toDouble() == b.m_value.toDouble();
    case JSONValue::Kind::Bool:
        return a.m_value.toBool() == b.m_value.toBool();
    case JSONValue::Kind::Array: {
        const QJsonArray left = a.m_value.toArray();
        const QJsonArray right = b.m_value.toArray();
        if (left.size() != right.size())
            return false;
        for (qsizetype i = 0; i < left.size(); ++i) {
            // Children are wrapped again and compared by this same operator, so its text and
            // number rules hold at every depth.
            if (!(JSONValue(left.at(i)) == JSONValue(right.at(i))))
                return false;
        }
        return true;
    }
    case JSONValue::Kind::Object: {
        const QJsonObject left = a.m_value.toObject();
        const QJsonObject right = b.m_value.toObject();
        if (left.size() != right.size())
            return false;
        for (auto it = left.constBegin(); it != left.constEnd(); ++it) {
            const QJsonValue other = findMember(right, it.key());
            // The missing case must be tested before wrapping: JSONValue turns Undefined into
            // Null, and an absent member would then equal a stored null.
            if (other.isUndefined() || !(JSONValue(it.value()) == JSONValue(other)))
                return false;
        }
        return true;
    }
    case JSONValue::Kind::Null:
        break;
    }
    return true;
}

} // namespace qv
