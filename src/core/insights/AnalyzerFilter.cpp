/*
 * Turns analyzer results into what the grid shows, without keeping any state. One part builds the
 * texts of a single plate, choosing one kind of value by a fixed rank; the other picks which
 * analyzers appear and words the notes around them. Both ask isHealthy, so the failed list, the
 * filter and the plates agree on what failed.
 */
#include "core/insights/AnalyzerFilter.h"

#include "core/insights/DossierFormat.h"
#include "core/util/TextBound.h"

#include <algorithm>

namespace qv {

namespace {

// The warnings joined a line each, cut as a tip cuts them. Only the start that a tip can show is
// joined: one unit past the bound is cut just as the whole join would be.
QString joinedForTip(const QStringList& warnings)
{
    const qsizetype reach = TextBound::tipLetters + 1;
    QString joined;
    for (qsizetype i = 0; i < warnings.size() && joined.size() < reach; ++i) {
        if (i > 0)
            joined += QLatin1Char('\n');
        const QString& warning = warnings.at(i);
        // With a bound of 10 the reach is 11: "abcdef" and a line break take 7 units, so 4 of the
        // next warning are added and the loop ends.
        joined += QStringView(warning).first(std::min(warning.size(), std::max<qsizetype>(0, reach - joined.size())));
    }
    return TextBound::boundedToLines(joined, TextBound::tipLetters, TextBound::tipLines);
}

} // namespace

// The value is chosen in order: error, pair, single figure, and last the bare word "Measured".
// Fields of the kinds not chosen keep their defaults, so a reader must look at value first.
AnalyzerPlateContent AnalyzerPlateContent::of(const AnalyzerResult& analyzer)
{
    AnalyzerPlateContent content;
    content.title = analyzer.label;
    if (!analyzer.warnings.isEmpty())
        content.warningsTip = joinedForTip(analyzer.warnings);
    // A failed analyzer shows its error in place of any measurement it still carries.
    if (analyzer.error) {
        content.value = Value::error;
        content.valueText = *analyzer.error;
    } else if (analyzer.pair) {
        content.value = Value::pair;
        content.pair = *analyzer.pair;
        // One format is made from the whole pair and used for both figures, so the two are written
        // alike.
        const auto format = DossierFormat::pairFormat(*analyzer.pair);
        content.youFigure = format(analyzer.pair->you);
        content.themFigure = format(analyzer.pair->them);
    } else if (const std::optional<QString> shown = analyzer.displayValue()) {
        content.value = Value::figure;
        content.valueText = *shown;
    } else {
        content.value = Value::measured;
        content.valueText = QStringLiteral("Measured");
    }
    content.headline = analyzer.headline;
    if (analyzer.confidence)
        content.confidence = QStringLiteral("Confidence ") + DossierFormat::percent(*analyzer.confidence);
    content.healthy = analyzer.isHealthy();
    content.tooltip = QStringLiteral("Show everything ") + analyzer.label + QStringLiteral(" measured");
    return content;
}

namespace AnalyzerFilter {

QList<AnalyzerResult> failed(const QList<AnalyzerResult>& analyzers)
{
    QList<AnalyzerResult> result;
    for (const AnalyzerResult& analyzer : analyzers) {
        if (!analyzer.isHealthy())
            result.append(analyzer);
    }
    return result;
}

// Gives positions rather than copies, in ascending order; they hold only for the list passed in.
QList<qsizetype> filtered(const QList<AnalyzerResult>& analyzers, const QString& query, bool showsFailed)
{
    QList<qsizetype> result;
    result.reserve(analyzers.size());
    for (qsizetype i = 0; i < analyzers.size(); ++i) {
        const AnalyzerResult& analyzer = analyzers.at(i);
        // This test comes before the query, so a search for a failed analyzer by name finds
        // nothing while the switch is off.
        if (!showsFailed && !analyzer.isHealthy())
            continue;
        if (!query.isEmpty() && !analyzer.label.contains(query, Qt::CaseInsensitive)
            && !analyzer.key.contains(query, Qt::CaseInsensitive))
            continue;
        result.append(i);
    }
    return result;
}

QString countNote(qsizetype count)
{
    return QString::number(count)
        + QStringLiteral(" ran on this thread. Each states its own confidence; nothing here is rounded up.");
}

QString switchLabel(qsizetype failedCount)
{
    return QStringLiteral("Show ") + QString::number(failedCount) + QStringLiteral(" that errored");
}

QString emptyNote(const QString& query)
{
    // Without a query the note speaks of the payload, as no search can have emptied the grid.
    if (query.isEmpty())
        return QStringLiteral("No analyzer results in this payload.");
    return QStringLiteral("No analyzer matches \u201C") + query + QStringLiteral("\u201D.");
}

} // namespace AnalyzerFilter

} // namespace qv
