/*
 * Holds the fixed wording and raw ids of the exhibit visuals and scenes, and converts between them
 * and the enum values. Both text tables are indexed directly by the enum value, so their rows must
 * follow the order of the enumerators. A scene's visual type is the same number cast to the other
 * enum, which ties both enums and both tables to one common order. Reading a raw id scans a table;
 * every other accessor indexes one.
 */
#include "core/exhibits/ExhibitScene.h"

namespace qv {

namespace {

// One row of wording for a visual. The fields are plain pointers to UTF-16 literals, which live as
// long as the program, so the table can be constexpr; a QString is only made when an accessor
// asks. The array has a fixed size of ten: a row left out would still compile, shifting the later
// rows and leaving null pointers at the end.
struct VisualTexts
{
    // The id that fromRawValue matches and rawValue returns. Changing it means that text written
    // with the old id is no longer recognised.
    const char16_t* rawValue;
    const char16_t* title;
    const char16_t* axis;
    // Returned together with guideBody as one pair by guide.
    const char16_t* guideTitle;
    const char16_t* guideBody;
};

// Indexed by ExhibitVisualType::Value.
constexpr std::array<VisualTexts, 10> kVisualTexts {{
    {u"signal_fingerprint_field", u"Your history, in focus", u"Read from the first measured window to the last.",
        u"The signal field",
        u"Each row represents a measured behavior family. Read intensity against the labeled scale and columns "
        u"against the dates; a detection is not a diagnosis."},
    {u"multi_signal_timeline", u"Before. And after.", u"The same signal, on the same scale, across the measured turn.",
        u"The change window",
        u"Follow the dated lines from left to right. The highlighted window marks a measured shift, not proof of "
        u"what caused it."},
    {u"participant_asymmetry", u"Two people. Both sides.",
        u"Compare the named values. A difference is not a verdict about care or intent.", u"Two perspectives",
        u"Compare the same measure for both people. Counts, response times, and scores keep their own units."},
    {u"recurrence_timeline", u"The pattern that returned",
        u"Follow the recorded order, then see when it appeared again.", u"The repeating sequence",
        u"Read the episode dates, then compare the measured signals before, during, and after. Repetition alone "
        u"does not establish intent."},
    {u"phase_map", u"A relationship has chapters",
        u"Select a chapter to see its dates and the signals that defined it.", u"The relationship in phases",
        u"Each region is a measured period in this conversation. Use the dates and signal changes to understand "
        u"the transition."},
    {u"genome_explorer", u"The language beneath the words",
        u"Open a behavior family to inspect both participants and every measured label.", u"The behavior spectrum",
        u"Compare behavior families and the signals inside them. Multiple labels can describe one message, so "
        u"counts need not sum to the message total."},
    {u"reciprocity_trajectories", u"How each of you showed up",
        u"One dimension per row. Compare partners within a row, not across different units.", u"Effort over time",
        u"Track each person across the same dated windows. Solid and dashed lines distinguish the two perspectives "
        u"without relying only on color."},
    {u"conflict_spectrum", u"When tension met repair",
        u"Choose a behavior. Compare both voices, then place it in the wider history.", u"Inside the friction",
        u"Compare the measured conflict signals and inspect the linked evidence. A classifier label is a prompt to "
        u"examine context, not a verdict."},
    {u"episode_outcome_comparison", u"What changed when things settled",
        u"Compare recorded episode groups. Association does not establish what caused an outcome.",
        u"What differed around repair",
        u"Compare resolved and recurring episodes on the same scale. These are observed associations, not a "
        u"promise that one behavior will cause repair."},
    {u"lifetime_synthesis", u"What the whole history holds",
        u"Earlier and later measurements, with the evidence kept beside the interpretation.", u"The whole-thread view",
        u"Read the measured trajectories together, then inspect the strongest protective and strain signals. "
        u"Missing observations stay missing."},
}};

// Indexed by ExhibitSceneID::Value.
constexpr std::array<const char16_t*, 10> kSceneRawValues {u"signal_fingerprint", u"the_turn", u"the_asymmetry",
    u"the_loop", u"relationship_phases", u"conversation_genome", u"reciprocity", u"conflict_engine", u"what_worked",
    u"the_vitrel"};

} // namespace

// The position of the matching row becomes the enum value: "phase_map" is found at index 4, which
// is phaseMap. Unknown text, the empty text included, matches no row and gives absence.
std::optional<ExhibitVisualType> ExhibitVisualType::fromRawValue(QStringView rawValue)
{
    for (size_t i = 0; i < kVisualTexts.size(); ++i) {
        // Wrapping the pointer in a view compares the characters up to the terminator.
        if (rawValue == QStringView(kVisualTexts[i].rawValue))
            return ExhibitVisualType(Value(i));
    }
    return std::nullopt;
}

// The index is not range-checked here or in the accessors below. It relies on m_value being one of
// the named enumerators, so a number cast to Value must be below the table size.
QString ExhibitVisualType::rawValue() const
{
    // fromUtf16 reads up to the terminating null and copies, so the caller owns the text.
    return QString::fromUtf16(kVisualTexts[m_value].rawValue);
}

QString ExhibitVisualType::title() const
{
    return QString::fromUtf16(kVisualTexts[m_value].title);
}

QString ExhibitVisualType::axis() const
{
    return QString::fromUtf16(kVisualTexts[m_value].axis);
}

std::pair<QString, QString> ExhibitVisualType::guide() const
{
    return {QString::fromUtf16(kVisualTexts[m_value].guideTitle), QString::fromUtf16(kVisualTexts[m_value].guideBody)};
}

// Works as its counterpart in ExhibitVisualType, over the scene table. "the_loop" is found at
// index 3, giving theLoop, whose visualType is then recurrenceTimeline, also number 3.
std::optional<ExhibitSceneID> ExhibitSceneID::fromRawValue(QStringView rawValue)
{
    for (size_t i = 0; i < kSceneRawValues.size(); ++i) {
        if (rawValue == QStringView(kSceneRawValues[i]))
            return ExhibitSceneID(Value(i));
    }
    return std::nullopt;
}

QString ExhibitSceneID::rawValue() const
{
    return QString::fromUtf16(kSceneRawValues[m_value]);
}

// Lists the scenes in enumerator order. The array is written out by hand, so a change to the enum
// has to be repeated here as well as in the text tables. It is built on the first call, and the
// returned reference stays valid until static objects are destroyed at exit.
const std::array<ExhibitSceneID, 10>& ExhibitSceneID::allCases()
{
    static const std::array<ExhibitSceneID, 10> cases {signalFingerprint, theTurn, theAsymmetry, theLoop,
        relationshipPhases, conversationGenome, reciprocity, conflictEngine, whatWorked, theVitrel};
    return cases;
}

// Maps story scene ids to exhibits, many to one: "trajectory" and "verdict" both lead to
// whatWorked. Keys match exactly, case included. ExhibitSceneID has no default constructor, so a
// lookup should use find, or value with an explicit fallback, and handle an id that is not in the
// table.
const QHash<QString, ExhibitSceneID>& ExhibitSceneID::byStoryScene()
{
    // Built once, on the first call; the language makes that initialisation thread-safe, and the
    // const reference keeps callers from changing the table.
    static const QHash<QString, ExhibitSceneID> table {
        {QStringLiteral("hook"), signalFingerprint},
        {QStringLiteral("origin_warmth"), relationshipPhases},
        {QStringLiteral("early_warmth"), relationshipPhases},
        {QStringLiteral("turning_point"), theTurn},
        {QStringLiteral("point_of_no_return"), theTurn},
        {QStringLiteral("fracture_point"), conflictEngine},
        {QStringLiteral("break_point"), conflictEngine},
        {QStringLiteral("contradiction_drift"), theAsymmetry},
        {QStringLiteral("ownership_gap"), theAsymmetry},
        {QStringLiteral("pursuit_withdraw"), theLoop},
        {QStringLiteral("repair_window"), reciprocity},
        {QStringLiteral("pressure_balance"), reciprocity},
        {QStringLiteral("trajectory"), whatWorked},
        {QStringLiteral("verdict"), whatWorked},
        {QStringLiteral("missing_context"), conversationGenome},
        {QStringLiteral("intimacy_window"), conversationGenome},
        {QStringLiteral("next_move"), theVitrel},
        {QStringLiteral("what_now"), theVitrel},
    };
    return table;
}

} // namespace qv
