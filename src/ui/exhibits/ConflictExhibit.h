#pragma once

// The conflict engine: the leading conflict behaviours as chips, a close reading of the chosen one
// (lifetime counts for both people, each person's share of messages carrying it window by window, its
// evidence), and, behind a disclosure, every conflict behaviour on one chart with the repair family as
// a contrasting line. The first behaviour is chosen until the user picks another.

#include "core/exhibits/ExhibitVisual.h"
#include "core/exhibits/ParticipantNames.h"
#include "ui/exhibits/ExhibitEvidence.h"

#include <optional>
#include <vector>

#include <QWidget>

class QVBoxLayout;

namespace qv {

class ExhibitChip;
class ExhibitLegend;
class ExhibitLineChart;
class ExhibitTrajectory;
struct ExhibitLegendItem;
struct ExhibitLine;

class ConflictExhibit : public QWidget
{
    Q_OBJECT

public:
    ConflictExhibit(ConflictVisual visual, ParticipantNames names, double progress = 1,
        ExhibitEvidenceAction onOpenEvidence = {}, QWidget* parent = nullptr);

    static QString countLine(const ConflictVisual::Signal& signal, const ParticipantNames& names);
    static QString shareNote(const ParticipantNames& names);
    static QString contextNote(const ConflictVisual& visual);
    static const QString unsplitNote;

    // The chosen behaviour: the one selected, else the first; none without behaviours.
    const ConflictVisual::Signal* selected() const;
    void select(const QString& signalId);
    void setProgress(double progress);

    std::vector<ExhibitLine> lines() const;
    std::vector<ExhibitLegendItem> legendItems() const;
    ExhibitLineChart* chart() const { return chart_; }

private:
    void rebuildDetail();

    ConflictVisual visual_;
    ParticipantNames names_;
    double progress_;
    ExhibitEvidenceAction onOpenEvidence_;
    std::optional<QString> selectedId_;
    std::vector<ExhibitChip*> chips_;
    QWidget* detail_;
    QVBoxLayout* detailStack_;
    ExhibitTrajectory* trajectory_ = nullptr;
    ExhibitLineChart* chart_;
    ExhibitLegend* legend_;
};

} // namespace qv
