/*
 * Picks the dossier's evidence items whose ref the focus names, in the dossier's own order rather
 * than that of the refs, with items from the intelligence part ahead of the excerpts.
 */
#include "core/insights/EvidenceFocus.h"

#include <QSet>

namespace qv {

QList<EvidenceItem> EvidenceFocus::focused(const ReportDossier& dossier, const std::optional<EvidenceFocus>& focus)
{
    QList<EvidenceItem> result;
    // No focus, or one without refs, selects nothing rather than everything.
    if (!focus || focus->refs.isEmpty())
        return result;
    const QSet<QString> wanted(focus->refs.begin(), focus->refs.end());
    const auto collect = [&](const QList<EvidenceItem>& items) {
        for (const EvidenceItem& item : items) {
            if (item.ref && wanted.contains(*item.ref))
                result.append(item);
        }
    };
    if (dossier.intelligence)
        collect(dossier.intelligence->evidence);
    collect(dossier.excerpts);
    return result;
}

} // namespace qv
