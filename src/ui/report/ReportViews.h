#pragma once

// Puts the report's views in their places: the cinematic stage's scene chart, signal ribbon and
// measured exhibit, and the dossier's signal lab and chart builder. Call once at start-up, before a
// report window opens; until then the stage and the dossier show quiet placeholders.

namespace qv::ReportViews {

void install();

} // namespace qv::ReportViews
