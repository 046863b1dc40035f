// Binary property lists, well formed or not, as keyed archives of attributed strings.
#include "core/sources/KeyedArchive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qv::KeyedArchive::attributedStringText(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
