#pragma once

// The signal lab's main plot: the chosen lines of the window over a time axis, with the percentage
// grid, date labels, phase and silence bands, turning points, the reveal with its playhead, and a
// hover crosshair with the tooltip card. It keeps no state: the stage hands it every input, and it
// reports the hovered instant back (a drag or a click shows it while held, leaving clears it).
//
// Built on the shared chart layer: a new set of lines is laid out once; a step of the reveal only
// moves the reveal point, and a hover move only draws the crosshair and the card over the cached
// picture.

#include "core/signallab/SignalLabChartMath.h"
#include "core/signallab/SignalLabData.h"
#include "core/signallab/SignalLabMath.h"

#include <optional>

#include <QList>
#include <QString>
#include <QWidget>

namespace qv {

class ChartView;
class LabBandsMark;
class LabPlayheadMark;
class SignalLabTooltip;

class SignalLabChart : public QWidget
{
    Q_OBJECT

public:
    struct Inputs
    {
        QList<SignalLabMath::Line> lines;
        SignalLabMath::WindowRange range;
        double cutoff = 0;
        bool live = false;
        double progress = 1;
        std::optional<QString> focus;
        bool smoothed = true;
        bool narrow = false;
        QList<SignalLabMath::Phase> phases;
        QList<SignalLabMath::Silence> silences;
        QList<SignalLabData::TurningPoint> turns;
    };

    explicit SignalLabChart(QWidget* parent = nullptr);

    const Inputs& inputs() const { return inputs_; }
    // Everything but the reveal changed: the chart is laid out again.
    void setInputs(Inputs inputs);
    // Only the reveal moved.
    void setReveal(double cutoff, bool live, double progress);
    void setHover(std::optional<double> hover);
    std::optional<double> hover() const { return hover_; }

    ChartView* view() const { return view_; }
    // The left margin of the plot, wide enough for the widest value label.
    double plotLeft() const { return left_; }
    SignalLabTooltip* tooltipCard() const { return tooltip_; }

Q_SIGNALS:
    void hoverChanged(std::optional<double> hover);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void applyReveal();
    void refreshTooltip();

    Inputs inputs_;
    std::optional<double> hover_;
    ChartView* view_;
    SignalLabTooltip* tooltip_;
    LabBandsMark* bands_ = nullptr;
    LabPlayheadMark* playhead_ = nullptr;
    double left_ = SignalLabChartMath::left;
};

} // namespace qv
