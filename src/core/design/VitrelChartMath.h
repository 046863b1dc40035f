#pragma once

// The numbers of the report's line charts: how the two people's lines look, how a line is inked while a
// scene plays, and how axis steps are rounded to readable values. Colours are given as 0xRRGGBB codes
// with an opacity so that headless code can use them; ui/design turns them into QColor.

#include <array>
#include <cstdint>

namespace qv::VitrelChart {

inline constexpr double chartMovementEnds = 0.72;
inline constexpr double ghostOpacity = 0.16;
inline constexpr double exhibitGhostOpacity = 0.14;
inline constexpr double youOpacity = 0.96;
inline constexpr double themOpacity = 0.82;
inline constexpr std::array<double, 2> partnerDash { 6, 4 };
inline constexpr double leadWidth = 1.7;
inline constexpr double pairWidth = 1.25;
inline constexpr double headRadius = 3.5;
inline constexpr double headGlowRadius = 8;
inline constexpr double headGlowOpacity = 0.14;
inline constexpr std::uint32_t headRingHex = 0xF3F6F7;
inline constexpr double playheadOpacity = 0.28;
inline constexpr std::uint32_t gridLineHex = 0x8FCBD0;
inline constexpr double gridLineOpacity = 0.12;
inline constexpr std::uint32_t axisLineHex = 0x8FCBD0;
inline constexpr double axisLineOpacity = 0.34;
inline constexpr double axisLabelSize = 10;
inline constexpr double exhibitAxisLabelSize = 9.5;

// The inked fraction (0 to 1) of a chart at a scene's progress: a cubic ease-in-out over the first 72 %.
double ink(double sceneProgress);
// Whether an inked fraction counts as complete (the playhead stops drawing).
bool isSettled(double inked);
// A raw axis step rounded to 1, 2, 5 or 10 times a power of ten; `fallback` when raw is not a positive
// finite number.
double niceStep(double raw, double fallback);

} // namespace qv::VitrelChart
