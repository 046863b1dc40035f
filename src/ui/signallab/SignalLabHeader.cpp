/*
 * Builds the title row once, in the constructor, and afterwards keeps just the replay button in
 * step with the shared state. A click on the button goes straight to the state's replay(), and the
 * button is not changed at that point. The state's signals for playing, lines and data then lead
 * to refreshReplay(), which reads the state again and sets the label, symbol and enabled look
 * together.
 */
#include "ui/signallab/SignalLabHeader.h"

#include "core/signallab/SignalLabState.h"
#include "ui/signallab/Lab.h"
#include "ui/signallab/LabButton.h"
#include "ui/signallab/LabPieces.h"

#include <QBoxLayout>
#include <QPainter>

namespace qv {

namespace {

// The entry is returned without a parent; the layout the caller adds it to gives it one, and with
// that its owner.
QWidget* legendEntry(const QString& name, const QColor& color)
{
    auto* entry = new QWidget;
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* swatch = new LabPieces::Panel(999, color, QColor());
    swatch->setFixedSize(18, 2);
    row->addWidget(swatch, 0, Qt::AlignVCenter);
    row->addWidget(LabPieces::text(name, Lab::sans(12.5), Lab::soft), 0, Qt::AlignVCenter);
    return entry;
}

} // namespace

SignalLabHeader::SignalLabHeader(SignalLabState& state, bool narrow, bool compact, QWidget* parent)
    : QWidget(parent)
    , state_(state)
    , narrow_(narrow)
{
    const SignalLabInputs& in = state.inputs();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    const Qt::Alignment rowAlign = narrow ? Qt::AlignTop : Qt::AlignBottom;

    auto* titleColumn = new QWidget;
    auto* column = new QVBoxLayout(titleColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* kicker = LabPieces::kicker(in.kicker);
    kicker->setContentsMargins(0, 0, 0, 8);
    column->addWidget(kicker);
    // The compact flag changes the title size just when narrow is set too: narrow and compact
    // gives 24, narrow alone 26, and a wide header 34 whatever compact says.
    const double titleSize = narrow ? (compact ? 24 : 26) : 34;
    column->addWidget(LabPieces::wrapped(in.title, Lab::tracked(Lab::serif(titleSize), -0.5), Lab::fg));
    if (in.source) {
        column->addSpacing(6);
        column->addWidget(LabPieces::wrapped(*in.source, Lab::sans(narrow ? 11.5 : 12.5, QFont::Normal), Lab::faint));
    }
    titleColumn->setObjectName(QStringLiteral("titleColumn"));
    // With stretch 1 against 0 for the controls, the title column takes all spare width and wraps
    // within it, while the controls keep their own width.
    row->addWidget(titleColumn, 1, rowAlign);

    auto* controls = new QWidget;
    auto* controlColumn = new QVBoxLayout(controls);
    controlColumn->setContentsMargins(0, 0, 0, 0);
    controlColumn->setSpacing(10);
    // In a compact header no legend is made and legend_ stays null, so callers of legend() must
    // allow for that.
    if (!compact) {
        legend_ = new QWidget;
        auto* legendRow = new QHBoxLayout(legend_);
        legendRow->setContentsMargins(0, 0, 0, 0);
        legendRow->setSpacing(14);
        legendRow->addWidget(legendEntry(state.data().youLabel(), Lab::you));
        legendRow->addWidget(legendEntry(state.data().themLabel(), Lab::them));
        controlColumn->addWidget(legend_, 0, Qt::AlignRight);
    }
    LabButton::Look look;
    look.font = Lab::sans(13);
    look.textColor = Lab::fg;
    look.symbolSize = 12;
    look.gap = 6;
    look.padLeft = look.padRight = 13;
    look.height = narrow ? 32 : 36;
    look.fill = Lab::raised;
    look.border = Lab::hairStrong;
    replay_ = new LabButton(QStringLiteral("Replay"), look);
    controlColumn->addWidget(replay_, 0, Qt::AlignRight);
    row->addWidget(controls, 0, rowAlign);

    connect(replay_, &QAbstractButton::clicked, &state, &SignalLabState::replay);
    connect(&state, &SignalLabState::playingChanged, this, &SignalLabHeader::refreshReplay);
    connect(&state, &SignalLabState::linesChanged, this, &SignalLabHeader::refreshReplay);
    connect(&state, &SignalLabState::dataChanged, this, &SignalLabHeader::refreshReplay);
    // The signals report later changes only, so this call sets the first state. It must come after
    // replay_ is made, as refreshReplay() uses the pointer unchecked.
    refreshReplay();
}

// Works from the state's present values and not from what the signal carried, so one slot serves
// all three signals and their order doesn't matter.
void SignalLabHeader::refreshReplay()
{
    // Starts from the button's current look, so the font, padding and colours set in the
    // constructor survive and just the symbol and opacity change.
    LabButton::Look look = replay_->look();
    const bool playing = state_.playing();
    look.symbol = playing ? QStringLiteral("arrow.counterclockwise") : QStringLiteral("play.fill");
    replay_->setText(playing ? QStringLiteral("Restart") : QStringLiteral("Replay"));
    replay_->setAccessibleName(replay_->text());
    const bool enabled = !state_.series().isEmpty();
    replay_->setEnabled(enabled);
    look.opacity = enabled ? 1 : 0.38;
    replay_->setLook(look);
}

} // namespace qv
