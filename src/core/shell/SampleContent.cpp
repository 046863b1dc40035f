/*
 * Supplies the fixed texts that describe what a read measures and how it is made. The lists are
 * built on the first call and then shared by reference for the life of the process, so callers can
 * hold on to them without copying; the quote is returned by value.
 */
#include "core/shell/SampleContent.h"

namespace qv::SampleContent {

// The fields are filled by position: number, label, description, metrics. They are all strings, so
// two swapped texts still compile and simply show in the wrong place.
const QList<Signal>& signalRows()
{
    static const QList<Signal> rows {
        {QStringLiteral("01"), QStringLiteral("Repair & Deflection"),
            QStringLiteral("Apologies, clarifications and compromises, against topic changes and dismissiveness."),
            QStringLiteral("Repair attempts \u00b7 deflection count \u00b7 accountability")},
        {QStringLiteral("02"), QStringLiteral("Turn-Taking & Effort"),
            QStringLiteral("Who carried the thread \u2014 double-texting, monologuing, and conversation balance."),
            QStringLiteral("Turn balance \u00b7 double-texts \u00b7 vulnerability exchange")},
        {QStringLiteral("03"), QStringLiteral("Power Dynamics"),
            QStringLiteral("Directive language, boundary-setting, and dismissiveness, counted by speaker."),
            QStringLiteral("Directive language \u00b7 boundary events \u00b7 dismissiveness")},
        {QStringLiteral("04"), QStringLiteral("Positivity & Love Language"),
            QStringLiteral("The five love languages and the Gottman 5:1 ratio, tracked across the whole thread."),
            QStringLiteral("Words \u00b7 time \u00b7 acts \u00b7 touch \u00b7 gifts \u00b7 Gottman ratio")},
        {QStringLiteral("05"), QStringLiteral("Response Time"),
            QStringLiteral("Reply timing, consistency, and the exact week a pattern shifted."),
            QStringLiteral("Median reply \u00b7 consistency \u00b7 left on read")},
        {QStringLiteral("06"), QStringLiteral("Future Planning"),
            QStringLiteral("Commitment language and time orientation \u2014 who talks about later, and how often."),
            QStringLiteral("Commitment indicators \u00b7 time orientation")},
    };
    return rows;
}

// The numbers are plain text, not derived from the position in the list, so moving or inserting a
// step means renumbering the others by hand. The same holds for signalRows().
const QList<PipelineStep>& pipeline()
{
    static const QList<PipelineStep> rows {
        {QStringLiteral("01"), QStringLiteral("Parse"),
            QStringLiteral("Supported exports normalized with sender order, timestamps and sequence preserved.")},
        {QStringLiteral("02"), QStringLiteral("Map"),
            QStringLiteral("You confirm who is who whenever sender attribution is ambiguous.")},
        {QStringLiteral("03"), QStringLiteral("Measure"),
            QStringLiteral("Signals measured across the whole thread \u2014 not a window, not a sample.")},
        {QStringLiteral("04"), QStringLiteral("Combine"),
            QStringLiteral("Metric drivers become findings, each carrying confidence and limitations.")},
        {QStringLiteral("05"), QStringLiteral("Evidence"),
            QStringLiteral("Findings attach evidence references, or narrow when the record supports less.")},
    };
    return rows;
}

const QStringList& sceneChips()
{
    // A function-local static is initialised once even when several threads make the first call
    // together.
    static const QStringList chips {QStringLiteral("Blackout"), QStringLiteral("Verdict"), QStringLiteral("Verdict II"),
        QStringLiteral("Action plan"), QStringLiteral("Evidence"), QStringLiteral("Time river"),
        QStringLiteral("Future")};
    return chips;
}

QString pullQuote()
{
    // The two literals are joined by the compiler, so the space that ends the first one is what
    // separates "to" from "fifty-one".
    return QStringLiteral("For nine months you answered inside four minutes. In March that number moved to "
                          "fifty-one, and it never came back down.");
}

} // namespace qv::SampleContent
