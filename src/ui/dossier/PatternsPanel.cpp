/*
 * Builds a one-time column of titled sections from a relationship report. The constructor tests
 * each optional part of the report and, where it is present, hands it to a block builder whose
 * widget becomes that section's content; the order of those tests is the order on screen. The
 * builders share a few small helpers for plates and percent bars, and read optional fields by
 * presence, so a missing field leaves out its widget rather than showing a blank. Long lists go
 * through lazy builders that may make a row after the builder has returned, so their row makers
 * hold copies of the data and not references to locals.
 */
#include "ui/dossier/PatternsPanel.h"

#include "core/insights/DossierFormat.h"
#include "core/insights/JSONOutline.h"
#include "ui/design/BandChip.h"
#include "ui/design/ConfidenceBar.h"
#include "ui/design/Figure.h"
#include "ui/design/Hairline.h"
#include "ui/design/LazyRows.h"
#include "ui/design/Ledger.h"
#include "ui/design/Plate.h"
#include "ui/design/Section.h"
#include "ui/design/SymbolView.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"
#include "ui/dossier/DossierWidgets.h"
#include "ui/dossier/JSONDetail.h"

#include <algorithm>

#include <QBoxLayout>

namespace qv {

using namespace Vitrel;
using namespace DossierWidgets;

namespace {

// Takes its arguments in a different order from the Plate constructor, with the edge before the
// fill and the tick flag, so that the common calls can stop after the padding or the edge.
VitrelUI::Plate* plate(QWidget* content, double padding, std::optional<QColor> edge = std::nullopt,
    const QColor& fill = Palette::surface, bool ticked = false)
{
    return new VitrelUI::Plate(content, fill, ticked, edge, padding);
}

// Members follow the map's ascending key order, so the same extras give the same listing each
// time. An empty map would give an object with no members; both callers test for that first and
// add no detail at all.
JSONValue objectOf(const QMap<QString, JSONValue>& extras)
{
    QList<std::pair<QString, JSONValue>> members;
    for (auto it = extras.constBegin(); it != extras.constEnd(); ++it)
        members.append({it.key(), it.value()});
    return JSONValue::fromObject(members);
}

// A bar with its percent text at the trailing edge.
VitrelUI::ConfidenceBar* percentBar(double value, const QString& label, const QColor& tint)
{
    // The bar and its text are fed from the same value, so they cannot disagree.
    return new VitrelUI::ConfidenceBar(value, label, tint, DossierFormat::percent(value));
}

} // namespace

// The width argument is unnamed because nothing here uses it. The report is copied into m_os
// before the body runs, and the blocks are built from that copy, so the caller's report may go
// away afterwards. With no part of the report present, only the stretch is added to the column.
PatternsPanel::PatternsPanel(const RelationshipOS& os, double, QWidget* parent)
    : QWidget(parent)
    , m_os(os)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(34);
    // Captures by reference, which is fine only because it is called within this constructor and
    // never stored.
    const auto section = [&](const QString& title, std::optional<QString> note, QWidget* content) {
        column->addWidget(new VitrelUI::Section(title, std::move(note), content));
    };
    if (m_os.identity)
        section(QStringLiteral("Who this reads as"),
            QStringLiteral("The profile the model builds from the whole thread, not from any single exchange."),
            identityBlock(*m_os.identity));
    // The timeline itself decides between the two headings: a first run has nothing to compare
    // with, so it is presented as a starting point.
    if (m_os.timeline)
        section(m_os.timeline->isFirstRun() ? QStringLiteral("Your tracker starts here")
                                            : QStringLiteral("What changed since last time"),
            std::nullopt, timelineBlock(*m_os.timeline));
    if (!m_os.loopAlerts.isEmpty())
        section(QStringLiteral("Loops that keep returning"),
            QStringLiteral("Patterns the model has seen recur often enough to name."), loops());
    if (!m_os.triggerPatterns.isEmpty())
        section(QStringLiteral("What sets it off"), std::nullopt, triggers());
    // Low evidence is told in the section's note only; forecastBlock() draws the same widgets
    // whether or not the flag is set.
    if (m_os.forecast)
        section(QStringLiteral("What the model expects next"),
            m_os.forecast->insufficientEvidence ? std::optional<QString>(
                QStringLiteral("Stated with low evidence \u2014 treat it as a direction, not a prediction."))
                                                : std::nullopt,
            forecastBlock(*m_os.forecast));
    // Tests that a run count is present, not that it is above zero, so a recorded count of 0 still
    // gets a note. Without a count the section has no note, and memoryBlock() does not show the
    // count either.
    if (m_os.patternMemory)
        section(QStringLiteral("Across every run"),
            m_os.patternMemory->runCount ? std::optional<QString>(
                DossierFormat::plain(*m_os.patternMemory->runCount) + QStringLiteral(" runs on this relationship."))
                                         : std::nullopt,
            memoryBlock(*m_os.patternMemory));
    if (m_os.gapInsights)
        section(QStringLiteral("The silences"),
            QStringLiteral("How long the thread goes quiet is a measurement in its own right."),
            gapBlock(*m_os.gapInsights));
    // Takes up the spare height, so a short set of sections stays at the top instead of being
    // spread over the panel.
    column->addStretch(1);
}

// Copies the map into a list because the movement grid needs to reach an entry by its index, which
// the map does not offer.
QList<PatternsPanel::DeltaEntry> PatternsPanel::deltaEntries(const RerunTimeline& timeline)
{
    QList<DeltaEntry> entries;
    for (auto it = timeline.deltas.constBegin(); it != timeline.deltas.constEnd(); ++it)
        entries.append({it.key(), it.value()});
    // Plain QString comparison goes by UTF-16 units and would differ from code-point order outside
    // the basic plane. U+1F600 is stored as D83D DE00, so by units it would come before U+FF5E,
    // while by code point it comes after it.
    std::sort(entries.begin(), entries.end(),
        [](const DeltaEntry& a, const DeltaEntry& b) { return JSONOutline::codePointLess(a.key, b.key); });
    return entries;
}

// Stacks the summary, the trait ledger, the score tiles and the leftover fields, each only when
// present. An identity with none of them gives an empty block, and the section's heading still
// stands, since the constructor tests only that the identity exists.
QWidget* PatternsPanel::identityBlock(const RelationshipIdentity& identity)
{
    QWidget* block = stack(14);
    block->setObjectName(QStringLiteral("identity"));
    if (identity.summary)
        add(block, text(*identity.summary, Typography::body(Typography::proseLg), Palette::readingCopy, 5));
    // traits() is called once, and the list that was tested for emptiness is the one that is
    // drawn.
    if (const auto traits = identity.traits(); !traits.isEmpty()) {
        std::vector<VitrelUI::Ledger::Row> rows;
        for (const auto& [label, value] : traits)
            rows.push_back({label, value});
        auto* ledger = new VitrelUI::Ledger(rows);
        ledger->setObjectName(QStringLiteral("traits"));
        // The inset adds 14 at the left and right only, on top of the plate's own padding of 4.
        QWidget* inset = stack(0, {ledger});
        inset->setContentsMargins(14, 0, 14, 0);
        add(block, plate(inset, 4));
    }
    // The order here is the order of the tiles, and the names are also what the tint test in the
    // loop compares against.
    const std::pair<QString, std::optional<double>> scores[] = {{QStringLiteral("Stability"), identity.stabilityScore},
        {QStringLiteral("Recurrence"), identity.recurrenceScore}, {QStringLiteral("Confidence"), identity.confidence}};
    QWidget* tiles = row(12);
    tiles->setObjectName(QStringLiteral("scoreTiles"));
    int count = 0;
    for (const auto& [name, score] : scores) {
        // Checks presence only: a score of 0 still gets its tile and counts as shown.
        if (!score)
            continue;
        ++count;
        QWidget* tile = stack(9);
        add(tile, smallLabel(name));
        add(tile, new VitrelUI::Figure(DossierFormat::percent(*score), 22));
        // The tint is picked by the tile's name, so the text compared here must stay the same as
        // the one in the array. If the two drift apart, the recurrence bar takes the accent tint
        // like the others.
        add(tile,
            new VitrelUI::ConfidenceBar(
                *score, std::nullopt, name == u"Recurrence" ? Palette::caution : Palette::accent));
        add(tiles, plate(tile, 15), 1);
    }
    // The row was made before it was known whether a score exists. If none does, it has not been
    // added to the block and has no other owner, so it must be deleted here.
    if (count > 0)
        add(block, tiles);
    else
        delete tiles;
    if (!identity.extras.isEmpty())
        add(block, new JSONDetail(QStringLiteral("Also recorded"), objectOf(identity.extras), false));
    return block;
}

// Goes from the summary of the change to the compared runs, then the single deltas and the
// highlights. Each part stands alone, so a timeline with only highlights shows just those.
QWidget* PatternsPanel::timelineBlock(const RerunTimeline& timeline)
{
    QWidget* block = stack(14);
    block->setObjectName(QStringLiteral("timeline"));
    // The direction is drawn only inside this card, so without a change summary it does not
    // appear, even if the timeline carries one.
    if (timeline.changeSummary) {
        // Computed even when there is no direction, because the card's edge needs a colour in
        // either case; only the label above the summary depends on the direction being there.
        const QColor tint = color(DossierFormat::directionTone(timeline.direction));
        QWidget* content = stack(9);
        if (timeline.direction)
            add(content, smallLabel(*timeline.direction, tint));
        add(content, cardText(*timeline.changeSummary, Typography::body(Typography::prose), Palette::readingCopy, 4));
        auto* change = plate(content, 18, tint, Palette::surfaceHigh);
        change->setObjectName(QStringLiteral("change"));
        add(block, change);
    }
    // The current run is what opens the comparison; a previous run without a current one is not
    // drawn.
    if (timeline.currentRun)
        add(block, runComparison(*timeline.currentRun, timeline.previousRun));
    if (!timeline.deltas.isEmpty()) {
        QWidget* movement = stack(10);
        add(movement, smallLabel(QStringLiteral("Movement")));
        // A timeline may carry tens of thousands of deltas: a plate is made when its row comes near the
        // screen and let go when it is far from it again.
        const QList<DeltaEntry> entries = deltaEntries(timeline);
        // The maker owns its copy of the entries, as the grid calls it after this function's local
        // list is gone. LazyRows counts in size_t while QList indexes with the signed qsizetype,
        // hence the casts here and in the other makers.
        auto* grid = VitrelUI::LazyRows::alike(size_t(entries.size()), VitrelUI::LazyRows::Columns {190, Space::grid},
            Space::grid, [entries](size_t i) { return deltaPlate(entries[qsizetype(i)]); });
        // A released plate is made again from its entry when its row returns, so a delta plate
        // must not hold state that cannot be rebuilt from the key and the value.
        grid->releaseFarCells(VitrelUI::LazyRows::madeAtOnce);
        grid->setObjectName(QStringLiteral("movement"));
        add(movement, grid);
        add(block, movement);
    }
    if (const QStringList highlights = timeline.highlights; !highlights.isEmpty()) {
        const auto make = [highlights](size_t i) {
            QWidget* line = row(10);
            add(line, pushedDown(mark(10, Metrics::hairline, Palette::cool), 8));
            add(line,
                cardText(highlights[qsizetype(i)], Typography::body(Typography::proseSm), Palette::textSecondary, 3),
                1);
            return line;
        };
        // The ListText has to describe the same text as the row above: the same font, and the same
        // 3 that cardText gets. The closing 20 matches what the row takes from the text's width,
        // 10 for the mark and 10 for the gap, so a change to the row needs the same change here.
        add(block,
            lazyList(size_t(highlights.size()), 8, make,
                ListText {[highlights](size_t i) { return highlights[qsizetype(i)]; },
                    Typography::body(Typography::proseSm), 3, 20}));
    }
    return block;
}

// Puts the current run first in the accent tint and the earlier one after it in a quieter tint. On
// a first run, with no previous one, the single plate is the row's only item.
QWidget* PatternsPanel::runComparison(const TimelineRun& current, const std::optional<TimelineRun>& previous)
{
    QWidget* runs = row(12);
    add(runs, runPlate(QStringLiteral("This run"), current, Palette::accent), 1);
    if (previous)
        add(runs, runPlate(QStringLiteral("Previous run"), *previous, Palette::textTertiary), 1);
    return runs;
}

// The tint colours both the title and the plate's edge. Every field of the run is optional and is
// left out when missing, so a bare run still shows its title.
QWidget* PatternsPanel::runPlate(const QString& title, const TimelineRun& run, const QColor& tint)
{
    QWidget* content = stack(9);
    add(content, smallLabel(title, tint));
    if (run.createdAt) {
        auto* date = new VitrelUI::TextLine(DossierFormat::runDate(*run.createdAt));
        date->setTextFont(Typography::figure(15, QFont::Normal));
        date->setColor(Palette::textPrimary);
        add(content, date);
    }
    QWidget* counts = row(14, true);
    if (run.messageCount)
        add(counts, smallLabel(DossierFormat::grouped(*run.messageCount) + QStringLiteral(" msgs")));
    if (run.episodeCount)
        add(counts, smallLabel(DossierFormat::plain(*run.episodeCount) + QStringLiteral(" episodes")));
    // Keeps the counts together at the leading edge instead of letting them spread over the plate.
    layoutOf(counts)->addStretch(1);
    add(content, counts);
    if (run.identitySummary)
        add(content, cardText(*run.identitySummary, Typography::body(Typography::proseSm), Palette::textSecondary, 3));
    auto* result = plate(content, 16, tint);
    result->setObjectName(QStringLiteral("run"));
    return result;
}

// Static, so the lazy grid can call it with nothing but an entry and no pointer to the panel.
// Tone, symbol and amount are all worked out from the same value, which keeps colour, sign and
// figure in step.
QWidget* PatternsPanel::deltaPlate(const DeltaEntry& entry)
{
    const QColor tone = color(DossierFormat::deltaTone(entry.value));
    QWidget* content = stack(7);
    // The key is made readable only here, for display; the sort in deltaEntries() works on the raw
    // key, so the order on screen can differ from the order of the shown names.
    add(content, smallLabel(JSONValue::humanize(entry.key)));
    QWidget* amount = row(5, true);
    add(amount, new VitrelUI::SymbolView(DossierFormat::deltaSymbol(entry.value), 9, tone, true));
    auto* figure = new VitrelUI::Figure(DossierFormat::deltaAmount(entry.value), 19, tone);
    figure->setObjectName(QStringLiteral("amount"));
    add(amount, figure);
    layoutOf(amount)->addStretch(1);
    add(content, amount);
    auto* result = plate(content, 14);
    result->setObjectName(QStringLiteral("delta"));
    return result;
}

// Works on a copy of the alerts, so a card made later depends on the list held by its maker and
// not on the panel.
QWidget* PatternsPanel::loops()
{
    const QList<LoopAlert> alerts = m_os.loopAlerts;
    const auto make = [alerts](size_t i) {
        // Refers into the list that the lambda itself owns, so it stays valid for as long as the
        // card is being built.
        const LoopAlert& loop = alerts[qsizetype(i)];
        QWidget* content = stack(10);
        QWidget* title = row(10);
        add(title, cardText(loop.title, Typography::title(16), Palette::textPrimary), 1);
        if (loop.severity)
            add(title, new VitrelUI::BandChip(*loop.severity));
        add(content, title);
        if (loop.summary)
            add(content, cardText(*loop.summary, Typography::body(Typography::proseSm), Palette::textSecondary, 3));
        if (loop.recurrenceStrength)
            add(content, percentBar(*loop.recurrenceStrength, QStringLiteral("Recurrence"), Palette::caution));
        auto* card = plate(content, 17, Palette::caution);
        card->setObjectName(QStringLiteral("loop"));
        return card;
    };
    // An alert without a summary is described by an empty string, since its card has no summary
    // text. The 34 is the card's padding of 17 counted on both sides.
    QWidget* list = lazyList(size_t(alerts.size()), 10, make,
        ListText {[alerts](size_t i) { return alerts[qsizetype(i)].summary.value_or(QString()); },
            Typography::body(Typography::proseSm), 3, 34});
    list->setObjectName(QStringLiteral("loops"));
    return list;
}

// Each card reads from left to right as a sentence: the trigger, what follows, and how many times.
// The last two are independent, so a pattern may show a count without a response.
QWidget* PatternsPanel::triggers()
{
    const QList<TriggerPattern> patterns = m_os.triggerPatterns;
    const auto make = [patterns](size_t i) {
        const TriggerPattern& trigger = patterns[qsizetype(i)];
        QWidget* line = row(16);
        add(line,
            stack(6,
                {smallLabel(QStringLiteral("Trigger")),
                    cardText(trigger.trigger, Typography::body(Typography::prose), Palette::textPrimary)}),
            1);
        // The arrow is added together with the response, so it never points at an empty place.
        if (trigger.response) {
            add(line,
                pushedDown(new VitrelUI::SymbolView(QStringLiteral("arrow.right"), 10, Palette::textQuaternary), 20));
            add(line,
                stack(6,
                    {smallLabel(QStringLiteral("Then")),
                        cardText(*trigger.response, Typography::body(Typography::prose), Palette::readingCopy)}),
                1);
        }
        if (trigger.occurrences) {
            QWidget* count = stack(4);
            auto* figure = new VitrelUI::Figure(DossierFormat::plain(*trigger.occurrences), 20, Palette::accent);
            figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            figure->setObjectName(QStringLiteral("occurrences"));
            // Goes to the layout directly in order to pass an alignment, so that the figure and
            // the word under it share a right edge whatever their widths.
            layoutOf(count)->addWidget(figure, 0, Qt::AlignRight);
            layoutOf(count)->addWidget(smallLabel(QStringLiteral("times")), 0, Qt::AlignRight);
            add(line, count);
        }
        auto* card = plate(line, 15);
        card->setObjectName(QStringLiteral("trigger"));
        return card;
    };
    QWidget* list = lazyList(size_t(patterns.size()), 8, make);
    list->setObjectName(QStringLiteral("triggers"));
    return list;
}

// The summary line, the horizon plates and the watchlist are each shown only when filled.
QWidget* PatternsPanel::forecastBlock(const ForecastCalibration& forecast)
{
    QWidget* block = stack(14);
    block->setObjectName(QStringLiteral("forecast"));
    if (forecast.summary) {
        QWidget* line = row(11);
        // Three cases: no icon while the outcome is unknown, a check mark when the forecast came
        // true, a cross when it did not. The icon belongs to the summary line, so without a
        // summary it is not drawn.
        if (forecast.forecastHit) {
            auto* hit = new VitrelUI::SymbolView(
                *forecast.forecastHit ? QStringLiteral("checkmark.circle") : QStringLiteral("xmark.circle"), 12,
                *forecast.forecastHit ? Palette::positive : Palette::caution);
            hit->setObjectName(QStringLiteral("hit"));
            add(line, pushedDown(hit, 2));
        }
        add(line, text(*forecast.summary, Typography::body(Typography::prose), Palette::readingCopy, 4), 1);
        add(block, line);
    }
    if (!forecast.horizons.isEmpty()) {
        QWidget* horizons = row(12);
        // Unlike the lists in this panel, the horizon plates are all made at once, side by side in
        // one row.
        for (const ForecastHorizon& horizon : forecast.horizons)
            add(horizons, horizonPlate(horizon), 1);
        add(block, horizons);
    }
    if (!forecast.watchlist.isEmpty()) {
        QWidget* watch = stack(8);
        watch->setObjectName(QStringLiteral("watchlist"));
        add(watch, smallLabel(QStringLiteral("Watchlist")));
        const QStringList items = forecast.watchlist;
        const auto make = [items](size_t i) {
            QWidget* line = row(10);
            add(line, pushedDown(new VitrelUI::SymbolView(QStringLiteral("eye"), 9, Palette::rim), 3));
            add(line, cardText(items[qsizetype(i)], Typography::body(Typography::proseSm), Palette::textSecondary), 1);
            return line;
        };
        // The 19 is the 9 of the eye symbol plus the row's gap of 10; both have to change
        // together.
        add(watch,
            lazyList(size_t(items.size()), 8, make,
                ListText {
                    [items](size_t i) { return items[qsizetype(i)]; }, Typography::body(Typography::proseSm), 0, 19}));
        add(block, watch);
    }
    return block;
}

QWidget* PatternsPanel::horizonPlate(const ForecastHorizon& horizon)
{
    QWidget* content = stack(12);
    add(content, new VitrelUI::SystemLabel(horizon.label, Palette::accent));
    // The tint follows the direction of the risk and not its size: a high value that is not rising
    // is still drawn in the positive colour, and a low one that is rising in the caution colour.
    for (const ForecastHorizon::Risk& risk : horizon.risks())
        add(content, percentBar(risk.value, risk.label, risk.rising ? Palette::caution : Palette::positive));
    // The hairline is added only with the states below it, so a horizon with risks alone does not
    // end in a stray rule.
    if (!horizon.likelyStates.isEmpty()) {
        add(content, new VitrelUI::Hairline);
        QWidget* likely = stack(5);
        add(likely, smallLabel(QStringLiteral("Likely")));
        const QStringList states = horizon.likelyStates;
        const auto make = [states](size_t i) -> QWidget* {
            return cardText(JSONValue::humanize(states[qsizetype(i)]), Typography::body(Typography::proseSm),
                Palette::textSecondary);
        };
        add(likely,
            lazyList(size_t(states.size()), 5, make,
                ListText {[states](size_t i) { return states[qsizetype(i)]; }, Typography::body(Typography::proseSm)}));
        add(content, likely);
    }
    auto* result = plate(content, 16, std::nullopt, Palette::surface, true);
    result->setObjectName(QStringLiteral("horizon"));
    return result;
}

// Up to three parts: two sets of percent rows told apart by tint, and the overall rate as a single
// bar under them.
QWidget* PatternsPanel::memoryBlock(const PatternMemory& memory)
{
    QWidget* block = stack(16);
    block->setObjectName(QStringLiteral("memory"));
    if (!memory.dominantStates.isEmpty())
        add(block, patternRows(QStringLiteral("Dominant states"), memory.dominantStates, Palette::accent));
    if (!memory.dominantLoops.isEmpty())
        add(block, patternRows(QStringLiteral("Dominant loops"), memory.dominantLoops, Palette::caution));
    if (memory.recurrenceRate)
        add(block, percentBar(*memory.recurrenceRate, QStringLiteral("Overall recurrence"), Palette::caution));
    return block;
}

QWidget* PatternsPanel::patternRows(const QString& title, const QList<PatternRow>& rows, const QColor& tint)
{
    QWidget* list = stack(10);
    add(list, smallLabel(title));
    // Both parameters are references that may end with the call, so the maker captures copies. The
    // share sets both the bar's length and its text, and the rows keep the order they were given
    // in.
    const auto make = [rows, tint](size_t i) -> QWidget* {
        const PatternRow& r = rows[qsizetype(i)];
        return percentBar(r.share, r.label, tint);
    };
    add(list, lazyList(size_t(rows.size()), 10, make));
    return list;
}

// Puts the measured gaps and the message count side by side, with whatever else was measured in a
// detail below.
QWidget* PatternsPanel::gapBlock(const GapInsights& gaps)
{
    QWidget* block = stack(12);
    block->setObjectName(QStringLiteral("gaps"));
    QWidget* plates = row(12, true);
    plates->setObjectName(QStringLiteral("gapPlates"));
    if (gaps.medianGap)
        add(plates, gapPlate(QStringLiteral("Typical gap"), *gaps.medianGap), 1);
    if (gaps.longestGap)
        add(plates, gapPlate(QStringLiteral("Longest gap"), *gaps.longestGap), 1);
    // Built by hand because gapPlate() formats its number as a duration, while this is a count.
    // The padding, the figure size and the object name are kept the same, so the three plates look
    // alike and are found under one name.
    if (gaps.messageCount) {
        QWidget* content = stack(7);
        add(content, smallLabel(QStringLiteral("Messages")));
        add(content, new VitrelUI::Figure(DossierFormat::grouped(*gaps.messageCount), 22));
        auto* messages = plate(content, 15);
        messages->setObjectName(QStringLiteral("gap"));
        add(plates, messages, 1);
    }
    add(block, plates);
    if (!gaps.extras.isEmpty())
        add(block, new JSONDetail(QStringLiteral("Also measured"), objectOf(gaps.extras), false));
    return block;
}

// Expects a length in seconds and turns it into readable text; the caller checks that the
// measurement exists.
QWidget* PatternsPanel::gapPlate(const QString& label, double seconds)
{
    QWidget* content = stack(7);
    add(content, smallLabel(label));
    add(content, new VitrelUI::Figure(DossierFormat::duration(seconds), 22));
    auto* result = plate(content, 15);
    result->setObjectName(QStringLiteral("gap"));
    return result;
}

} // namespace qv
