#pragma once

// The application's dark appearance: the Fusion style with a palette built from the design tokens and
// the design's sans face, applied once at start-up before any window opens.

class QApplication;

namespace qv {

void applyDarkAppearance(QApplication& app);

} // namespace qv
