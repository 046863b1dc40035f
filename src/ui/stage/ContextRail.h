#pragma once

// The slim header a measured scene carries above its chart: the finding's role and its dates on one
// line, a progress rail that fills with the scene's progress (a one-point track, the filled part in
// accent and a dot at its end, the track inset by the dot's radius so the dot is always whole), and
// the finding's footer on as many lines as it needs (a narrow rail would otherwise hide its last
// entries, the confidence among them).

#include "core/stage/FindingFrame.h"

#include <QWidget>

namespace qv {

class ContextRail : public QWidget
{
    Q_OBJECT

public:
    ContextRail(const FindingFrame& frame, double progress, QWidget* parent = nullptr);

    // The dates: the start alone when both ends are the same, else "start to end".
    static QString datesText(const FindingFrame& frame);
    // Progress held to 0...1 (anything not a number counts as 0).
    static double clampedProgress(double progress);
    static constexpr double dotRadius = 2.5;

    // Where the filled line ends on a track `width` wide, and the left edge of the 5-point dot.
    static double filledWidth(double width, double progress);
    static double dotLeft(double width, double progress);

    double progress() const { return progress_; }
    void setProgress(double progress);
    const FindingFrame& frame() const { return frame_; }

private:
    FindingFrame frame_;
    double progress_;
    QWidget* rail_ = nullptr;
};

} // namespace qv
