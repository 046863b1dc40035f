#pragma once

// The evidence tab: the quoted messages the report rests on, as quote cards in titled sections.
// With a focus it leads with the quotes that measurement cites and offers the way back to the
// whole trail; below it always shows the evidence the intelligence cites, then the excerpts the
// service kept.

#include "core/insights/EvidenceFocus.h"
#include "core/report/ReportDossier.h"

#include <optional>

#include <QWidget>

namespace qv {

class EvidencePanel : public QWidget
{
    Q_OBJECT

public:
    EvidencePanel(const ReportDossier& dossier, double width, const std::optional<EvidenceFocus>& focus,
        QWidget* parent = nullptr);

Q_SIGNALS:
    // "Show the whole trail".
    void clearFocusRequested();
};

} // namespace qv
