#pragma once

// The closing whole-history exhibit: each family line's average in the earlier half of the history
// against the later half, every line across all windows behind a disclosure, the synthesis statements
// the history leaves, the evidence and confidence in words, and a link to the evidence.

#include "core/exhibits/ExhibitVisual.h"
#include "ui/exhibits/ExhibitEvidence.h"

#include <vector>

#include <QWidget>

namespace qv {

class ExhibitLineChart;

class VitrelExhibit : public QWidget
{
    Q_OBJECT

public:
    VitrelExhibit(
        VitrelVisual visual, double progress = 1, ExhibitEvidenceAction onOpenEvidence = {}, QWidget* parent = nullptr);

    static QString evidenceNote(const VitrelVisual& visual);
    static const QString halvesNote;
    static const QString evidenceTitle;

    void setProgress(double progress);
    const std::vector<ExhibitLineChart*>& charts() const { return charts_; }

private:
    std::vector<ExhibitLineChart*> charts_;
};

} // namespace qv
