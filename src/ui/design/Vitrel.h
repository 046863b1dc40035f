/*
 * Builds the colours as compile-time constants through colorFromLabHex, and declares the fonts
 * that Vitrel.cpp makes from the family names below. A Palette role either names a Token, and then
 * follows it, or carries its own code. Where a code is written out again, as in the translucent
 * variants, nothing links the copies, so they have to be changed together.
 */
#pragma once

// The design tokens: every colour the interface draws with (raw swatches in Token, the semantic roles
// screens use in Palette), the type faces, and the chart colours. Colours are constant sRGB values made
// from six-digit hex codes; an "at opacity" token is its base colour with that alpha. The numeric half
// of the vocabulary (sizes, radii, spacings, metrics) is in core/design/VitrelValues.h and is
// re-exported here.

#include "core/design/VitrelChartMath.h"
#include "core/design/VitrelValues.h"

#include <array>
#include <cstdint>

#include <QColor>
#include <QFont>

namespace qv {

// An opaque sRGB colour from a packed 0xRRGGBB code; the top eight bits are ignored.
constexpr QColor colorFromLabHex(std::uint32_t code, double opacity = 1.0)
{
    // QColor stores 16 bits a channel, and multiplying by 0x101 repeats the byte in both halves:
    // 0xFF becomes 0xFFFF and 0x0B becomes 0x0B0B. The mask drops the higher channels that the
    // shifts leave in place.
    const auto channel = [](std::uint32_t byte) { return ushort((byte & 0xFF) * 0x101); };
    // Clamped because a value outside 0 to 1 would not fit the 16-bit alpha below.
    const double alpha = opacity < 0 ? 0 : (opacity > 1 ? 1 : opacity);
    // This constructor takes alpha before red, green and blue. Adding 0.5 rounds to the nearest
    // step: opacity 0.13 gives 8520 of 65535.
    return QColor(QColor::Rgb, ushort(alpha * 65535 + 0.5), channel(code >> 16), channel(code >> 8), channel(code), 0);
}

// The same colour with its opacity multiplied by `factor`.
inline QColor withOpacity(QColor color, double factor)
{
    // The factor scales the alpha the colour already has: 0.14 with a factor of 0.5 becomes 0.07.
    // The product has to stay within 0 to 1, the range setAlphaF takes.
    color.setAlphaF(float(color.alphaF() * factor));
    return color;
}

namespace Vitrel {

namespace Token {
// The ink steps get lighter as their number rises, from 0x0B to 0x2F a channel.
inline constexpr QColor ink000 = colorFromLabHex(0x0B0B0B);
inline constexpr QColor ink100 = colorFromLabHex(0x101010);
inline constexpr QColor ink200 = colorFromLabHex(0x161616);
inline constexpr QColor ink300 = colorFromLabHex(0x1C1C1C);
inline constexpr QColor ink400 = colorFromLabHex(0x242424);
inline constexpr QColor ink500 = colorFromLabHex(0x2F2F2F);
// The umber steps run the other way: the higher the number, the darker.
inline constexpr QColor umber400 = colorFromLabHex(0x8C6B41);
inline constexpr QColor umber500 = colorFromLabHex(0x6B5334);
inline constexpr QColor umber600 = colorFromLabHex(0x4A3A29);
inline constexpr QColor umber700 = colorFromLabHex(0x33281C);
// Going by the codes these are cyans, with red the lowest channel in each; they darken as the
// number rises.
inline constexpr QColor tan100 = colorFromLabHex(0xD8FBFF);
inline constexpr QColor tan200 = colorFromLabHex(0xA5F2FD);
inline constexpr QColor tan300 = colorFromLabHex(0x5FE4F7);
inline constexpr QColor tan400 = colorFromLabHex(0x20D7EF);
inline constexpr QColor tan500 = colorFromLabHex(0x14A9BD);
inline constexpr QColor tan600 = colorFromLabHex(0x0D7688);
// The warm counterpart of the steps above: red is the highest channel in each, and they too darken
// with the number.
inline constexpr QColor amber200 = colorFromLabHex(0xEFC9A0);
inline constexpr QColor amber300 = colorFromLabHex(0xE8B880);
inline constexpr QColor amber400 = colorFromLabHex(0xD9A35F);
inline constexpr QColor amber500 = colorFromLabHex(0xB8813F);
inline constexpr QColor amber600 = colorFromLabHex(0x8C5F2B);
inline constexpr QColor paper000 = colorFromLabHex(0xF0F0EC);
inline constexpr QColor paper100 = colorFromLabHex(0xE8E2D5);
inline constexpr QColor paper200 = colorFromLabHex(0xD3CBBA);
// Unlike tan and amber, the greys get lighter as the number rises.
inline constexpr QColor grey400 = colorFromLabHex(0x55504A);
inline constexpr QColor grey500 = colorFromLabHex(0x736D64);
inline constexpr QColor grey600 = colorFromLabHex(0x938C81);
inline constexpr QColor grey700 = colorFromLabHex(0xB3AB9F);
inline constexpr QColor cyanSignal = colorFromLabHex(0x44F5FF);
inline constexpr QColor cyanEditorial = colorFromLabHex(0x8FCBD0);
inline constexpr QColor cyanDeep = colorFromLabHex(0x2F6F78);
inline constexpr QColor sage = colorFromLabHex(0x8FA88B);
inline constexpr QColor rose = colorFromLabHex(0xC4796C);
inline constexpr QColor danger = colorFromLabHex(0xFF5D8F);
inline constexpr QColor warning = colorFromLabHex(0xE3A24A);
} // namespace Token

namespace Palette {
// The grounds lighten step by step from background over shell and surface to surfaceHigh. elevated
// has the same code as surfaceHigh but is a constant of its own, so changing one leaves the other.
inline constexpr QColor background = colorFromLabHex(0x0B0B0D);
inline constexpr QColor shell = colorFromLabHex(0x0E0E11);
inline constexpr QColor surface = colorFromLabHex(0x16161A);
inline constexpr QColor surfaceHigh = colorFromLabHex(0x1E1E23);
inline constexpr QColor elevated = colorFromLabHex(0x1E1E23);
inline constexpr QColor inset = Token::ink400;
inline constexpr QColor scrim = colorFromLabHex(0x060504);
inline constexpr QColor textPrimary = colorFromLabHex(0xF4F3F1);
// Equal in value to textPrimary, so a comparison cannot tell them apart: TickedLabel swaps this
// colour for the cool accent as well.
inline constexpr QColor textShell = colorFromLabHex(0xF4F3F1);
inline constexpr QColor readingCopy = colorFromLabHex(0xB6B4BA);
inline constexpr QColor textSecondary = colorFromLabHex(0xA8A6AC);
// Shares its code with textMuted; the two differ in name alone.
inline constexpr QColor textTertiary = colorFromLabHex(0x76747C);
inline constexpr QColor textMuted = colorFromLabHex(0x76747C);
inline constexpr QColor textQuaternary = colorFromLabHex(0x57555D);
// This code is written out again in accentSoft, you and youSoft.
inline constexpr QColor accent = colorFromLabHex(0xEFC08D);
inline constexpr QColor accentBright = colorFromLabHex(0xF7D6AE);
inline constexpr QColor accentDeep = Token::tan600;
inline constexpr QColor accentInk = colorFromLabHex(0x1A1409);
inline constexpr QColor accentSoft = colorFromLabHex(0xEFC08D, 0.13);
// This code returns in coolSoft, them, themSoft, ruleAccent and ruleAccentStrong, which need the
// same edit when it changes.
inline constexpr QColor cool = colorFromLabHex(0x67E8F9);
inline constexpr QColor coolSoft = colorFromLabHex(0x67E8F9, 0.13);
inline constexpr QColor coolStrong = colorFromLabHex(0x22D3EE);
inline constexpr QColor coolDeep = Token::cyanDeep;
inline constexpr QColor coolInk = colorFromLabHex(0x04202A);
inline constexpr QColor rim = colorFromLabHex(0x8FC4D6);
inline constexpr QColor you = colorFromLabHex(0xEFC08D);
inline constexpr QColor youSoft = colorFromLabHex(0xEFC08D, 0.13);
inline constexpr QColor youDeep = Token::amber600;
inline constexpr QColor them = colorFromLabHex(0x67E8F9);
inline constexpr QColor themSoft = colorFromLabHex(0x67E8F9, 0.13);
inline constexpr QColor themDeep = Token::cyanDeep;
inline constexpr QColor positive = colorFromLabHex(0x8FC7A9);
inline constexpr QColor caution = colorFromLabHex(0xE8836B);
inline constexpr QColor danger = Token::danger;
inline constexpr QColor warning = Token::warning;
// White at a low opacity lightens whatever lies beneath, so one stroke suits several grounds: over
// background's 0x0B it comes out near 0x1D.
inline constexpr QColor stroke = colorFromLabHex(0xFFFFFF, 0.075);
inline constexpr QColor strokeSoft = colorFromLabHex(0xFFFFFF, 0.045);
inline constexpr QColor strokeStrong = colorFromLabHex(0xFFFFFF, 0.14);
inline constexpr QColor hairline = colorFromLabHex(0xFFFFFF, 0.06);
inline constexpr QColor divider = colorFromLabHex(0xFFFFFF, 0.08);
inline constexpr QColor dividerFaint = colorFromLabHex(0xFFFFFF, 0.05);
// An opacity is applied to a code, not to a token, so the paper code is repeated here and does not
// follow Token::paper000.
inline constexpr QColor trackInactive = colorFromLabHex(0xF0F0EC, 0.12); // Token::paper000
inline constexpr QColor dotInactive = colorFromLabHex(0xF0F0EC, 0.18); // Token::paper000
inline constexpr QColor ruleAccent = colorFromLabHex(0x67E8F9, 0.34);
inline constexpr QColor ruleAccentStrong = colorFromLabHex(0x67E8F9, 0.62);

namespace Mark {
// Four stops from darkest to lightest; the first has the same code as aperture.
inline constexpr std::array<QColor, 4> sphere { colorFromLabHex(0x04050A), colorFromLabHex(0x0A0C12),
    colorFromLabHex(0x3C4250), colorFromLabHex(0xD6DBE2) };
inline constexpr QColor aperture = colorFromLabHex(0x04050A);
} // namespace Mark

namespace Stage {
inline constexpr QColor black = colorFromLabHex(0x050607);
inline constexpr QColor rule = colorFromLabHex(0xB9C7CA);
inline constexpr QColor glow = Token::tan200;
// Lightest first: white, then two cyans of growing strength.
inline constexpr std::array<QColor, 3> lit { colorFromLabHex(0xFFFFFF), Token::tan100, Token::tan300 };
inline constexpr QColor litGlow = Token::tan200;
inline constexpr QColor litGlowDeep = Token::tan500;
inline constexpr QColor copy = colorFromLabHex(0xEDF3F4);
} // namespace Stage

namespace Obverse {
// The light side of the palette: paper grounds with ink text, the reverse of the roles above.
inline constexpr QColor background = Token::paper000;
inline constexpr QColor raised = colorFromLabHex(0xFBF9F4);
inline constexpr QColor sunken = Token::paper100;
inline constexpr QColor text = Token::ink100;
inline constexpr QColor textMuted = Token::grey400;
inline constexpr QColor textFaint = Token::grey500;
inline constexpr QColor signal = Token::tan600;
inline constexpr QColor accent = Token::cyanDeep;
inline constexpr QColor rule = colorFromLabHex(0x101010, 0.16); // Token::ink100
inline constexpr QColor ruleStrong = colorFromLabHex(0x101010, 0.32); // Token::ink100
} // namespace Obverse
} // namespace Palette

namespace Tint {
inline constexpr std::array<QColor, 3> stops { colorFromLabHex(0x0D0F10), Token::ink100, colorFromLabHex(0x0F1314) };
} // namespace Tint

// Type faces. Sizes are in logical pixels (the design's points); weights as QFont weights.
namespace Typography {
// From size 20 up, display and title use the display face, and below it the sans face. display(18)
// and title(18) therefore differ in weight alone, bold against demi-bold.
QFont display(double size);
QFont title(double size);
// At 96 dots per inch a size of 12 becomes a 9-point font.
QFont body(double size);
QFont label(double size, QFont::Weight weight = QFont::Medium);
QFont mono(double size, QFont::Weight weight = QFont::Normal);
// The mono face with a heavier default: figure(12) equals mono(12, QFont::Medium).
QFont figure(double size, QFont::Weight weight = QFont::Medium);
// The serif face of quotations printed on the paper side of the palette.
QFont serif(double size, QFont::Weight weight = QFont::Normal);
// The same font with letter spacing of `points` added between characters.
QFont tracked(QFont font, double points);

inline constexpr char sansFamily[] = "Inter";
inline constexpr char displayFamily[] = "Inter Display";
inline constexpr char monoFamily[] = "JetBrains Mono";
inline constexpr char serifFamily[] = "Charis SIL";
} // namespace Typography

} // namespace Vitrel

namespace VitrelChart {
// The codes and opacities used here come from the included core headers, which hold them as plain
// numbers without QColor.
inline constexpr QColor headRing = colorFromLabHex(headRingHex);
inline constexpr QColor gridLine = colorFromLabHex(gridLineHex, gridLineOpacity);
inline constexpr QColor axisLine = colorFromLabHex(axisLineHex, axisLineOpacity);
} // namespace VitrelChart

} // namespace qv
