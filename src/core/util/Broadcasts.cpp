#include "core/util/Broadcasts.h"

namespace qv {

Broadcasts& Broadcasts::instance()
{
    static Broadcasts* broadcasts = new Broadcasts; // lives as long as the process
    return *broadcasts;
}

} // namespace qv
