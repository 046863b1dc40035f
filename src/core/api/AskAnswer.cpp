/*
 * Reads an answer from JSON in two layers. The helpers are strict and throw JsonDecodeError, while
 * fromJson catches that separately around the claims and around the verification, so a failure in
 * one leaves the other intact. The top-level object check stands outside both try blocks, so its
 * error reaches the caller.
 */
#include "core/api/AskAnswer.h"

#include "core/api/JsonRead.h"
#include "core/util/TextBound.h"

#include <algorithm>

#include <QJsonArray>

namespace qv {

namespace {

using namespace JsonRead;

std::optional<QString> note(std::optional<QString> text)
{
    if (text)
        return TextBound::bounded(*text, AskAnswer::noteTextLimit);
    return text;
}

// Each reader below is strict; its caller absorbs a failure one level up.
QList<AskAnswer::Claim> readClaims(const QJsonValue& value)
{
    if (!value.isArray())
        throw JsonDecodeError(QStringLiteral("\"claims\" is not a list."));
    const QJsonArray elements = value.toArray();
    QList<AskAnswer::Claim> claims;
    // The limit bounds the reading as well as the result: of 150 claims the last 50 are not looked
    // at, so a malformed one among them does not void the list.
    for (qsizetype i = 0; i < std::min(elements.size(), AskAnswer::claimLimit); ++i) {
        const QJsonValue element = elements.at(i);
        const QJsonObject claim = JsonRead::object(element, "A claim");
        // The local name hides the function of the same name, even in its own initializer, hence
        // the JsonRead:: prefix here and below.
        const std::optional<QString> text = JsonRead::text(claim, "text");
        const QJsonValue citations = claim.value(QStringLiteral("citations"));
        // An empty citations list passes; a missing one fails the whole claim list.
        if (!text || !citations.isArray())
            throw JsonDecodeError(QStringLiteral("A claim lacks its text or citations."));
        AskAnswer::Claim read {TextBound::bounded(*text, AskAnswer::claimTextLimit), {}};
        const QJsonArray entries = citations.toArray();
        for (qsizetype j = 0; j < std::min(entries.size(), AskAnswer::citationLimit); ++j) {
            const QJsonObject citation = JsonRead::object(entries.at(j), "A citation");
            read.citations.append({note(JsonRead::text(citation, "type")), note(JsonRead::text(citation, "id")),
                note(JsonRead::text(citation, "summary"))});
        }
        claims.append(std::move(read));
    }
    return claims;
}

AskAnswer::Verification readVerification(const QJsonObject& o)
{
    // Values are positional and must follow the field order of Verification; removed starts absent
    // and is filled in below.
    AskAnswer::Verification verification {
        note(text(o, "status")), integer(o, "checked"), std::nullopt, note(text(o, "reason")), number(o, "latencyMs")};
    const QJsonValue removed = o.value(QStringLiteral("removed"));
    // Missing or null leaves removed absent, whereas an empty list is kept as a present, empty
    // one.
    if (!removed.isUndefined() && !removed.isNull()) {
        if (!removed.isArray())
            throw JsonDecodeError(QStringLiteral("\"removed\" is not a list."));
        const QJsonArray entries = removed.toArray();
        QList<AskAnswer::Verification::Removal> removals;
        for (qsizetype i = 0; i < std::min(entries.size(), AskAnswer::removalLimit); ++i)
            removals.append({note(JsonRead::text(JsonRead::object(entries.at(i), "A removal"), "reason"))});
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
    // Without a readable status the default "not_measured" stays, so isAnswered() is false.
    if (const std::optional<QString> status = textOrAbsent(o.value(QStringLiteral("status"))))
        answer.status = *status;
    try {
        // The assignment happens only once readClaims has returned. If it throws, claims stays
        // empty and isAnswered() is false even with the status "answered".
        answer.claims = readClaims(o.value(QStringLiteral("claims")));
    } catch (const JsonDecodeError&) {
        // No claim is kept from a partly unreadable list.
    }
    answer.rejected = wholeNumber(o.value(QStringLiteral("rejected")));
    answer.message = note(textOrAbsent(o.value(QStringLiteral("message"))));
    const QJsonValue verification = o.value(QStringLiteral("verification"));
    // A value that is not an object leaves verification absent, the same result as an object
    // readVerification rejects.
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
