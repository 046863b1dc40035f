/*
 * Shows the current window of the lab's history as dates and a message total, marks it on an
 * overview strip, and offers buttons that change it. The widgets are built once in the
 * constructor; after that refresh() rewrites their texts, strip inputs and button looks from
 * SignalLabState. A button only sets the state's preset, and the result is shown when the state's
 * signals call refresh().
 */
#include "ui/signallab/SignalLabDock.h"

#include "core/signallab/SignalLabChartMath.h"
#include "core/signallab/SignalLabState.h"
#include "ui/signallab/Lab.h"
#include "ui/signallab/LabButton.h"
#include "ui/signallab/LabPieces.h"
#include "ui/signallab/OverviewStrip.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLocale>

namespace qv {

// The compact flag is settled here for the widget's lifetime: it picks sizes and short names, and
// leaves total_ null, which later readers check for.
SignalLabDock::SignalLabDock(SignalLabState& state, bool compact, QWidget* parent)
    : QWidget(parent)
    , state_(state)
    , compact_(compact)
    , dates_(LabPieces::text({}, Lab::mono(11.5), Lab::muted))
    , strip_(new OverviewStrip)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->addWidget(dates_);
    head->addStretch(1);
    if (!compact) {
        total_ = LabPieces::text({}, Lab::mono(11.5), Lab::muted);
        head->addWidget(total_);
    }
    column->addLayout(head);

    strip_->setFixedHeight(compact ? 24 : 30);
    column->addWidget(strip_);

    auto* zones = new QHBoxLayout;
    zones->setContentsMargins(0, 0, 0, 0);
    zones->setSpacing(compact ? 5 : 8);
    for (const SignalLabData::Zone& zone : SignalLabData::zones()) {
        auto* cell = new LabPieces::Panel(10, Lab::sunk, Lab::hair);
        auto* stack = new QVBoxLayout(cell);
        const int pad = compact ? 5 : 8;
        stack->setContentsMargins(pad, pad, pad, pad);
        stack->setSpacing(compact ? 5 : 6);
        QLabel* heading = LabPieces::text((compact ? zone.short_ : zone.label).toUpper(),
            Lab::tracked(Lab::mono(compact ? 9 : 10, QFont::Medium), compact ? 0.9 : 1.4), Lab::faint);
        // Lines the headings up with the zones' places: "arc" is centred, "latest" is set to the
        // right, and any other id to the left.
        heading->setAlignment(zone.id == u"arc" ? Qt::AlignHCenter
                : zone.id == u"latest"          ? Qt::AlignRight
                                                : Qt::AlignLeft);
        heading->setContentsMargins(4, 0, 4, 0);
        headings_.append(heading);
        stack->addWidget(heading);
        auto* buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(compact ? 2 : 3);
        for (const SignalLabData::Range& range : zone.ranges) {
            LabButton::Look look;
            look.font = compact ? Lab::mono(12, QFont::Medium) : Lab::sans(12.5);
            look.padLeft = look.padRight = 4;
            look.height = 32;
            look.radius = 7;
            look.stretch = true;
            look.minimumScale = 0.8;
            auto* button = new LabButton(compact ? range.short_ : range.display, look);
            // The visible text depends on the layout, while the accessible name is the range's
            // label in both.
            button->setAccessibleName(range.label);
            buttons->addWidget(button, 1);
            // The buttons of all zones go into one flat list, with their ids at the same
            // positions; refresh() depends on that pairing.
            buttons_.append(button);
            buttonIds_.append(range.id);
            // The id is copied into the handler, so a later click does not depend on the loop's
            // variables.
            connect(button, &QAbstractButton::clicked, this, [this, id = range.id] { state_.setPreset(id); });
        }
        stack->addLayout(buttons);
        zones->addWidget(cell, 1);
    }
    column->addLayout(zones);

    connect(&state, &SignalLabState::linesChanged, this, &SignalLabDock::refresh);
    connect(&state, &SignalLabState::displayChanged, this, &SignalLabDock::refresh);
    connect(&state, &SignalLabState::summariesChanged, this, &SignalLabDock::refresh);
    connect(&state, &SignalLabState::dataChanged, this, &SignalLabDock::refresh);
    // Fills the texts and the strip for the first time, since the signals only tell of later
    // changes.
    refresh();
}

qint64 SignalLabDock::messageTotal(const SignalLabState& state)
{
    const SignalLabData& data = state.data();
    qint64 total = 0;
    // The window's indices are positions in the two daily message lists. value() gives a default
    // for a position past the end, so a shorter list adds nothing. For indices 4 and 5 with 10 and
    // 20 on one side and 7 and 0 on the other, the total is 37.
    for (const int i : state.range().indices)
        total += data.messagesYou().value(i) + data.messagesThem().value(i);
    return total;
}

QString SignalLabDock::datesText() const
{
    return dates_->text();
}

QString SignalLabDock::totalText() const
{
    return total_ ? total_->text() : QString();
}

void SignalLabDock::refresh()
{
    const SignalLabMath::WindowRange range = state_.range();
    // The window's max is the first moment after it, so one is taken off to name the last day
    // inside. A window ending as 8 March begins is shown as ending on 7 March.
    dates_->setText(SignalLabChartMath::dateText(range.min) + QStringLiteral("  \u2192  ")
        + SignalLabChartMath::dateText(range.max - 1));
    if (total_)
        total_->setText(QLocale().toString(messageTotal(state_)) + QStringLiteral(" messages"));

    const SignalLabData& data = state_.data();
    OverviewStrip::Inputs in;
    in.volume = state_.volume();
    // front() and back() must not be called on an empty list. The end lies a day past the last
    // timestamp so that the last day has width too: ten daily stamps span ten days, not nine.
    if (!data.timestamps().isEmpty()) {
        in.allStart = data.timestamps().front();
        in.allEnd = data.timestamps().back() + SignalLabData::day;
    }
    in.range = range;
    // With an overlay switched off its list stays empty in the inputs, so nothing from an earlier
    // refresh is carried over.
    if (state_.hasOverlay(SignalLabState::phasesOverlay))
        in.phases = SignalLabMath::phases(data.timestamps(), data.turningPoints());
    if (state_.hasOverlay(SignalLabState::turnsOverlay))
        in.turns = data.turningPoints();
    strip_->setInputs(std::move(in));

    for (qsizetype i = 0; i < buttons_.size(); ++i) {
        const bool selected = buttonIds_[i] == state_.preset();
        // Starts from the button's present look and changes three colours, which keeps the fonts
        // and sizes chosen for the layout. If the preset matches no id, no button appears
        // selected.
        LabButton::Look look = buttons_[i]->look();
        look.textColor = selected ? Lab::fg : Lab::muted;
        look.fill = selected ? Lab::raised : QColor();
        // The alpha comes out as 114, since 0.45 × 255 is 114.75 and the cast drops the fraction.
        look.shadow = selected ? QColor(0, 0, 0, int(0.45 * 255)) : QColor();
        buttons_[i]->setLook(look);
    }
}

} // namespace qv
