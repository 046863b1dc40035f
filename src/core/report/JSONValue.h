#pragma once

// The lenient tree every reader of a finished job's results goes through. The service's results are
// only loosely shaped (camelCase or snake_case keys, numbers sent as text, blank strings and empty
// lists where nothing is known), so the key lookup tries the other spelling of a key and passes over
// empty values, and the readers over alternative keys return the first usable reading.
//
// A JSONValue shares the storage of the QJsonDocument it came from: building one from a parsed
// document is free, copies are cheap, and the same parse feeds the typed decoders. Values never
// change once built and may be read from any thread at the same time.

#include <initializer_list>
#include <optional>
#include <utility>

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace qv {

class JSONValue
{
public:
    enum class Kind { String, Number, Bool, Array, Object, Null };
    using Keys = std::initializer_list<QStringView>;

    // Null.
    JSONValue() = default;
    // From an already parsed generic value: true/false become Bool, every other number Number, an
    // undefined value Null. Never fails.
    explicit JSONValue(const QJsonValue& value);

    static JSONValue fromString(const QString& text);
    static JSONValue fromNumber(double number);
    static JSONValue fromBool(bool value);
    static JSONValue fromArray(const QList<JSONValue>& elements);
    static JSONValue fromObject(const QList<std::pair<QString, JSONValue>>& members);
    // Parses JSON text; text that is not JSON gives Null.
    static JSONValue parse(const QByteArray& json);

    Kind kind() const { return m_kind; }
    bool isString() const { return m_kind == Kind::String; }
    bool isNumber() const { return m_kind == Kind::Number; }
    bool isBool() const { return m_kind == Kind::Bool; }
    bool isArray() const { return m_kind == Kind::Array; }
    bool isObject() const { return m_kind == Kind::Object; }
    bool isNull() const { return m_kind == Kind::Null; }

    // The payload as stored, for readers with rules of their own; each gives a neutral value
    // (empty text, 0, false) for another kind.
    QString rawString() const;
    double rawNumber() const;
    bool rawBool() const;
    // Elements of an array, members of an object; 0 otherwise.
    qsizetype size() const;
    // The element at `index` of an array; Null when out of range or not an array.
    JSONValue at(qsizetype index) const;
    // The member stored under exactly this key, whatever it holds (Null and empty values included);
    // absent when the key is missing or this is not an object.
    std::optional<JSONValue> member(QStringView key) const;
    // An object's keys in a stable (sorted) order; empty for other kinds.
    QStringList keys() const;
    // An object's members in the order of keys().
    QList<std::pair<QString, JSONValue>> members() const;

    // The tree as generic JSON again, for code that takes QJsonValue.
    const QJsonValue& anyValue() const { return m_value; }

    // Empty: a blank string, an empty array or object, or Null. Numbers and Booleans never are.
    bool isEmpty() const;

    // Readings of this one value.
    std::optional<QString> stringValue() const;
    std::optional<double> doubleValue() const;
    std::optional<qint64> intValue() const;
    std::optional<bool> boolValue() const;
    std::optional<QList<JSONValue>> arrayValue() const;
    std::optional<QMap<QString, JSONValue>> objectValue() const;

    // The forgiving key lookup: the key, then its snake_case and camelCase forms; never an empty value.
    std::optional<JSONValue> operator[](QStringView key) const;

    // Readers over alternative keys, tried in order through the forgiving lookup.
    std::optional<JSONValue> first(Keys keys) const;
    std::optional<QString> string(Keys keys) const;
    std::optional<double> number(Keys keys) const;
    std::optional<qint64> integer(Keys keys) const;
    QList<JSONValue> array(Keys keys) const;
    QStringList strings(Keys keys) const;

    std::optional<JSONValue> first(const QStringList& keys) const;
    std::optional<QString> string(const QStringList& keys) const;
    std::optional<double> number(const QStringList& keys) const;
    std::optional<qint64> integer(const QStringList& keys) const;
    QList<JSONValue> array(const QStringList& keys) const;
    QStringList strings(const QStringList& keys) const;

    // A number as display text in the current locale: "—" when not finite, whole numbers below 1e9
    // with integer grouping, others with up to three fraction digits.
    static QString formatted(double value);
    static QString snakeCased(QStringView key);
    static QString camelCased(QStringView key);
    // A key as a sentence-case label: "healthScore" gives "Health score".
    static QString humanize(QStringView key);

    // Same kind and equal payloads; numbers by IEEE equality, texts up to canonical equivalence.
    friend bool operator==(const JSONValue& a, const JSONValue& b);

private:
    JSONValue(Kind kind, QJsonValue value);

    template <typename Range> std::optional<JSONValue> firstOf(const Range& keys) const;
    template <typename Range> std::optional<QString> stringOf(const Range& keys) const;
    template <typename Range> std::optional<double> numberOf(const Range& keys) const;
    template <typename Range> std::optional<qint64> integerOf(const Range& keys) const;
    template <typename Range> QList<JSONValue> arrayOf(const Range& keys) const;
    template <typename Range> QStringList stringsOf(const Range& keys) const;
    std::optional<JSONValue> nonEmptyMember(QStringView key) const;

    Kind m_kind = Kind::Null;
    QJsonValue m_value;
};

} // namespace qv
