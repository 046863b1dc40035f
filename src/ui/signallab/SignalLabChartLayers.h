#pragma once

// The signal lab chart's own layers on the shared chart layer: the percentage grid with its labels,
// the baseline and the date labels; the phase and silence bands and turning points, cut at the
// reveal; and the playhead. Each computes its geometry from SignalLabChartMath when laid out and
// only draws it when painted.

#include "core/signallab/SignalLabChartMath.h"
#include "core/signallab/SignalLabData.h"
#include "core/signallab/SignalLabMath.h"
#include "ui/design/KeptLine.h"
#include "ui/design/chart/ChartMark.h"

#include <vector>

#include <QList>

namespace qv {

// The reveal as the lab's layers read it (independent of a mark's reveal point).
struct LabReveal
{
    double cutoff = 0;
    bool live = false;
    double progress = 1;
};

class LabAxesMark : public ChartMark
{
public:
    LabAxesMark(double min, double max, bool narrow);
    void layout(const ChartLayout& layout) override;
    void paint(QPainter& painter) const override;

    SignalLabChartMath::Geometry geometry() const { return geometry_; }
    const QList<SignalLabChartMath::Label>& gridLabels() const { return grid_; }
    const QList<SignalLabChartMath::Label>& dateLabels() const { return dates_; }

private:
    double min_, max_;
    bool narrow_;
    SignalLabChartMath::Geometry geometry_;
    QList<SignalLabChartMath::Label> grid_;
    QList<SignalLabChartMath::Label> dates_;
};

class LabBandsMark : public ChartMark
{
public:
    LabBandsMark(double min, double max, bool narrow, QList<SignalLabMath::Phase> phases,
        QList<SignalLabMath::Silence> silences, QList<SignalLabData::TurningPoint> turns);
    void setReveal(const LabReveal& reveal) { reveal_ = reveal; }
    void layout(const ChartLayout& layout) override;
    void paint(QPainter& painter) const override;

private:
    double min_, max_;
    bool narrow_;
    QList<SignalLabMath::Phase> phases_;
    QList<SignalLabMath::Silence> silences_;
    QList<SignalLabData::TurningPoint> turns_;
    LabReveal reveal_;
    SignalLabChartMath::Geometry geometry_;
    // The phases' captions as measured, cut to the plot's width and shaped, kept between frames: a phase's
    // name is the service's, and only its start is measured.
    mutable std::vector<VitrelUI::KeptLine> phaseCaptions_;
};

class LabPlayheadMark : public ChartMark
{
public:
    LabPlayheadMark(double min, double max);
    void setReveal(const LabReveal& reveal) { reveal_ = reveal; }
    void layout(const ChartLayout& layout) override;
    void paint(QPainter& painter) const override;

private:
    double min_, max_;
    LabReveal reveal_;
    SignalLabChartMath::Geometry geometry_;
};

} // namespace qv
