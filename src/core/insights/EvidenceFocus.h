#pragma once

// A request to show the evidence behind one measurement: the references the measurement cites and
// its name. The reveal hands one to the dossier, which opens its evidence tab on it.

#include "core/report/ReportDossier.h"

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

struct EvidenceFocus
{
    QStringList refs;
    QString label;

    // The quoted items the focus cites: the intelligence evidence, then the excerpts, each in report
    // order, keeping every item whose reference equals one of the focus refs exactly. Empty without
    // a focus or refs.
    static QList<EvidenceItem> focused(const ReportDossier& dossier, const std::optional<EvidenceFocus>& focus);

    friend bool operator==(const EvidenceFocus&, const EvidenceFocus&) = default;
};

} // namespace qv
