/*
 * Lets the reader pick one conflict signal by its chip and shows that signal in detail, above a
 * disclosure that charts all signals together. The choice is kept as an id, and selected() turns
 * it into a signal; chips, detail, chart lines and legend are all derived from that one answer.
 * select() therefore stores the id first and then refreshes each of them. The detail is torn down
 * and rebuilt on every choice, while the chart and the legend live on and only receive new
 * contents.
 */
#include "ui/exhibits/ConflictExhibit.h"

#include "core/exhibits/ExhibitFormat.h"
#include "ui/design/RowButton.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"
#include "ui/exhibits/ExhibitBlocks.h"
#include "ui/exhibits/ExhibitChip.h"
#include "ui/exhibits/ExhibitComparisonRows.h"
#include "ui/exhibits/ExhibitDisclosure.h"
#include "ui/exhibits/ExhibitFlow.h"
#include "ui/exhibits/ExhibitLegend.h"
#include "ui/exhibits/ExhibitLineChart.h"
#include "ui/exhibits/ExhibitNote.h"
#include "ui/exhibits/ExhibitPalette.h"
#include "ui/exhibits/ExhibitTrajectory.h"

#include <QPainter>

namespace qv {

namespace {

// The small round colour mark on a chip, painted by hand.
class Dot : public QWidget
{
public:
    Dot(QColor color, QWidget* parent)
        : QWidget(parent)
        , color_(std::move(color))
    {
        // The same 7 by 7 that paintEvent() fills; change both together or the circle is cut off
        // or sits off centre.
        setFixedSize(7, 7);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawEllipse(QRectF(0, 0, 7, 7));
    }

private:
    QColor color_;
};

} // namespace

const QString ConflictExhibit::unsplitNote
    = QStringLiteral("This behaviour is not split by participant on this report.");

// With counts of 12 and 5 and the names You and Them, this reads "You 12 · Them 5".
QString ConflictExhibit::countLine(const ConflictVisual::Signal& signal, const ParticipantNames& names)
{
    return names.you + QLatin1Char(' ') + ExhibitFormat::count(signal.lifetimeCounts.you) + QStringLiteral(" \u00B7 ")
        + names.partner + QLatin1Char(' ') + ExhibitFormat::count(signal.lifetimeCounts.partner);
}

QString ConflictExhibit::shareNote(const ParticipantNames& names)
{
    return QStringLiteral("Share of each participant\u2019s messages carrying this label in each window. Solid: ")
        + names.you + QStringLiteral(". Dashed: ") + names.partner + QLatin1Char('.');
}

QString ConflictExhibit::contextNote(const ConflictVisual& visual)
{
    QString text = QStringLiteral("Signals can overlap in the same message, so these lines are not added together.");
    // Added under the same condition as the green line in lines(), so the text mentions it only
    // when it is drawn. The label is lowered because it stands in the middle of a sentence.
    if (visual.repairOverlay)
        text += QStringLiteral(" The green line shows ") + visual.repairOverlay->label().toLower() + QLatin1Char('.');
    return text;
}

// Falls back to the first signal when nothing was chosen or the id matches none, so the result is
// null only when there are no signals. The pointer leads into visual_, which is not changed after
// construction.
const ConflictVisual::Signal* ConflictExhibit::selected() const
{
    if (visual_.conflictSignals.empty())
        return nullptr;
    if (selectedId_)
        for (const auto& signal : visual_.conflictSignals)
            if (signal.id == *selectedId_)
                return &signal;
    return &visual_.conflictSignals.front();
}

std::vector<ExhibitLine> ConflictExhibit::lines() const
{
    std::vector<ExhibitLine> out;
    const auto* chosen = selected();
    for (size_t i = 0; i < visual_.conflictSignals.size(); ++i) {
        // Compares addresses, which works because selected() points into this same vector. Should
        // two signals share an id, only the first is emphasised.
        const bool isChosen = &visual_.conflictSignals[i] == chosen;
        // The colour comes from the signal's position and not from the choice, so a line keeps its
        // colour while its width and opacity change: 3.0 and 0.95 when chosen, 1.5 and 0.28
        // otherwise.
        out.push_back({visual_.conflictSignals[i].values, ExhibitPalette::lab(int(i)), isChosen ? 3.0 : 1.5, false,
            isChosen ? 0.95 : 0.28});
    }
    if (visual_.repairOverlay)
        out.push_back({visual_.repairOverlay->values, ExhibitPalette::success, 2, false, 1});
    return out;
}

// Must walk the signals in the same order as lines() and use the same colour index, or the legend
// would name the wrong line. The last flag is set for the signals that are not chosen.
std::vector<ExhibitLegendItem> ConflictExhibit::legendItems() const
{
    std::vector<ExhibitLegendItem> out;
    const auto* chosen = selected();
    for (size_t i = 0; i < visual_.conflictSignals.size(); ++i)
        out.push_back({visual_.conflictSignals[i].label, ExhibitPalette::lab(int(i)), false,
            &visual_.conflictSignals[i] != chosen});
    if (visual_.repairOverlay)
        out.push_back({visual_.repairOverlay->label(), ExhibitPalette::success, false, false});
    return out;
}

// The visual and the names are moved into members, so the body reads only visual_ and names_.
// Chips start unselected; the closing rebuildDetail() marks the right one.
ConflictExhibit::ConflictExhibit(ConflictVisual visual, ParticipantNames names, double progress,
    ExhibitEvidenceAction onOpenEvidence, QWidget* parent)
    : QWidget(parent)
    , visual_(std::move(visual))
    , names_(std::move(names))
    , progress_(progress)
    , onOpenEvidence_(std::move(onOpenEvidence))
{
    using namespace ExhibitBlocks;
    auto* stack = column(this, 14);
    auto* chipHost = new QWidget(this);
    auto* flow = new ExhibitFlow(chipHost);
    for (const auto& signal : visual_.conflictSignals) {
        auto* label = new QWidget;
        auto* cells = row(label, 6);
        cells->addWidget(new Dot(ExhibitPalette::family(signal.family), label), 0, Qt::AlignVCenter);
        auto* text
            = line(signal.label, Vitrel::Typography::label(11.5, QFont::Medium), Vitrel::Palette::textTertiary, label);
        text->setFixed(true);
        cells->addWidget(text, 0, Qt::AlignVCenter);
        auto* chip = new ExhibitChip(false, label, chipHost);
        chip->setObjectName(signal.id);
        const QString id = signal.id;
        connect(chip, &QAbstractButton::clicked, this, [this, id] { select(id); });
        // Kept in the order of the signals, because rebuildDetail() matches chip and signal by
        // index.
        chips_.push_back(chip);
        flow->addWidget(chip);
    }
    stack->addWidget(chipHost);
    detail_ = block(10, &detailStack_, this);
    detail_->setObjectName(QStringLiteral("selected"));
    stack->addWidget(detail_);

    QVBoxLayout* contextStack = nullptr;
    QWidget* context = block(10, &contextStack);
    contextStack->addWidget(new ExhibitNote(contextNote(visual_), false, context));
    chart_ = new ExhibitLineChart(visual_.windows, lines(), {}, std::nullopt, std::nullopt, progress, 230, context);
    contextStack->addWidget(chart_);
    legend_ = new ExhibitLegend(legendItems(), context);
    contextStack->addWidget(legend_);
    stack->addWidget(
        new ExhibitDisclosure(QStringLiteral("Compare the broader conflict context"), false, context, this));
    // Comes last because it needs the chips and the detail's layout to exist.
    rebuildDetail();
}

void ConflictExhibit::select(const QString& signalId)
{
    selectedId_ = signalId;
    rebuildDetail();
    chart_->setLines(lines());
    legend_->setItems(legendItems());
}

void ConflictExhibit::setProgress(double progress)
{
    // Stored as well as passed on, because a trajectory made by a later choice has to start from
    // the current progress.
    progress_ = progress;
    chart_->setProgress(progress);
    if (trajectory_)
        trajectory_->setProgress(progress);
}

void ConflictExhibit::rebuildDetail()
{
    const auto* chosen = selected();
    for (size_t i = 0; i < chips_.size(); ++i)
        chips_[i]->setSelected(&visual_.conflictSignals[i] == chosen);
    // Taking an item out of a layout does not delete its widget, so both are deleted here. The
    // chips live outside this block, so the one whose click led here survives.
    while (QLayoutItem* item = detailStack_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The old trajectory was just deleted with the rest; clearing the pointer keeps setProgress()
    // from touching it when the new signal has none.
    trajectory_ = nullptr;
    detail_->setVisible(chosen != nullptr);
    if (!chosen)
        return;
    using namespace ExhibitBlocks;
    auto* heading = new QWidget(detail_);
    auto* cells = row(heading, 8);
    // The behaviour's name wraps rather than lose its end beside the counts and the button.
    auto* name = wrapped(chosen->label, Vitrel::Typography::title(15), Vitrel::Palette::textShell, 0, heading);
    name->setObjectName(QStringLiteral("name"));
    cells->addWidget(name, 1);
    auto* counts
        = line(countLine(*chosen, names_), Vitrel::Typography::mono(11), Vitrel::Palette::textTertiary, heading);
    counts->setFixed(true);
    counts->setObjectName(QStringLiteral("counts"));
    cells->addWidget(counts);
    // The button needs both a handler and something to open, so the handler is never called unset
    // or with an empty list.
    if (onOpenEvidence_ && !chosen->evidenceRefs.isEmpty()) {
        auto* button = new VitrelUI::RowButton(QStringLiteral("Open evidence"), VitrelUI::RowButton::Kind::Quiet,
            QStringLiteral("quote.opening"), heading);
        const QStringList refs = chosen->evidenceRefs;
        const QString title = chosen->label;
        connect(button, &QAbstractButton::clicked, this, [this, refs, title] { onOpenEvidence_(refs, title); });
        cells->addWidget(button);
    }
    detailStack_->addWidget(heading);
    detailStack_->addWidget(
        new ExhibitComparisonRows({{chosen->id, QStringLiteral("Messages carrying this behaviour"), SignalUnit::count,
                                      chosen->lifetimeCounts.you, chosen->lifetimeCounts.partner, std::nullopt}},
            names_.you, names_.partner, true, ExhibitPalette::you, ExhibitPalette::partner, detail_));
    // Without a split by participant there are no two lines to draw, so a note takes the
    // trajectory's place and trajectory_ stays null.
    if (chosen->participants) {
        detailStack_->addWidget(new ExhibitNote(shareNote(names_), false, detail_));
        trajectory_ = new ExhibitTrajectory(visual_.windows,
            {{names_.you, chosen->participants->you}, {names_.partner, chosen->participants->partner}}, std::nullopt,
            progress_, 190, detail_);
        detailStack_->addWidget(trajectory_);
    } else {
        detailStack_->addWidget(new ExhibitNote(unsplitNote, false, detail_));
    }
}

} // namespace qv
