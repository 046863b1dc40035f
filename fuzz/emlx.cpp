// Any file a Mail folder can hold with the .emlx extension.
#include "core/sources/MailStore.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QSet<QString> me { QStringLiteral("me@example.com") };
    const std::optional<qv::MailStore::MailMessage> message
        = qv::MailStore::parseData(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), me);
    if (message && (message->counterpart.isEmpty() || message->text.size() < 2))
        __builtin_trap(); // a parsed message always has a counterpart and at least two characters
    return 0;
}
