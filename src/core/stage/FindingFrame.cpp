/*
 * Builds the finding card by reading the scene's metrics into a SceneMeasurement and choosing the
 * strongest figure it can support. Two gates come first: metrics that don't read as a measurement,
 * or that yield no headline, give no card at all. Past them a card is always returned, and gaps
 * are filled with fallback labels or left empty. The headline decides the figure, its caption and
 * the comparison together, so the three describe the same numbers.
 */
#include "core/stage/FindingFrame.h"

#include "core/exhibits/ExhibitFormat.h"
#include "core/stage/CinematicCopy.h"
#include "core/stage/SceneMeasurement.h"
#include "core/stage/StageNumbers.h"

#include <cmath>
#include <initializer_list>

#include <QSet>

namespace qv {

namespace {

using Side = FindingFrame::Comparison::Side;

struct Headline
{
    QString value;
    QString label;
    std::optional<FindingFrame::Comparison> comparison;
};

// Tries the sources in a fixed order and returns the first that holds: a head-to-head pair, a
// shift against the baseline, the split of the stretch, then the peak. The order is the priority,
// so moving a block changes which figure leads the card.
std::optional<Headline> headline(const SceneMeasurement& measurement, const QString& roleLabel)
{
    if (const std::optional<SceneMeasurement::HeadToHead> pair = measurement.headToHead()) {
        return Headline {
            .value = pair->you + QStringLiteral(" / ") + pair->them,
            .label = QStringLiteral("You / Them \u00B7 ") + pair->label,
            .comparison = FindingFrame::Comparison {.label = pair->label,
                .left = Side {QStringLiteral("You"), pair->you, true},
                .right = Side {QStringLiteral("Them"), pair->them, false}},
        };
    }

    const std::optional<double> baseline = measurement.baselineUserSharePct();
    const std::optional<double> share = measurement.userSharePct();
    const std::optional<double> shift = measurement.shiftPct();
    // The shift leads only when it is at least 4 points either way and the window isn't the whole
    // thread, which would be compared with itself. A window without a role passes this test. A
    // baseline of 48, a share of 61 and a shift of 13 give "48% → 61%".
    if (baseline && share && shift && std::fabs(*shift) >= 4 && measurement.windowRole() != u"full") {
        const QString caption = QStringLiteral("Your share of the messages");
        return Headline {
            .value = StageNumbers::percent(*baseline) + QStringLiteral(" \u2192 ") + StageNumbers::percent(*share),
            .label = caption + QStringLiteral(" \u00B7 ") + roleLabel.toLower(),
            .comparison = FindingFrame::Comparison {.label = caption,
                .left = Side {QStringLiteral("Whole thread"), StageNumbers::percent(*baseline), std::nullopt},
                .right = Side {roleLabel, StageNumbers::percent(*share), std::nullopt}},
        };
    }

    const std::optional<double> user = measurement.userCount();
    const std::optional<double> contact = measurement.contactCount();
    // The sum must be above zero because it is the divisor below. Counts of 30 and 10 lead with
    // "75% / 25%", while the comparison shows the counts themselves, prefixed with "about " when
    // they aren't exact.
    if (user && contact && *user + *contact > 0) {
        const double total = *user + *contact;
        const QString approx = measurement.approx();
        return Headline {
            .value = StageNumbers::percent(*user / total * 100) + QStringLiteral(" / ")
                + StageNumbers::percent(*contact / total * 100),
            .label = QStringLiteral("You / Them \u00B7 share of this stretch"),
            .comparison = FindingFrame::Comparison {.label = QStringLiteral("Messages in this stretch"),
                .left = Side {QStringLiteral("You"), approx + StageNumbers::count(*user), true},
                .right = Side {QStringLiteral("Them"), approx + StageNumbers::count(*contact), false}},
        };
    }

    // Last resort, and the one headline without a comparison, since a peak has a single total and
    // no two sides.
    if (const std::optional<double> peak = measurement.peakCount(); peak && *peak > 0) {
        QString label = QStringLiteral("busiest dated activity");
        if (const std::optional<QString> near = measurement.peakLabel())
            label += QStringLiteral(" \u00B7 near ") + *near;
        return Headline {
            .value = measurement.approx() + StageNumbers::count(*peak) + QStringLiteral(" messages"),
            .label = label,
            .comparison = std::nullopt,
        };
    }
    return std::nullopt;
}

// Treats an empty string like a missing one and moves on to the next candidate. When none has text
// the result is empty, so a card can carry an empty insight.
QString firstNonEmpty(std::initializer_list<std::optional<QString>> candidates)
{
    for (const std::optional<QString>& candidate : candidates) {
        if (candidate && !candidate->isEmpty())
            return *candidate;
    }
    return QString();
}

// Matches the start of the band, ignoring case, so "Medium" and "moderate" both read as moderate.
// An unknown band gives none, and the footer then leaves it out.
std::optional<QString> confidence(const std::optional<QString>& band)
{
    if (!band)
        return std::nullopt;
    const QString folded = band->toLower();
    if (folded.startsWith(u"high"))
        return QStringLiteral("High confidence");
    if (folded.startsWith(u"med") || folded.startsWith(u"moderate"))
        return QStringLiteral("Moderate confidence");
    if (folded.startsWith(u"low"))
        return QStringLiteral("Low confidence");
    return std::nullopt;
}

QStringList footerLines(const SceneMeasurement& measurement, const CinematicScene& scene)
{
    QStringList parts;
    if (const std::optional<double> counted = measurement.countedMessages())
        parts.append(measurement.approx() + StageNumbers::count(*counted) + QStringLiteral(" counted messages"));
    // A single window says nothing about spread, so the number appears only from two up.
    if (const qsizetype windows = measurement.series().size(); windows > 1)
        parts.append(QString::number(windows) + QStringLiteral(" windows"));

    const std::optional<QString> candidates[] = {
        parts.isEmpty() ? std::nullopt : std::optional<QString>(parts.join(QStringLiteral(" \u00B7 "))),
        measurement.sourceLabel(),
        confidence(scene.confidenceBand),
    };
    QStringList kept;
    QSet<QString> seen;
    for (const std::optional<QString>& candidate : candidates) {
        // Repeats are found ignoring case; the first spelling and the order of the candidates are
        // kept.
        if (!candidate || seen.contains(candidate->toLower()))
            continue;
        seen.insert(candidate->toLower());
        kept.append(*candidate);
    }
    return kept;
}

} // namespace

std::optional<FindingFrame> FindingFrame::from(const CinematicScene& scene)
{
    const std::optional<SceneMeasurement> measurement = SceneMeasurement::read(scene.sceneMetrics);
    if (!measurement)
        return std::nullopt;
    const QString roleLabel = measurement->roleLabel().value_or(QStringLiteral("Analysis window"));
    std::optional<Headline> lead = headline(*measurement, roleLabel);
    if (!lead)
        return std::nullopt;

    const std::optional<QString> summary = CinematicCopy::display(measurement->raw().string({u"summaryLine"}));
    const std::optional<QString> measured = measurement->measuredLine();
    const std::optional<QString> insight = CinematicCopy::display(scene.insight);
    // The measured sentence speaks of the message balance, not of the head-to-head metric. When
    // such a pair leads the card, the service's summary line therefore comes first.
    const bool headToHead = measurement->headToHead().has_value();

    const std::optional<double> startMs = measurement->startMs();
    const std::optional<double> endMs = measurement->endMs();
    // Without a start time the window's own label stands in, then the missing mark. A window
    // without an end repeats the start label, so both ends are always filled.
    const QString startLabel
        = startMs ? StageNumbers::day(*startMs) : measurement->windowLabel().value_or(ExhibitFormat::missing());
    const QString endLabel = endMs ? StageNumbers::day(*endMs) : startLabel;

    return FindingFrame {
        .roleLabel = roleLabel,
        .heroValue = std::move(lead->value),
        .heroLabel = std::move(lead->label),
        .comparison = std::move(lead->comparison),
        .insight
        = headToHead ? firstNonEmpty({summary, measured, insight}) : firstNonEmpty({measured, summary, insight}),
        .startLabel = startLabel,
        .endLabel = endLabel,
        .footer = footerLines(*measurement, scene),
    };
}

} // namespace qv
