/*
 * Lays out the written reading of one report as a single column of titled sections. The
 * constructor does the whole build in one pass: the header, then the sections drawn from the
 * intelligence if the report has one, then the takeaways and the long summary, which do not depend
 * on it. Apart from the header, a section appears only when its data is present. Rows of the long
 * lists are made after their builder has returned, so each builder copies its data into the
 * closure that makes them.
 */
#include "ui/dossier/IntelligencePanel.h"

#include "core/insights/DossierFormat.h"
#include "ui/design/BandChip.h"
#include "ui/design/ConfidenceBar.h"
#include "ui/design/Figure.h"
#include "ui/design/Hairline.h"
#include "ui/design/LazyRows.h"
#include "ui/design/Mono.h"
#include "ui/design/Plate.h"
#include "ui/design/PlateGrid.h"
#include "ui/design/Section.h"
#include "ui/design/SymbolView.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"
#include "ui/dossier/DossierWidgets.h"

#include <algorithm>

#include <QBoxLayout>

namespace qv {

using namespace Vitrel;
using namespace DossierWidgets;

IntelligencePanel::IntelligencePanel(const ReportDossier& dossier, double width, QWidget* parent)
    : QWidget(parent)
    , m_dossier(dossier)
    , m_width(width)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(34);
    column->addWidget(header());
    // Each call appends to the column at once, so the order of the calls below is the order on
    // screen.
    const auto section = [&](const QString& title, std::optional<QString> note, QWidget* content) {
        auto* block = new VitrelUI::Section(title, std::move(note), content);
        column->addWidget(block);
    };
    if (const std::optional<RelationshipIntelligence>& i = m_dossier.intelligence) {
        if (!i->storyBeats.isEmpty())
            section(QStringLiteral("What it found"),
                QStringLiteral("The claims the read rests on, in the order the model makes them."), beats(*i));
        if (!i->signalList.isEmpty())
            section(QStringLiteral("Named signals"),
                QStringLiteral(
                    "Each one carries the server's own confidence band. Nothing here is the client's opinion."),
                signalGrid(*i));
        // A focus or a reasoning opens this section; a caution alone does not, and is shown only
        // beside one of them.
        if (i->nextMoveFocus || i->nextMoveReasoning)
            section(QStringLiteral("What to do next"), std::nullopt, nextMove(*i));
        if (i->confidenceSummary || !i->uncertaintyNotes.isEmpty())
            section(QStringLiteral("What this read can't settle"), std::nullopt, calibration(*i));
    }
    // From here on the report needs no intelligence. The report's own source label titles the
    // takeaways when it has one.
    if (!m_dossier.takeaways.isEmpty())
        section(m_dossier.summarySourceLabel.value_or(QStringLiteral("Key takeaways")), std::nullopt, takeaways());
    if (m_dossier.summaryText && !m_dossier.summaryText->isEmpty())
        section(QStringLiteral("The long version"), std::nullopt, longform(*m_dossier.summaryText));
    // Takes up spare height, so the sections stay together at the top instead of spreading apart.
    column->addStretch(1);
}

double IntelligencePanel::headlineSize(double width)
{
    // The size follows the width between two limits: 600 gives 27, 400 would give 18 and is raised
    // to 24, 1000 would give 45 and is held at 34.
    return std::min(std::max(width * 0.045, 24.0), 34.0);
}

QStringList IntelligencePanel::paragraphs(const QString& summary)
{
    QStringList result;
    // Only a blank line parts paragraphs; a single line break stays inside its paragraph. Extra
    // blank lines leave empty pieces, which are dropped: "a", four line breaks and "b" give two
    // paragraphs, not three.
    for (const QString& piece : summary.split(QStringLiteral("\n\n"))) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            result.append(trimmed);
    }
    return result;
}

QWidget* IntelligencePanel::header()
{
    QWidget* block = stack(18);
    block->setObjectName(QStringLiteral("header"));
    if (m_dossier.healthScore)
        add(block, healthPlate(DossierFormat::healthOutOf100(*m_dossier.healthScore)));
    const std::optional<RelationshipIntelligence>& i = m_dossier.intelligence;
    if (i && i->headline) {
        const double size = headlineSize(m_width);
        // The letter tracking is taken for size 30 whatever size was chosen above, so it does not
        // change with the panel's width.
        auto* headline = text(*i->headline,
            Typography::tracked(Typography::display(size), Typography::displayTracking(30)), Palette::textPrimary);
        headline->setObjectName(QStringLiteral("headline"));
        add(block, headline);
    }
    // A narrative that merely repeats the headline is left out. With no headline the two differ,
    // so the narrative is still shown.
    if (i && i->narrative && i->narrative != i->headline) {
        auto* narrative = text(*i->narrative, Typography::body(Typography::proseLg), Palette::readingCopy, 5);
        narrative->setObjectName(QStringLiteral("narrative"));
        add(block, narrative);
    }
    add(block, bands());
    return block;
}

// Takes the score on the scale of 100 that header has already converted it to. The figure and the
// bar share one band colour, so they cannot disagree about how the score is rated.
QWidget* IntelligencePanel::healthPlate(double s)
{
    const QColor band = color(DossierFormat::healthTone(s));
    QWidget* left = stack(8);
    add(left, new VitrelUI::SystemLabel(QStringLiteral("Overall reading")));
    QWidget* figureRow = row(6);
    auto* figure = new VitrelUI::Figure(DossierFormat::whole(s), 44, band);
    figure->setObjectName(QStringLiteral("healthFigure"));
    figure->setMinimumScale(1);
    // Added through the layout directly, because add would align the figure to the row's top,
    // while the baseline sum below needs both items on a common bottom edge.
    layoutOf(figureRow)->addWidget(figure, 0, Qt::AlignBottom);
    auto* outOf = smallLabel(QStringLiteral("of 100"));
    // The small label sits on the figure's baseline.
    const double drop = QFontMetricsF(figure->textFont()).descent() - QFontMetricsF(outOf->textFont()).descent();
    layoutOf(figureRow)->addWidget(pushedDown(outOf, 0), 0, Qt::AlignBottom);
    // The larger type has the deeper descent, so its baseline lies higher above the shared bottom
    // edge. The label is lifted by the difference: descents of 10 and 3 give a margin of 7. A
    // negative difference is held at zero.
    outOf->setContentsMargins(0, 0, 0, int(std::max(0.0, drop)));
    layoutOf(figureRow)->addStretch(1);
    add(left, figureRow);

    QWidget* right = stack(10);
    if (m_dossier.verdictLabel) {
        auto* verdict = text(*m_dossier.verdictLabel, Typography::title(17), Palette::textPrimary);
        verdict->setObjectName(QStringLiteral("verdict"));
        add(right, verdict);
    }
    // The bar is handed a share of one, so a score of 72 goes in as 0.72.
    add(right, new VitrelUI::ConfidenceBar(s / 100, std::nullopt, band));

    QWidget* body = row(22, true);
    add(body, left);
    // The stretch gives the verdict and bar the width left over by the figure's column.
    add(body, right, 1);
    auto* plate = new VitrelUI::Plate(body, Palette::surface, true, std::nullopt, 20);
    plate->setObjectName(QStringLiteral("healthPlate"));
    return plate;
}

QWidget* IntelligencePanel::bands()
{
    QWidget* chips = row(8, true);
    chips->setObjectName(QStringLiteral("bands"));
    // Chips that need the intelligence come first; the message count stands outside this block, so
    // a report without intelligence can still show it.
    if (const std::optional<RelationshipIntelligence>& i = m_dossier.intelligence) {
        if (i->confidenceBand)
            add(chips, new VitrelUI::BandChip(*i->confidenceBand, QStringLiteral("Confidence")));
        if (i->evidenceDensityBand)
            add(chips, new VitrelUI::BandChip(*i->evidenceDensityBand, QStringLiteral("Evidence")));
        if (i->forecastConfidence)
            add(chips,
                new VitrelUI::BandChip(DossierFormat::percent(*i->forecastConfidence), QStringLiteral("Forecast")));
    }
    // A count that is absent, zero or negative gets no chip.
    if (m_dossier.messageCount && *m_dossier.messageCount >= 1)
        add(chips,
            new VitrelUI::BandChip(DossierFormat::grouped(*m_dossier.messageCount) + QStringLiteral(" messages")));
    // Takes the leftover width, so the chips keep together at the leading edge.
    layoutOf(chips)->addStretch(1);
    return chips;
}

QWidget* IntelligencePanel::beats(const RelationshipIntelligence& intelligence)
{
    // A copy for the closures below, which run whenever a row comes near the screen, long after
    // the reference passed in may have gone.
    const QStringList beats = intelligence.storyBeats;
    const auto make = [beats](size_t i) -> QWidget* {
        QWidget* line = row(14);
        // Rows are indexed from zero but numbered from one, so row 0 is given position 1.
        auto* number
            = new VitrelUI::Mono(DossierFormat::position(qint64(i) + 1), Typography::labelSm, 0, Palette::accent);
        number->setObjectName(QStringLiteral("beatNumber"));
        add(line, pushedDown(number, 2));
        add(line, cardText(beats[qsizetype(i)], Typography::body(Typography::prose), Palette::readingCopy, 4), 1);
        return new VitrelUI::Plate(line, Palette::surface, false, Palette::accent, 16);
    };
    // The font and the line spacing of 4 repeat those of the card text above. Change them
    // together, or the expected height of rows not yet made drifts from their real height.
    return lazyList(size_t(beats.size()), 10, make,
        ListText {[beats](size_t i) { return beats[qsizetype(i)]; }, Typography::body(Typography::prose), 4, 60});
}

QWidget* IntelligencePanel::signalGrid(const RelationshipIntelligence& intelligence)
{
    const QList<IntelligenceSignal> signalList = intelligence.signalList;
    const auto make = [signalList](size_t i) -> QWidget* {
        const IntelligenceSignal& signal = signalList[qsizetype(i)];
        QWidget* content = stack(10);
        QWidget* title = row(8, true);
        // The label takes the spare width, which pushes the direction arrow to the trailing edge.
        add(title, new VitrelUI::SystemLabel(signal.label, Palette::textSecondary), 1);
        if (const std::optional<QString> symbol = signal.directionSymbol()) {
            auto* arrow = new VitrelUI::SymbolView(
                *symbol, 10, color(DossierFormat::signalDirectionTone(signal.direction)), true);
            arrow->setObjectName(QStringLiteral("direction"));
            add(title, arrow);
        }
        add(content, title);
        if (signal.score) {
            auto* figure = new VitrelUI::Figure(DossierFormat::signalScore(*signal.score), 24);
            figure->setObjectName(QStringLiteral("score"));
            add(content, figure);
        }
        if (signal.summary)
            add(content, cardText(*signal.summary, Typography::body(Typography::proseSm), Palette::textSecondary, 3));
        // The hairline belongs to the band label, so a signal without a band does not end in a
        // stray rule.
        if (signal.confidenceBand) {
            add(content, new VitrelUI::Hairline);
            add(content, smallLabel(*signal.confidenceBand));
        }
        return new VitrelUI::Plate(content, Palette::surface, false, std::nullopt, 16);
    };
    // A report may name thousands of signals: a plate is made when its row comes near the screen.
    auto* grid = VitrelUI::LazyRows::alike(
        size_t(signalList.size()), VitrelUI::LazyRows::Columns {250, Space::grid}, Space::grid, make);
    grid->releaseFarCells(VitrelUI::LazyRows::madeAtOnce);
    grid->setObjectName(QStringLiteral("signals"));
    return grid;
}

// Stacks whichever of focus, reasoning and caution are present, in that order. The constructor
// calls it only when one of the first two exists, so the plate is not left empty.
QWidget* IntelligencePanel::nextMove(const RelationshipIntelligence& i)
{
    QWidget* content = stack(13);
    if (i.nextMoveFocus)
        add(content, cardText(*i.nextMoveFocus, Typography::title(19), Palette::accentBright));
    if (i.nextMoveReasoning)
        add(content, cardText(*i.nextMoveReasoning, Typography::body(Typography::prose), Palette::readingCopy, 4));
    if (i.nextMoveCaution) {
        QWidget* caution = row(9);
        add(caution,
            pushedDown(new VitrelUI::SymbolView(QStringLiteral("exclamationmark.triangle"), 10, Palette::caution), 2));
        add(caution, cardText(*i.nextMoveCaution, Typography::body(Typography::proseSm), Palette::textSecondary, 3), 1);
        add(content, caution);
    }
    auto* plate = new VitrelUI::Plate(content, Palette::surfaceHigh, true, std::nullopt, 20);
    plate->setObjectName(QStringLiteral("nextMove"));
    return plate;
}

QWidget* IntelligencePanel::calibration(const RelationshipIntelligence& i)
{
    QWidget* content = stack(12);
    // The summary is shown whole, while each note below is cut to a card's lines.
    if (i.confidenceSummary)
        add(content, text(*i.confidenceSummary, Typography::body(Typography::prose), Palette::readingCopy, 4));
    if (const QStringList notes = i.uncertaintyNotes; !notes.isEmpty()) {
        const auto make = [notes](size_t n) {
            QWidget* line = row(11);
            add(line, pushedDown(mark(2, 14, Palette::rim), 3));
            add(line, cardText(notes[qsizetype(n)], Typography::body(Typography::proseSm), Palette::textSecondary, 3),
                1);
            return line;
        };
        // The inset of 13 is what stands before the text: the bar's width of 2 and the row's
        // spacing of 11. Changing either means changing the inset too.
        add(content,
            lazyList(size_t(notes.size()), 12, make,
                ListText {
                    [notes](size_t n) { return notes[qsizetype(n)]; }, Typography::body(Typography::proseSm), 3, 13}));
    }
    return content;
}

QWidget* IntelligencePanel::takeaways()
{
    const QStringList takeaways = m_dossier.takeaways;
    const auto make = [takeaways](size_t i) {
        QWidget* line = row(11);
        // The diamond's square of 5 sits in a widget of 8, which leaves 1.5 above it; that is
        // taken off the intended drop of 6. The remaining 4.5 is rounded to 5 by pushedDown.
        add(line, pushedDown(mark(5, 5, Palette::accent, true), 6 - 1.5));
        add(line, cardText(takeaways[qsizetype(i)], Typography::body(Typography::prose), Palette::readingCopy, 4), 1);
        return line;
    };
    // The inset of 19 is the diamond's widget width of 8, not its nominal 5, plus the row's
    // spacing of 11.
    return lazyList(size_t(takeaways.size()), 9, make,
        ListText {
            [takeaways](size_t i) { return takeaways[qsizetype(i)]; }, Typography::body(Typography::prose), 4, 19});
}

QWidget* IntelligencePanel::longform(const QString& summary)
{
    // A summary may break into thousands of short paragraphs: each is made as it nears the screen.
    const QStringList shown = paragraphs(summary);
    const auto make = [shown](size_t i) -> QWidget* {
        return text(shown[qsizetype(i)], Typography::body(Typography::prose), Palette::readingCopy, 5);
    };
    // No list text is passed, since that estimate stops at a card's lines and these paragraphs are
    // shown in full. A paragraph not made yet is therefore expected to be as tall as the first.
    return lazyList(size_t(shown.size()), 14, make);
}

} // namespace qv
