#pragma once

// What the all-metrics grid lists and what each of its plates says, worked out from the analyzers
// alone so the grid only draws: the failed analyzers, the filter over label and key, and one
// plate's texts.

#include "core/report/ReportDossier.h"

#include <optional>

#include <QList>
#include <QString>

namespace qv {

struct AnalyzerPlateContent
{
    enum class Value { error, pair, figure, measured };

    QString title;
    // Every warning, one a line, held to what a tooltip shows (TextBound::tipLetters and tipLines,
    // "…" where cut): the service may send thousands, each of megabytes. None without warnings.
    std::optional<QString> warningsTip;
    Value value = Value::measured;
    // The error for `error`, the score for `figure`, "Measured" for `measured`.
    QString valueText;
    AnalyzerResult::Pair pair;
    QString youFigure;
    QString themFigure;
    std::optional<QString> headline;
    // "Confidence 72%".
    std::optional<QString> confidence;
    bool healthy = true;
    QString tooltip;

    static AnalyzerPlateContent of(const AnalyzerResult& analyzer);
};

namespace AnalyzerFilter {

// The analyzers that are not healthy, in their order.
QList<AnalyzerResult> failed(const QList<AnalyzerResult>& analyzers);
// The positions in `analyzers` the grid shows: the healthy ones, or all when `showsFailed`; then,
// unless the query is empty, those whose label or else key contains it, ignoring case. The query is
// used exactly as typed.
QList<qsizetype> filtered(const QList<AnalyzerResult>& analyzers, const QString& query, bool showsFailed);
// The header's note: the count of every analyzer and the sentence after it.
QString countNote(qsizetype count);
// The switch's label: "Show " the count " that errored".
QString switchLabel(qsizetype failedCount);
// The empty note for what the filter left.
QString emptyNote(const QString& query);

} // namespace AnalyzerFilter

} // namespace qv
