#pragma once

// The tabs of the dossier, in the order of its rail, with their labels and tooltips, which of them a
// read shows, and the two column widths the dossier gives its panels.

#include <optional>

#include <QList>
#include <QString>

namespace qv {

enum class DossierSection { overview, chat, deep, insights, metrics, charts, memory, evidence };

namespace DossierSections {

// Every tab, in rail order.
const QList<DossierSection>& all();
// The tab's label, also its identity ("All metrics").
QString rawValue(DossierSection section);
// Exactly one of the eight labels, case-sensitive; none for any other text.
std::optional<DossierSection> fromRawValue(const QString& text);
// The one-line description shown as the tab's tooltip.
QString summary(DossierSection section);
// The tabs a read shows: all of them, without the chat for the built-in sample report.
QList<DossierSection> shown(const QString& jobId);

// The column of the reading panels: min(width − 96, 780), never below 0.
double narrowWidth(double width);
// The column of the charts and the analyzer grid: min(width − 96, 1180), never below 0.
double wideWidth(double width);

} // namespace DossierSections

} // namespace qv
