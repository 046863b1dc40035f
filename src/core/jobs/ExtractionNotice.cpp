/*
 * Reads an extraction notice from JSON, decides whether the user still has to acknowledge it, and
 * recognizes the API error that asks for that review.
 */
#include "core/jobs/ExtractionNotice.h"

#include "core/util/TextBound.h"

#include "core/api/QuorvelAPIError.h"
#include "core/jobs/StrictJsonObject.h"

namespace qv {

// The order matters: an earlier acknowledgement or a blocking notice settles it before the flag is
// looked at. A missing flag counts as true, so a notice with none of these fields needs
// acknowledgement, and an empty acknowledgedAt counts as not acknowledged.
bool ExtractionNotice::needsAcknowledgement() const
{
    if (acknowledgedAt && !acknowledgedAt->isEmpty())
        return false;
    if (blocking.value_or(false))
        return false;
    return requiresAcknowledgement.value_or(true);
}

std::optional<ExtractionNotice> ExtractionNotice::fromJson(const QJsonValue& value)
{
    StrictJsonObject json(value);
    ExtractionNotice notice;
    notice.code = json.text("code");
    notice.title = TextBound::bounded(json.text("title"), maximumTextLength);
    notice.message = TextBound::bounded(json.text("message"), maximumTextLength);
    notice.usableMessages = json.integer("usableMessages");
    notice.blocking = json.boolean("blocking");
    notice.requiresAcknowledgement = json.boolean("requiresAcknowledgement");
    notice.acknowledgedAt = json.text("acknowledgedAt");
    if (!json.ok())
        return std::nullopt;
    return notice;
}

bool ExtractionNotice::isReviewRequired(const std::exception_ptr& error)
{
    // Rethrowing is how the type behind the pointer is found; the pointer must not be null.
    try {
        std::rethrow_exception(error);
    } catch (const QuorvelAPIError& apiError) {
        return apiError.kind() == QuorvelAPIError::Kind::badRequest && apiError.code() == reviewRequiredCode;
    } catch (...) {
        return false;
    }
}

} // namespace qv
