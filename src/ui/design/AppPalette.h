#pragma once

// The application's dark appearance: the Fusion style with a dark palette, applied once at start-up.

class QApplication;

namespace qv {

void applyDarkAppearance(QApplication& app);

} // namespace qv
