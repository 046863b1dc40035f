#pragma once

// The numeric half of the design vocabulary: type sizes, radii, spacings, layout metrics and entrance
// timing. Plain numbers and pure functions, so that headless code can lay things out the way the
// screens do; the fonts, colours and widgets built on them live in ui/design.

namespace qv::Vitrel {

namespace Typography {
inline constexpr double labelTracking = 0.26;
inline constexpr double titleTracking = 0.14;
// The standard small-label size (the face of that name is label(size, weight) in ui/design).
inline constexpr double labelSize = 11;
inline constexpr double labelSm = 10;
inline constexpr double prose = 15;
inline constexpr double proseLg = 17;
inline constexpr double proseSm = 13;
inline constexpr double proseLeading = 1.65;

// Tracking of display text of the given size (tight, negative).
constexpr double displayTracking(double size)
{
    return size * -0.02;
}
// Line spacing of display text of the given size: negative, lines sit closer than natural.
constexpr double displayLeading(double size)
{
    return size * -0.22;
}
// Tracking given as a fraction of the font size.
constexpr double tracking(double em, double size)
{
    return em * size;
}
} // namespace Typography

namespace Radius {
inline constexpr double flat = 0;
inline constexpr double tick = 4;
inline constexpr double card = 22;
inline constexpr double control = 16;
inline constexpr double chip = 12;
inline constexpr double pill = 999;
} // namespace Radius

namespace Space {
inline constexpr double plate = 18;
inline constexpr double plateTight = 16;
inline constexpr double section = 16;
inline constexpr double document = 30;
inline constexpr double grid = 12;
inline constexpr double column = 236;
inline constexpr double ledgerLabel = 132;
} // namespace Space

namespace Metrics {
inline constexpr double railBreakpoint = 900;
inline constexpr double hairline = 1;
inline constexpr double signalTick = 5;
inline constexpr double aperture = 9;
inline constexpr double measure = 560;

// vw percent of width, kept between minimum and maximum; maximum wins when the two cross.
double clamp(double minimum, double vw, double maximum, double width);
// Horizontal padding of a page on each side for the available width.
double pageGutter(double width);
// How many columns at least `minimum` wide, `spacing` apart, fit in `width`; at least one.
int gridColumns(double width, double minimum = Space::column, double spacing = Space::grid);
} // namespace Metrics

namespace Motion {
inline constexpr double entranceRise = 14;
// Delay in seconds of the element at `index` in a staggered entrance.
double stagger(int index, double step = 0.045, double cap = 0.36);
} // namespace Motion

} // namespace qv::Vitrel
