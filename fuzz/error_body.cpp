// Any body of a service error reply, under any status: read leniently into a failure, mapped to an
// error whose sentence is never blank.
#include "core/api/QuorvelAPIError.h"
#include "core/api/ServerFailure.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose the status (300 to 599), the rest is the body.
    const int status = 300 + (data[0] << 8 | data[1]) % 300;
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    const qv::ServerFailure failure = qv::ServerFailure::fromBody(body);
    const qv::HeaderList headers {{"Retry-After", body.left(16)}};
    const qv::QuorvelAPIError error = qv::QuorvelAPIError::fromStatus(status, failure, headers);
    if (error.errorDescription().trimmed().isEmpty())
        __builtin_trap(); // every failure reaches the user as a sentence
    error.isRetryable();
    return 0;
}
