// Any bytes the service can send as a finished job's reply: decoded as a job report, then built
// into the ten exhibits from its raw results, as the reveal does.
#include "core/exhibits/CinematicExhibits.h"
#include "core/report/ReportPayload.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<qv::JobReport> report = qv::ReportPayload::parse(bytes);
    if (!report)
        return 0;
    const qv::CinematicExhibits exhibits = qv::CinematicExhibits::build(report->results);
    if (!exhibits.scenes.empty() && exhibits.scenes.size() != 10)
        __builtin_trap(); // a built set holds one scene per exhibit
    return 0;
}
