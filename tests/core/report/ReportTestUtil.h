#pragma once

// Small helpers for the report tests: JSON text straight to the values the decoders take.

#include "core/report/JSONValue.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace qv::test {

inline QJsonValue rawJson(const QByteArray& text)
{
    return QJsonDocument::fromJson("[" + text + "]").array().at(0);
}

inline JSONValue tree(const QByteArray& text)
{
    return JSONValue(rawJson(text));
}

} // namespace qv::test
