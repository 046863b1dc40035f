#include "core/insights/ReadMessageCount.h"

#include <cmath>

namespace qv {

std::optional<qint64> readMessageCount(const CinematicExhibits& exhibits, const std::optional<JobReport>& job)
{
    // A measured count that is not finite or beyond 64 bits is no count; the job's own counts serve.
    if (const std::optional<double> measured = exhibits.provenance.messageCount;
        measured && std::isfinite(*measured) && *measured >= 1 && *measured < 9.2e18)
        return qint64(std::trunc(*measured));
    if (job && job->messageCount && *job->messageCount > 0)
        return job->messageCount;
    if (job && job->totalMessages && *job->totalMessages > 0)
        return job->totalMessages;
    return std::nullopt;
}

} // namespace qv
