/*
 * Checks a job id and percent-encodes it for a path.
 */
#include "core/api/JobIdPath.h"

#include "core/api/QuorvelAPIError.h"

#include <QUrl>

namespace qv {

QString jobIdPathSegment(const QString& jobId)
{
    // Encoding leaves dots as they are, so "." and ".." would still act as path steps.
    if (jobId.isEmpty() || jobId == QLatin1String(".") || jobId == QLatin1String(".."))
        throw QuorvelAPIError::badRequest(
            QStringLiteral("INVALID_JOB_ID"), QStringLiteral("That read's id is not valid."));
    return QString::fromLatin1(QUrl::toPercentEncoding(jobId));
}

} // namespace qv
