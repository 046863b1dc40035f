#pragma once

// A job id comes from outside (the service's lists, a notification, a window's key), so it is made
// into exactly one path segment before it goes into an Endpoint path: "/", "?", "#", "%" and every
// other character outside the unreserved set are percent-encoded, and an id that is empty, "." or
// ".." is refused before anything is sent. Otherwise an id could point a request, CSRF token
// included, at another path of the service.

#include <QString>

namespace qv {

// The id as one encoded path segment, e.g. "quorvel/job/" + jobIdPathSegment(id) + "/ask".
// Throws QuorvelAPIError (badRequest, "That read's id is not valid.") for "", "." and "..".
QString jobIdPathSegment(const QString& jobId);

} // namespace qv
