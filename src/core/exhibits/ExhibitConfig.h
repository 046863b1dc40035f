#pragma once

// The fixed numbers that steer the finding engine and the exhibit builders: how a finding's rank adds
// up, what a finding must reach to be considered at all, and how many items each exhibit shows.
// Nothing changes them at run time.

#include <QHash>
#include <QString>

namespace qv::ExhibitConfig {

namespace Weights {
// They sum to 1, so a finding whose five terms are all 1 scores 1.
inline constexpr double reliability = 0.35;
inline constexpr double magnitude = 0.25;
inline constexpr double relevance = 0.2;
inline constexpr double novelty = 0.1;
inline constexpr double visualClarity = 0.1;
} // namespace Weights

namespace Gates {
inline constexpr double minSampleSize = 12;
// Loops and episodes are few by nature; their own minimum replaces minSampleSize. Keys are exact.
const QHash<QString, double>& minSampleSizeByScale();
// No rule reads it: a finding needs no cited message to be shown.
inline constexpr int minEvidenceRefs = 0;
inline constexpr double minConfidence = 0.4;
inline constexpr double minMagnitude = 0.08;
// Values of a finding's timeline that must reach half its peak, so one spike cannot lead a scene.
inline constexpr int minStableWindows = 2;
inline constexpr double duplicateSimilarityThreshold = 0.72;
// A taxonomy finding less sure than this is ranked behind every counted one.
inline constexpr double taxonomyAuthorityCeiling = 0.55;
} // namespace Gates

namespace Budget {
inline constexpr int fingerprintSignals = 5;
inline constexpr int timelineSignals = 4;
inline constexpr int maxEmphasisedSeries = 2;
inline constexpr int phaseOverlaySignals = 4;
inline constexpr int reciprocityDimensions = 7;
inline constexpr int conflictSignals = 6;
inline constexpr int synthesisTrajectories = 5;
// The most analysis windows the taxonomy reads, the most recent ones when a reply lists more: every
// label's series spans every window, and no chart draws more (27 years of daily windows).
inline constexpr int taxonomyWindows = 10000;
// The most drivers read from one changepoint: each is tested against every label row for the shift
// bonus, and the service names a few.
inline constexpr int changepointDrivers = 64;
} // namespace Budget

} // namespace qv::ExhibitConfig
