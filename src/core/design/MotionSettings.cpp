/*
 * Passes the reduced-motion choice straight to and from the shared settings, keeping no copy here.
 */
#include "core/design/MotionSettings.h"

#include "core/util/Settings.h"

namespace qv::Vitrel::Motion {

bool reduceMotion()
{
    return Settings::shared().reduceMotion();
}

void setReduceMotion(bool on)
{
    Settings::shared().setReduceMotion(on);
}

} // namespace qv::Vitrel::Motion
