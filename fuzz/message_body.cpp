// Any bytes a Messages database row can hold as a body blob.
#include "core/sources/MessageBody.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QString> text = qv::MessageBody::textFromAttributedBody(bytes);
    if (text && text->isEmpty())
        __builtin_trap(); // the decoder promises text or nothing, never empty text
    qv::MessageBody::typedStreamString(bytes);
    return 0;
}
