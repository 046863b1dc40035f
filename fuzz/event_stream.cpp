// Any text a job's event stream can carry, cut into chunks at any places: the frame reader reads
// it without holding more than its cap.
#include "core/jobs/EventStreamFrameReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte sets where chunks are cut, the rest is the stream's body.
    const qsizetype step = 1 + data[0] % 64;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    qv::EventStreamFrameReader reader;
    for (qsizetype at = 0; at < text.size() && !reader.hasOverflowed(); at += step)
        reader.append(QStringView(text).mid(at, step));
    if (!reader.hasOverflowed())
        reader.finish();
    return 0;
}
