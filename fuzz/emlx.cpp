// Any file a Mail folder can hold with the .emlx extension: the whole reading of one message, and
// the MIME reading alone, which the whole one reaches only past a valid From and Date.
#include "core/sources/MailStore.h"
#include "core/sources/MimeMessage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QSet<QString> me { QStringLiteral("me@example.com") };
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<qv::MailStore::MailMessage> message = qv::MailStore::parseData(bytes, me);
    if (message && (message->counterpart.isEmpty() || message->text.size() < 2))
        __builtin_trap(); // a parsed message always has a counterpart and at least two characters
    if (const std::optional<qv::MimeMessage> mime = qv::MimeMessage::parse(bytes)) {
        (void)mime->header("From");
        (void)mime->bodyText();
    }
    return 0;
}
