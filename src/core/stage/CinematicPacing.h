#pragma once

// The fixed timings of the reveal, in milliseconds: the silences and fades of the black screen, how
// long the chart movement plays, and the reading times of a scene's insight and of the closing
// lines, which grow with the words there are to read.

#include "core/report/CinematicReport.h"

#include <QStringList>

namespace qv::CinematicPacing {

inline constexpr double silenceMs = 2200; // before the first beat of a scene fades in
inline constexpr double blackoutMs = 8200; // shortest first beat of a scene, silence and fades included
inline constexpr double blackoutFadeInMs = 2800;
inline constexpr double blackoutFadeOutMs = 2500;
inline constexpr double chartMs = 3200;
inline constexpr double insightBaseMs = 11200;
inline constexpr double finaleSilenceMs = 2200;
inline constexpr double finaleBaseMs = 13600;
inline constexpr double finaleFadeInMs = 3100;
inline constexpr double finaleFadeOutMs = 2700;

// How long a scene's insight movement plays under autoplay: 11.2 s, plus 60 ms a word beyond 36
// (at most 2.6 s more), plus 320 ms for each of up to three evidence quotes.
double insightMs(const CinematicScene& scene);

// How long the closing lines stay: 13.6 s, plus 36 ms a word beyond 24 (at most 1.2 s more).
double finaleMs(const QStringList& lines);

} // namespace qv::CinematicPacing
