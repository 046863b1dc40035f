#pragma once

// A labelled span of time drawn behind a scene's signal lines, toned by what it stands for.

#include <QDateTime>
#include <QString>

namespace qv {

struct SignalBand
{
    enum class Tone { risk, watch, strength };

    QString label;
    QDateTime start;
    QDateTime end;
    Tone tone = Tone::risk;

    friend bool operator==(const SignalBand&, const SignalBand&) = default;
};

} // namespace qv
