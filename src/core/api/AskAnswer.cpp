#include "core/api/AskAnswer.h"

#include "core/api/JsonRead.h"

#include <QJsonArray>

namespace qv {

namespace {

using namespace JsonRead;

// Each reader below is strict; its caller absorbs a failure one level up.
QList<AskAnswer::Claim> readClaims(const QJsonValue& value)
{
    if (!value.isArray())
        throw JsonDecodeError(QStringLiteral("\"claims\" is not a list."));
    QList<AskAnswer::Claim> claims;
    for (const QJsonValue& element : value.toArray()) {
        const QJsonObject claim = JsonRead::object(element, "A claim");
        const std::optional<QString> text = JsonRead::text(claim, "text");
        const QJsonValue citations = claim.value(QStringLiteral("citations"));
        if (!text || !citations.isArray())
            throw JsonDecodeError(QStringLiteral("A claim lacks its text or citations."));
        AskAnswer::Claim read { *text, {} };
        for (const QJsonValue& entry : citations.toArray()) {
            const QJsonObject citation = JsonRead::object(entry, "A citation");
            read.citations.append({ JsonRead::text(citation, "type"), JsonRead::text(citation, "id"),
                JsonRead::text(citation, "summary") });
        }
        claims.append(std::move(read));
    }
    return claims;
}

AskAnswer::Verification readVerification(const QJsonObject& o)
{
    AskAnswer::Verification verification { text(o, "status"), integer(o, "checked"), std::nullopt, text(o, "reason"),
        number(o, "latencyMs") };
    const QJsonValue removed = o.value(QStringLiteral("removed"));
    if (!removed.isUndefined() && !removed.isNull()) {
        if (!removed.isArray())
            throw JsonDecodeError(QStringLiteral("\"removed\" is not a list."));
        QList<AskAnswer::Verification::Removal> removals;
        for (const QJsonValue& entry : removed.toArray())
            removals.append({ JsonRead::text(JsonRead::object(entry, "A removal"), "reason") });
        verification.removed = std::move(removals);
    }
    return verification;
}

} // namespace

AskAnswer AskAnswer::fromJson(const QJsonValue& value)
{
    const QJsonObject o = JsonRead::object(value, "The answer");
    AskAnswer answer;
    answer.jobId = textOrAbsent(o.value(QStringLiteral("jobId")));
    if (const std::optional<QString> status = textOrAbsent(o.value(QStringLiteral("status"))))
        answer.status = *status;
    try {
        answer.claims = readClaims(o.value(QStringLiteral("claims")));
    } catch (const JsonDecodeError&) {
        // No claim is kept from a partly unreadable list.
    }
    answer.rejected = wholeNumber(o.value(QStringLiteral("rejected")));
    answer.message = textOrAbsent(o.value(QStringLiteral("message")));
    const QJsonValue verification = o.value(QStringLiteral("verification"));
    if (verification.isObject()) {
        try {
            answer.verification = readVerification(verification.toObject());
        } catch (const JsonDecodeError&) {
            // An unreadable check is no check; the claims stand as read.
        }
    }
    return answer;
}

QString AskAnswer::unavailableMessage() const
{
    return message.value_or(QStringLiteral("Your report does not measure that."));
}

} // namespace qv
