#pragma once

// Strict reading of one JSON object by key and type, for the service replies that must be whole: a
// missing or null member reads as absent, but a required member that is missing or null, or any
// present member of the wrong type (a fraction where an integer is required, a number where a
// Boolean is required), marks the whole record as failed. The reader keeps going after a failure so
// a record can be read in one pass and checked once with ok().

#include <functional>
#include <optional>

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

class StrictJsonObject
{
public:
    // A value that is not an object fails at once.
    explicit StrictJsonObject(const QJsonValue& value);

    bool ok() const { return m_ok; }
    const QJsonObject& object() const { return m_object; }

    std::optional<QString> text(const char* key);
    std::optional<qint64> integer(const char* key);
    std::optional<double> number(const char* key);
    std::optional<bool> boolean(const char* key);
    std::optional<QStringList> textList(const char* key);
    std::optional<QList<qint64>> integerList(const char* key);
    std::optional<QMap<QString, QString>> textMap(const char* key);

    // Required forms: a missing or null member fails the record; the value is then a default.
    QString requiredText(const char* key);
    qint64 requiredInteger(const char* key);
    bool requiredBoolean(const char* key);

    // A list whose every element `read` accepts; one refused element fails the record.
    template <typename T>
    std::optional<QList<T>> list(const char* key, const std::function<std::optional<T>(const QJsonValue&)>& read)
    {
        const QJsonValue value = member(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        if (!value.isArray())
            return fail<QList<T>>();
        QList<T> items;
        for (const QJsonValue& element : value.toArray()) {
            std::optional<T> item = read(element);
            if (!item)
                return fail<QList<T>>();
            items.append(std::move(*item));
        }
        return items;
    }

    // Whole numbers only, within the range of a signed 64-bit integer.
    static std::optional<qint64> wholeNumber(const QJsonValue& value);

private:
    QJsonValue member(const char* key) const;
    template <typename T> std::optional<T> fail()
    {
        m_ok = false;
        return std::nullopt;
    }

    QJsonObject m_object;
    bool m_ok = true;
};

} // namespace qv
