#pragma once

// How much of a reply the client reads and how long one exchange may last. Without them a broken
// or hostile service could send a body without end, or trickle one byte at a time so that the idle
// time-out never fires and the caller waits for ever. Tests shrink them so that a bound is reached
// in milliseconds.

#include "core/api/Endpoint.h"

#include <chrono>

#include <QtGlobal>

namespace qv {

struct ReplyLimits
{
    // The body of an ordinary 2xx reply, and of a large one (the report, the data export). Counted
    // while it arrives; passing it aborts the request and reads as an unreadable reply.
    qint64 replyBytes = 16 * 1024 * 1024;
    qint64 largeReplyBytes = 256 * 1024 * 1024;
    // The start of an error reply's body that is kept for its sentence; the rest is never read.
    qint64 errorBodyBytes = 64 * 1024;
    // What the network layer may hold of any reply's body before the client takes it. Past it, it
    // stops reading from the connection, so the caps above are counted as the body arrives even
    // while the main thread is busy, and a fast server cannot fill memory meanwhile.
    static constexpr qint64 readBufferBytes = 1024 * 1024;
    // The whole exchange of an ordinary and of a large call, whatever keeps arriving. Never shorter
    // than the endpoint's own idle time-out: a service may think that long before it answers.
    std::chrono::milliseconds deadline {std::chrono::seconds(60)};
    std::chrono::milliseconds largeReplyDeadline {std::chrono::seconds(300)};
    // The slowest upload still allowed to finish: a request body adds one second to the deadline
    // for every this many bytes, so a large upload chunk gets the time a slow line needs.
    qint64 slowestUploadBytesPerSecond = 32 * 1024;

    qint64 bodyCap(Endpoint::ReplySize size) const
    {
        return size == Endpoint::ReplySize::large ? largeReplyBytes : replyBytes;
    }

    std::chrono::milliseconds deadlineFor(const Endpoint& endpoint) const
    {
        using std::chrono::milliseconds;
        const milliseconds base = endpoint.replySize == Endpoint::ReplySize::large ? largeReplyDeadline : deadline;
        const milliseconds idle(qint64(endpoint.timeout * 1000));
        const qint64 bodyBytes = endpoint.body ? endpoint.body->data.size() : 0;
        const milliseconds upload(slowestUploadBytesPerSecond > 0 ? bodyBytes * 1000 / slowestUploadBytesPerSecond : 0);
        return std::max(base, idle) + upload;
    }

    friend bool operator==(const ReplyLimits&, const ReplyLimits&) = default;
};

} // namespace qv
