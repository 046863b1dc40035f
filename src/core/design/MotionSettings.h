#pragma once

// Whether the user asked for less motion. An application setting (there is no desktop-wide switch to
// follow), kept by the settings store under Settings::reduceMotionKey: when on, springs give way to
// short fades and entering content is not displaced.

namespace qv::Vitrel::Motion {

bool reduceMotion();
void setReduceMotion(bool on);

} // namespace qv::Vitrel::Motion
