#pragma once

// The what-worked exhibit: how many recorded episodes settled and how many came back, the share of each
// group that carried each signal, the measured claim and a link to the episodes' evidence.

#include "core/exhibits/ExhibitVisual.h"
#include "ui/exhibits/ExhibitEvidence.h"

#include <QWidget>

namespace qv {

class OutcomeExhibit : public QWidget
{
    Q_OBJECT

public:
    OutcomeExhibit(OutcomeVisual visual, ExhibitEvidenceAction onOpenEvidence = {}, QWidget* parent = nullptr);

    static QString settledLabel(const OutcomeVisual& visual);
    static QString cameBackLabel(const OutcomeVisual& visual);
    static const QString shareNote;
    static const QString evidenceTitle;
};

} // namespace qv
