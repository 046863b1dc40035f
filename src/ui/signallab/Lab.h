#pragma once

// The signal lab's own look: a dark, warm ground with thirteen colours, three faces and the numbers
// that pace and bound the lab. Every view of the lab draws with these, never with the application's
// design tokens, so the lab looks the same wherever it is embedded. Inside the lab the user is cyan
// (`you`) and the other person amber (`them`).

#include "core/signallab/SignalLabState.h"
#include "ui/design/Vitrel.h"

#include <QColor>
#include <QFont>

namespace qv::Lab {

inline constexpr QColor bg = colorFromLabHex(0x1F1E1D);
inline constexpr QColor raised = colorFromLabHex(0x262624);
inline constexpr QColor sunk = colorFromLabHex(0x181816);
inline constexpr QColor fg = colorFromLabHex(0xFAF9F5);
inline constexpr QColor soft = colorFromLabHex(0xD9D6CC);
inline constexpr QColor muted = colorFromLabHex(0xA19E95);
inline constexpr QColor faint = colorFromLabHex(0x75726B);
inline constexpr QColor hair = colorFromLabHex(0xFAF9F5, 0.08);
inline constexpr QColor hairStrong = colorFromLabHex(0xFAF9F5, 0.14);
inline constexpr QColor you = colorFromLabHex(0x52D6E6);
inline constexpr QColor them = colorFromLabHex(0xE9A654);
inline constexpr QColor recovery = colorFromLabHex(0x9FD8C3);
inline constexpr QColor strain = colorFromLabHex(0xE59A9A);
// The chart's silence bands and the silences toggle.
inline constexpr QColor silence = colorFromLabHex(0xB0AEA5);
// The wide lab's side panel: `sunk` at this opacity over the ground.
inline constexpr double sidePanelWash = 0.55;
// That wash over the ground as one opaque colour, for what fades into the side panel.
QColor sidePanel();

inline constexpr double introMs = SignalLabState::introMs;
inline constexpr double changeMs = SignalLabState::changeMs;
inline constexpr int liveRevealLimit = SignalLabState::liveRevealLimit;
inline constexpr int maxVisible = SignalLabState::maxVisible;

// The three faces, sizes in points.
QFont sans(double size, QFont::Weight weight = QFont::Medium);
QFont serif(double size);
QFont mono(double size, QFont::Weight weight = QFont::Normal);
// The same font with `points` of letter spacing.
QFont tracked(QFont font, double points);

// A tone or ribbon colour (0xRRGGBB), opaque.
inline QColor hex(quint32 code)
{
    return colorFromLabHex(code);
}

} // namespace qv::Lab
