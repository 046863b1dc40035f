/*
 * Reads an error reply into optional fields in two steps: fromBody() first flattens a nested
 * "error" object into the top level, then picks each field from the merged object by type. Most
 * fields are judged alone, so one bad value does not cost the others. Guidance is stricter:
 * UploadGuidance::fromJson() gives up the whole record on one mistyped member.
 */
#include "core/api/ServerFailure.h"

#include "core/api/JsonBounds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qv {

namespace {

// A key that is missing or null reads as absent; any other type than text is a type mismatch.
bool readOptionalText(const QJsonObject& object, const QString& key, std::optional<QString>& out)
{
    // True means "no type mismatch", not "text found": an absent key also returns true and leaves
    // out untouched.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

std::optional<QString> textOrAbsent(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

} // namespace

std::optional<UploadGuidance> UploadGuidance::fromJson(const QJsonValue& value)
{
    // A missing key arrives here as an undefined value and ends as absent too. An empty object, by
    // contrast, gives a guidance that is present with no field set.
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    UploadGuidance guidance;
    if (!readOptionalText(object, QStringLiteral("code"), guidance.code)
        || !readOptionalText(object, QStringLiteral("title"), guidance.title)
        || !readOptionalText(object, QStringLiteral("message"), guidance.message))
        return std::nullopt;
    const QJsonValue steps = object.value(QStringLiteral("steps"));
    if (!steps.isUndefined() && !steps.isNull()) {
        if (!steps.isArray())
            return std::nullopt;
        QStringList list;
        for (const QJsonValue& step : steps.toArray()) {
            // One step that is not text discards the whole guidance, not just that step. An empty
            // array passes and gives a present, empty list.
            if (!step.isString())
                return std::nullopt;
            list.append(step.toString());
        }
        guidance.steps = std::move(list);
    }
    return guidance;
}

ServerFailure ServerFailure::fromBody(const QByteArray& body)
{
    ServerFailure failure;
    const QJsonDocument document = JsonBounds::parse(body);
    if (!document.isObject())
        return failure;

    // An "error" object carries the details; top-level members win over its own.
    QJsonObject merged = document.object();
    if (const QJsonValue inner = merged.value(QStringLiteral("error")); inner.isObject()) {
        // Starting from the inner object and inserting the outer members over it gives the outer
        // ones precedence. With {"error":{"code":"A","message":"m"},"code":"B"} the code is B and
        // the message m. The "error" key stays an object, so the message fallback below finds no
        // text in it.
        QJsonObject overlay = inner.toObject();
        for (auto it = merged.constBegin(); it != merged.constEnd(); ++it)
            overlay.insert(it.key(), it.value());
        merged = std::move(overlay);
    }

    failure.message = textOrAbsent(merged.value(QStringLiteral("message")));
    // Covers replies of the form {"error":"Not found"}, where the sentence sits directly under
    // "error".
    if (!failure.message)
        failure.message = textOrAbsent(merged.value(QStringLiteral("error")));
    failure.code = textOrAbsent(merged.value(QStringLiteral("code")));
    failure.status = textOrAbsent(merged.value(QStringLiteral("status")));
    if (const QJsonValue wait = merged.value(QStringLiteral("retryAfterMs")); wait.isDouble())
        failure.retryAfterMs = wait.toDouble();

    // The key is chosen by presence alone: an "uploadGuidance" that is null or malformed still
    // keeps "parseGuidance" from being read.
    const QString guidanceKey = merged.contains(QStringLiteral("uploadGuidance")) ? QStringLiteral("uploadGuidance")
                                                                                  : QStringLiteral("parseGuidance");
    failure.uploadGuidance = UploadGuidance::fromJson(merged.value(guidanceKey));

    const QJsonValue details = merged.value(QStringLiteral("details"));
    if (details.isArray()) {
        const QJsonArray list = details.toArray();
        const bool allObjects = std::all_of(list.begin(), list.end(), [](const QJsonValue& v) { return v.isObject(); });
        // Two levels of leniency: one entry that is not an object drops the whole list, while an
        // object lacking a text "field" or "message" is skipped alone. So
        // [{"field":"email","message":"Taken"},{"field":"age"}] gives one error, and adding "x" to
        // it gives none.
        if (allObjects) {
            for (const QJsonValue& entry : list) {
                const QJsonObject object = entry.toObject();
                const QJsonValue field = object.value(QStringLiteral("field"));
                const QJsonValue message = object.value(QStringLiteral("message"));
                if (field.isString() && message.isString())
                    failure.details.append({field.toString(), message.toString()});
            }
        }
    }
    return failure;
}

} // namespace qv
