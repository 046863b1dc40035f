#pragma once

// JSON written inline in the chart tests, parsed strictly so that a typo in a fixture stops the run
// instead of reading as an empty object.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QtGlobal>

namespace qv::test {

inline QJsonValue jsonValue(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + text + "]", &error);
    if (error.error != QJsonParseError::NoError || wrapped.array().size() != 1)
        qFatal("Fixture is not JSON: %s", text.constData());
    return wrapped.array().at(0);
}

inline QJsonObject jsonObject(const QByteArray& text)
{
    const QJsonValue value = jsonValue(text);
    if (!value.isObject())
        qFatal("Fixture is not an object: %s", text.constData());
    return value.toObject();
}

} // namespace qv::test
