#pragma once

// How far black-screen text is shown at one instant: its visibility from 0 to 1 and how far it sits
// below its place (28 points when invisible, 0 when fully shown). The text stays silent, eases in,
// and, unless it is held, fades out over the end of its time.

namespace qv {

struct BlackoutEnvelope
{
    double visibility = 1;
    double translateY = 0;

    static const BlackoutEnvelope shown;

    // The state `elapsedMs` after the screen began: silent for `silenceMs`, an ease-out fade-in over
    // `fadeInMs`, a half-cosine fade-out ending at `totalMs` that never starts before 240 ms after
    // the silence. `hold` keeps the text up once it is in; `reduceMotion` shows it at once.
    static BlackoutEnvelope at(double elapsedMs, double silenceMs, double totalMs, double fadeInMs, double fadeOutMs,
        bool hold, bool reduceMotion);

    friend bool operator==(const BlackoutEnvelope&, const BlackoutEnvelope&) = default;
};

inline constexpr BlackoutEnvelope BlackoutEnvelope::shown {1, 0};

} // namespace qv
