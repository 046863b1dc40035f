#pragma once

// JSON written inline in tests, parsed strictly: a typo in a fixture stops the test run at once
// rather than silently reading as null.

#include "core/report/JSONValue.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QtGlobal>

namespace qv::test {

inline JSONValue json(const char* text)
{
    QJsonParseError error;
    const QByteArray bytes(text);
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        // Scalars are not documents; wrap them in a list to parse them.
        const QJsonDocument wrapped = QJsonDocument::fromJson("[" + bytes + "]", &error);
        if (error.error != QJsonParseError::NoError || wrapped.array().size() != 1)
            qFatal("Fixture is not JSON: %s", text);
        return JSONValue(wrapped.array().at(0));
    }
    return document.isObject() ? JSONValue(QJsonValue(document.object())) : JSONValue(QJsonValue(document.array()));
}

} // namespace qv::test

Q_DECLARE_METATYPE(qv::JSONValue)
