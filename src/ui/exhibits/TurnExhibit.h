#pragma once

// The exhibit of a sustained shift: before-and-after bars for the emphasised signals, every signal over
// the dated windows, and, once the reveal reaches the window of the shift, a band on it, the other
// signals faded and a table of the values before and after. Those changes arrive together over 0.4 s
// (at once when motion is reduced) and leave the same way when the progress moves back.

#include "core/exhibits/ExhibitVisual.h"

#include <QWidget>

class QVariantAnimation;

namespace qv {

class ExhibitLegend;
class ExhibitLineChart;
struct ExhibitLegendItem;
struct ExhibitLine;
struct ExhibitBand;

class TurnExhibit : public QWidget
{
    Q_OBJECT

public:
    TurnExhibit(TurnVisual visual, double progress = 1, QWidget* parent = nullptr);

    // The window the reveal has reached.
    static int revealIndex(double progress, int windows);
    // The split window, when the visual has one inside its windows; any other index is no split.
    static std::optional<int> validSplit(const TurnVisual& visual);
    static QString tableHeading(const TurnVisual& visual);
    static QString note(const TurnVisual& visual);
    static QString afterText(const TurnVisual::Series& series);

    void setProgress(double progress);
    bool pastSplit() const { return pastSplit_; }
    ExhibitLineChart* chart() const { return chart_; }
    ExhibitLegend* legend() const { return legend_; }
    QWidget* table() const { return table_; }

    // The lines, band and legend at a point of the split change: 0 before it, 1 past it.
    std::vector<ExhibitLine> lines(double change) const;
    std::vector<ExhibitBand> bands(double change) const;
    std::vector<ExhibitLegendItem> legendItems(bool past) const;

private:
    void applyChange(double change);

    TurnVisual visual_;
    std::optional<int> split_;
    double progress_;
    bool pastSplit_ = false;
    ExhibitLineChart* chart_;
    ExhibitLegend* legend_;
    QWidget* table_;
    QVariantAnimation* animation_;
};

} // namespace qv
