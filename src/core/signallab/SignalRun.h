#pragma once

// A compact table of per-signal curves for both people, shipped as the resource "signal-run.json":
// for each signal key, two equally long series of values from 0 to 1 (stored as base64 bytes, each
// byte b read as b / 255), with a smooth sampler that reads a series at any fractional position.
// The file is read strictly: anything that breaks its format gives the empty run.

#include <QByteArray>
#include <QList>
#include <QString>

namespace qv {

struct SignalRun
{
    struct Series
    {
        enum class Side { you, them };

        QString key;
        // Equally long, at least 2 samples, each within [0, 1].
        QList<double> you;
        QList<double> them;

        // The side's series at position t (in samples), eased between the two neighbouring samples
        // with a smoothstep: exact at whole positions, flat there. t is clamped to the series; a
        // position that is not a number reads as 0.
        double value(Side side, double t) const;

        friend bool operator==(const Series&, const Series&) = default;
    };

    // Where the run came from, as the file says.
    QString source;
    // In the file's "order", or by key when it gives none.
    QList<Series> series;

    // The length of the first series, 0 without series.
    int points() const;

    // The run in the application's resources, read once on first use (safely from any thread).
    static const SignalRun& bundled();
    // The run in a JSON document; the empty run when it does not decode.
    static SignalRun decode(const QByteArray& json);

    friend bool operator==(const SignalRun&, const SignalRun&) = default;
};

} // namespace qv
