/*
 * Lets the user shape the relationship context through type plates, chips, intent rows and a free
 * goal text. A press goes through choose(), which changes a copy of the context, stores it if it
 * differs, emits contextChanged() and queues a rebuild of the choices and the summary line. The
 * goal field takes a shorter path: goalEdited() clamps the text, stores it and emits the same
 * signal without a rebuild. The field and the summary labels are made once, outside the widget
 * that rebuild() replaces, so typing is not disturbed when the choices are made anew.
 */
#include "ui/analysis/RelationshipSetupView.h"

#include "core/analysis/GoalText.h"
#include "ui/analysis/AnalysisText.h"
#include "ui/analysis/RelationshipFormControls.h"
#include "ui/design/ChipFlowLayout.h"
#include "ui/design/FieldBackdrop.h"
#include "ui/design/FieldChrome.h"
#include "ui/design/FocusMark.h"
#include "ui/design/ReadingOrder.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qv {

using namespace Vitrel;

namespace {

// Outline glyphs for the types, and their filled forms for the chosen plate.
QString glyph(RelationshipTrack track, bool filled)
{
    // There is no default case, so a compiler can warn when a new type lacks a glyph; a value
    // outside the cases gives an empty string.
    switch (track) {
    case RelationshipTrack::romantic:
        return filled ? QStringLiteral("\u2665") : QStringLiteral("\u2661");
    case RelationshipTrack::platonic:
        return filled ? QStringLiteral("\u25CF\u25CF") : QStringLiteral("\u25CB\u25CB");
    case RelationshipTrack::familial:
        return filled ? QStringLiteral("\u25A0") : QStringLiteral("\u25A1");
    }
    return {};
}

} // namespace

RelationshipSetupView::RelationshipSetupView(RelationshipContext& context, QWidget* parent)
    : QWidget(parent)
    , context_(context)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new VitrelUI::SystemLabel(QStringLiteral("Shape your read")));
    // Holds the place of the choices above the goal field; rebuild() puts its widget in here.
    choices_ = new QVBoxLayout;
    choices_->setSpacing(16);
    column->addLayout(choices_);

    goal_ = new QPlainTextEdit;
    goal_->setPlaceholderText(goalPlaceholder);
    goal_->setPlainText(context_.insightsGoal);
    goal_->setFont(Typography::body(12.5));
    goal_->setAccessibleName(QStringLiteral("What you want to understand, optional"));
    // Tab moves on to the next control instead of typing a tab into the goal.
    goal_->setTabChangesFocus(true);
    // Read after setFont(), so the limits follow the font in use. The field may be two to three
    // lines tall: with a line spacing of 15 that is 46 to 61.
    const int line = QFontMetrics(goal_->font()).lineSpacing();
    goal_->setMinimumHeight(line * 2 + 16);
    goal_->setMaximumHeight(line * 3 + 16);
    // While it has the keyboard its edge takes the field chrome's focused colour.
    goal_->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; "
                       "border-radius: 12px; padding: 4px 6px; } QPlainTextEdit:focus { border-color: %4; }")
            .arg(Palette::surface.name(), Palette::textShell.name(), Palette::stroke.name(QColor::HexArgb),
                VitrelUI::FieldChrome::focusedBorder().name(QColor::HexArgb)));
    // The caret blinks in the viewport, which lies in the box's flat fill.
    VitrelUI::FieldBackdrop::install(goal_->viewport(), Palette::surface);
    // Connected after the stored goal has been filled in, so opening the view does not count as an
    // edit.
    connect(goal_, &QPlainTextEdit::textChanged, this, &RelationshipSetupView::goalEdited);
    column->addWidget(goal_);

    auto* summaryRow = new QHBoxLayout;
    summaryRow->setSpacing(7);
    auto* mark = AnalysisText::line(QString(), Typography::label(10, QFont::DemiBold), Palette::accent);
    // rebuild() finds this label by its object name, so the two strings must stay the same.
    mark->setObjectName(QStringLiteral("summaryGlyph"));
    mark->setFixed(true);
    summaryRow->addWidget(mark);
    summary_ = AnalysisText::line(QString(), Typography::mono(Typography::labelSize), Palette::accent);
    summary_->setMinimumScale(0.85);
    summaryRow->addWidget(summary_, 1);
    column->addLayout(summaryRow);
    // Comes last and runs at once: it needs the choices' layout and both summary labels to exist,
    // and the view should not first appear without its choices.
    rebuild();
}

QString RelationshipSetupView::summaryText() const
{
    return summary_->text();
}

// Works on a copy, so that the change and the reconciling are complete before anything is stored
// or announced. The type and the standing pass true for reconcile because other choices hang on
// them; the family role and the intent pass false.
void RelationshipSetupView::choose(const std::function<void(RelationshipContext&)>& change, bool reconcile)
{
    RelationshipContext next = context_;
    change(next);
    // A new type or standing may leave a standing or intent the new combination does not allow.
    if (reconcile)
        next.reconcile();
    // Pressing the chip that is already chosen ends here: no signal, no rebuild.
    if (next == context_)
        return;
    // Stored before the signal goes out, so a directly connected slot that reads the context finds
    // the new choice.
    context_ = next;
    emit contextChanged();
    scheduleRebuild();
}

void RelationshipSetupView::scheduleRebuild()
{
    // Later: the press that changed the context comes from a control the rebuild replaces.
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    // The queued call is bound to this view, so Qt drops it if the view is destroyed first.
    // Several changes before it runs share one rebuild.
    QMetaObject::invokeMethod(
        this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void RelationshipSetupView::rebuild()
{
    // Cleared before the work, so that a change made during the rebuild can queue another one.
    rebuildPending_ = false;
    // A choice made from the keyboard redraws the choices under it: the keyboard stays on that choice.
    const VitrelUI::FocusMark::Place place(current_);
    // Deletes the old controls together with their connections, and takes the widget out of
    // choices_, so the layout holds one set of choices at a time.
    delete current_;
    current_ = new QWidget;
    auto* column = new QVBoxLayout(current_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(trackRow());
    // The role chips are shown for the familial type only; the standing and the intents follow for
    // every type.
    if (context_.track == RelationshipTrack::familial)
        column->addWidget(section(QStringLiteral("They are my"), familyChips()));
    column->addWidget(section(QStringLiteral("Where it stands"), stateChips(), focus(context_.state, context_.track)));
    column->addWidget(section(QStringLiteral("What you want from it"), intentRows()));
    choices_->addWidget(current_);
    // New widgets join the end of the window's Tab chain: the choices go back where they are read, before the goal
    // field.
    VitrelUI::ReadingOrder::place(current_);
    // Done once the new controls exist and have their place in the Tab chain; the place itself was
    // noted before the old ones were deleted.
    place.restore(current_);
    // The summary line shows the outline glyph even though the chosen plate above shows the filled
    // one.
    findChild<VitrelUI::TextLine*>(QStringLiteral("summaryGlyph"))->setText(glyph(context_.track, false));
    summary_->setText(context_.summaryLine());
    summary_->setAccessibleName(QStringLiteral("Your read: ") + context_.summaryLine());
}

QWidget* RelationshipSetupView::section(const QString& title, QWidget* content, const QString& note)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(AnalysisText::line(title, Typography::label(12, QFont::DemiBold), Palette::textSecondary));
    column->addWidget(content);
    // An empty note gets no label, which would otherwise leave a gap under the content.
    if (!note.isEmpty())
        column->addWidget(AnalysisText::wrapped(note, Typography::body(11.5), Palette::textTertiary));
    return box;
}

QWidget* RelationshipSetupView::trackRow()
{
    auto* row = new QWidget;
    row->setAccessibleName(QStringLiteral("Relationship type"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (const RelationshipTrack track : allRelationshipTracks()) {
        const bool selected = context_.track == track;
        // The plate cannot change its state later, so the glyph's form and the selected flag are
        // both settled here from the current context.
        auto* plate = new TrackPlate(glyph(track, selected), label(track), summary(track), selected);
        plate->setAccessibleDescription(lens(track));
        connect(plate, &QAbstractButton::clicked, this,
            [this, track] { choose([track](RelationshipContext& c) { c.track = track; }, true); });
        // The three plates share the height of the tallest, however their summaries wrap.
        layout->addWidget(plate, 1);
    }
    return row;
}

QWidget* RelationshipSetupView::familyChips()
{
    auto* chips = new QWidget;
    auto* flow = new ChipFlowLayout(chips);
    for (const FamilyRole role : allFamilyRoles()) {
        auto* chip = new FormChip(label(role), context_.familyRole == role);
        // The role is captured by value because the click comes long after the loop variable is
        // gone.
        connect(chip, &QAbstractButton::clicked, this,
            [this, role] { choose([role](RelationshipContext& c) { c.familyRole = role; }, false); });
        flow->addWidget(chip);
    }
    return chips;
}

QWidget* RelationshipSetupView::stateChips()
{
    auto* chips = new QWidget;
    auto* flow = new ChipFlowLayout(chips);
    // The type decides both which standings are offered and how each is worded, so a change of
    // type needs these chips made anew.
    for (const RelationshipState state : states(context_.track)) {
        auto* chip = new FormChip(statement(state, context_.track), context_.state == state);
        // Reconciles after the change, since the intents on offer may no longer include the one
        // chosen under the former standing.
        connect(chip, &QAbstractButton::clicked, this,
            [this, state] { choose([state](RelationshipContext& c) { c.state = state; }, true); });
        flow->addWidget(chip);
    }
    return chips;
}

QWidget* RelationshipSetupView::intentRows()
{
    auto* rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // Taken once, so the rows and the test for a lone intent work from the same list. With one
    // entry the row is made single: it is disabled, and its click handler does not run for the
    // user.
    const QList<AnalysisIntent> intents = context_.intents();
    for (const AnalysisIntent intent : intents) {
        auto* row = new IntentRow(label(intent, context_.state), detail(intent, context_.track, context_.state),
            context_.intent == intent, intents.size() == 1);
        connect(row, &QAbstractButton::clicked, this,
            [this, intent] { choose([intent](RelationshipContext& c) { c.intent = intent; }, false); });
        column->addWidget(row);
    }
    return rows;
}

// Runs at each change of the text, typed or pasted. It schedules no rebuild, so the choices stay
// as they are while the user writes.
void RelationshipSetupView::goalEdited()
{
    const QString text = goal_->toPlainText();
    const QString kept = GoalText::clamped(text);
    if (kept != text) {
        // Cut a pasted text to the limit, keeping the cursor at the end of what stays.
        const QSignalBlocker blocker(goal_);
        // Setting the text would emit textChanged and enter this method again, which the blocker
        // prevents. It also puts the cursor back at the start and clears the undo history, hence
        // the move to the end.
        goal_->setPlainText(kept);
        goal_->moveCursor(QTextCursor::End);
    }
    // Typing at the end of a goal already at the limit is cut back to the stored text, so nothing
    // is announced.
    if (context_.insightsGoal == kept)
        return;
    context_.insightsGoal = kept;
    emit contextChanged();
}

} // namespace qv
