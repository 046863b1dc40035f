#pragma once

// The exhibit of the relationship's chapters: a strip of segments sized by each chapter's windows, the
// busiest families as lines over the windows with each chapter as a shaded band, one chip per chapter
// and a detail panel for the chosen one (the first until the user picks another).

#include "core/exhibits/ExhibitVisual.h"
#include "ui/exhibits/ExhibitLinePainter.h"

#include <optional>
#include <vector>

#include <QWidget>

namespace qv {

class ExhibitChip;
class ExhibitLineChart;
namespace VitrelUI {
class WrappedText;
}

class PhaseExhibit : public QWidget
{
    Q_OBJECT

public:
    PhaseExhibit(PhaseVisual visual, double progress = 1, QWidget* parent = nullptr);

    static const QString stripNote;

    // The widths of the strip's segments in a strip `width` wide.
    static std::vector<double> segmentWidths(const std::vector<RelationshipPhase>& phases, double width);
    static std::vector<ExhibitBand> bands(const std::vector<RelationshipPhase>& phases, int active);
    static QString chipRange(const RelationshipPhase& phase);
    // The four rows of the detail panel: title and value.
    static std::vector<std::pair<QString, QString>> details(const RelationshipPhase& phase);

    // The chosen phase: the one selected, else the first; none without phases.
    const RelationshipPhase* active() const;
    int activeIndex() const;
    void select(const QString& phaseId);
    void setProgress(double progress);

    ExhibitLineChart* chart() const { return chart_; }
    const std::vector<ExhibitChip*>& chips() const { return chips_; }

private:
    void refresh();

    PhaseVisual visual_;
    std::optional<QString> selected_;
    QWidget* strip_;
    ExhibitLineChart* chart_;
    std::vector<ExhibitChip*> chips_;
    QWidget* detailPanel_ = nullptr;
    std::vector<VitrelUI::WrappedText*> detailValues_;
};

} // namespace qv
