/*
 * Builds the controls of every stage once and then shows or hides them to match the model. State
 * changes go to showState, which switches the controls, calls showText and moves the keyboard
 * focus; text changes go to showText alone, which feeds the prose. The buttons only call the
 * model, and the view changes when the model's signals come back. The model is held through a
 * QPointer, so each use first checks that it still exists.
 */
#include "ui/reading/DeepAnalysisView.h"

#include "ui/design/EmptyNote.h"
#include "ui/design/FocusMark.h"
#include "ui/design/Ledger.h"
#include "ui/design/PrimaryButton.h"
#include "ui/design/RowButton.h"
#include "ui/design/Section.h"
#include "ui/design/Spinner.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"
#include "ui/dossier/DossierWidgets.h"
#include "ui/reading/AnalysisProse.h"

#include <cmath>

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace qv {

namespace {

using namespace Vitrel;
namespace W = DossierWidgets;
using Kind = DeepAnalysisModel::State::Kind;

// Returns a new ledger at each call, because the idle stage and the running stage both show the
// list and a widget can have only one parent.
VitrelUI::Ledger* whatItDoes()
{
    return new VitrelUI::Ledger({
        {QStringLiteral("Rhythm"),
            QStringLiteral("Comparing who starts, who answers, how warm it runs and how fast it cools.")},
        {QStringLiteral("The turn"),
            QStringLiteral("Tracing where the conversation changed direction, and what carried on afterwards.")},
        {QStringLiteral("Ahead"),
            QStringLiteral("Building the two outlooks: the path you are on, and the path if it is repaired.")},
        {QStringLiteral("Grounding"),
            QStringLiteral("Tying the strongest conclusions back to the messages they came from.")},
    });
}

QWidget* spinner()
{
    auto* spinner = new VitrelUI::Spinner(Palette::textTertiary);
    spinner->setFixedSize(16, 16);
    return spinner;
}

} // namespace

DeepAnalysisView::DeepAnalysisView(DeepAnalysisModel& model, QString jobId, std::optional<qint64> messageCount,
    std::optional<double> healthScore, double width, QWidget* parent)
    : QWidget(parent)
    , m_model(&model)
    , m_jobId(std::move(jobId))
    , m_messageCount(messageCount)
    , m_healthScore(healthScore)
{
    setObjectName(QStringLiteral("deepAnalysis"));
    // Rounds down to whole pixels and stops at zero: 640.7 becomes 640, and a negative width
    // becomes 0.
    setFixedWidth(int(std::max(0.0, std::floor(width))));

    auto* content = W::stack(16);
    m_content = W::layoutOf(content);

    m_failedNote = new VitrelUI::EmptyNote(QString());
    m_failedNote->setObjectName(QStringLiteral("failedNote"));
    m_tryAgain = new VitrelUI::RowButton(
        QStringLiteral("Try again"), VitrelUI::RowButton::Kind::Lead, QStringLiteral("arrow.clockwise"));
    connect(m_tryAgain, &QAbstractButton::clicked, this, &DeepAnalysisView::start);

    m_stoppedNote = new VitrelUI::EmptyNote(QString::fromUtf8(stoppedNote));
    m_stoppedNote->setObjectName(QStringLiteral("stoppedNote"));

    auto* run = new VitrelUI::PrimaryButton(QStringLiteral("Run the deep analysis"), QStringLiteral("sparkles"));
    run->setObjectName(QStringLiteral("runButton"));
    run->setMaximumWidth(340);
    m_run = run;
    connect(run, &QAbstractButton::clicked, this, &DeepAnalysisView::start);
    m_idle = W::stack(16,
        {whatItDoes(), run,
            W::text(QString::fromUtf8(idleFootnote), Typography::body(Typography::proseSm), Palette::textTertiary)});
    m_idle->setObjectName(QStringLiteral("idle"));

    m_runningRow = W::row(10, true);
    m_runningRow->setObjectName(QStringLiteral("runningRow"));
    m_runningLabel = new VitrelUI::SystemLabel(QStringLiteral("Reading your report"));
    auto* stop = new VitrelUI::RowButton(QStringLiteral("Stop"), VitrelUI::RowButton::Kind::Quiet);
    stop->setObjectName(QStringLiteral("stopButton"));
    m_stop = stop;
    // The row is not hidden here; that happens when the model reports its new state.
    connect(stop, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->cancel();
    });
    W::add(m_runningRow, spinner());
    W::add(m_runningRow, m_runningLabel);
    W::layoutOf(m_runningRow)->addStretch(1);
    W::add(m_runningRow, stop);
    m_runningLedger = whatItDoes();
    m_runningLedger->setObjectName(QStringLiteral("runningLedger"));

    m_prose = new AnalysisProse;

    m_resultRow = W::row(10, true);
    m_resultRow->setObjectName(QStringLiteral("resultRow"));
    auto* again = new VitrelUI::RowButton(
        QStringLiteral("Run it again"), VitrelUI::RowButton::Kind::Quiet, QStringLiteral("arrow.clockwise"));
    auto* copyButton = new VitrelUI::RowButton(
        QStringLiteral("Copy"), VitrelUI::RowButton::Kind::Quiet, QStringLiteral("doc.on.doc"));
    copyButton->setObjectName(QStringLiteral("copyButton"));
    m_again = again;
    connect(again, &QAbstractButton::clicked, this, &DeepAnalysisView::start);
    connect(copyButton, &QAbstractButton::clicked, this, &DeepAnalysisView::copy);
    W::add(m_resultRow, again);
    W::add(m_resultRow, copyButton);
    W::layoutOf(m_resultRow)->addStretch(1);

    // The prose keeps to the reading measure; in a row of its own it is also measured at that width.
    m_proseRow = W::placed(m_prose);
    // The order here is the order on screen. Hidden parts take no room in the layout, so each
    // stage looks like a column of its own.
    for (QWidget* part : std::initializer_list<QWidget*> {
             m_failedNote, m_tryAgain, m_stoppedNote, m_idle, m_runningRow, m_runningLedger, m_proseRow, m_resultRow})
        m_content->addWidget(part);
    // The buttons keep their own width at the leading edge.
    m_content->setAlignment(m_tryAgain, Qt::AlignLeft);

    auto* section = new VitrelUI::Section(QStringLiteral("AI deep analysis"), QString::fromUtf8(sectionNote), content);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(Space::document));
    column->addWidget(section);
    // Takes up the spare height, so the section stays at the top of a tall tab.
    column->addStretch(1);

    connect(m_model, &DeepAnalysisModel::stateChanged, this, &DeepAnalysisView::showState);
    connect(m_model, &DeepAnalysisModel::textChanged, this, &DeepAnalysisView::showText);
    // Signals report only later changes, so this first call brings in whatever the model already
    // holds, such as a run that is still going or one that has ended.
    showState();
}

QString DeepAnalysisView::runningLabel() const
{
    return m_runningLabel->text();
}

// Shared by the first run, the re-run and the retry, which therefore all send the same job,
// message count and score given at construction.
void DeepAnalysisView::start()
{
    if (m_model)
        m_model->start(m_jobId, m_messageCount, m_healthScore);
}

// Takes the text from the model rather than from the prose, so the Markdown marks are kept and
// paragraphs still waiting for layout are included. The clipboard takes ownership of the
// QMimeData, so it is not deleted here.
void DeepAnalysisView::copy() const
{
    if (!m_model)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    auto* data = new QMimeData;
    data->setText(m_model->text());
    clipboard->setMimeData(data);
}

// The order matters: note the focus, clear it, switch the parts, then place it again. By the last
// step showText has also decided whether the prose is visible.
void DeepAnalysisView::showState()
{
    if (!m_model)
        return;
    const DeepAnalysisModel::State& state = m_model->state();
    // A new stage hides the controls of the last: the keyboard on one of them goes to the control of the
    // new stage (Stop once a run starts, Run it again once it ends), not on past the panel.
    QWidget* focus = QApplication::focusWidget();
    // Focus moves only when the stage really changes and the focused widget lies inside this view.
    // isAncestorOf answers false for null, so no separate check for a missing focus is needed.
    const bool moves = state.kind != m_shownKind && isAncestorOf(focus);
    // Read before the focus is cleared, so the new control can be given the same mark the old one
    // had.
    const bool marked = moves && VitrelUI::FocusMark::shows(focus);
    // Cleared before anything hides, because Qt passes the focus of a widget being hidden on to
    // the next one in the tab order.
    if (moves)
        focus->clearFocus();
    m_shownKind = state.kind;
    const bool failed = state.kind == Kind::failed;
    const bool result = state.kind == Kind::done || state.kind == Kind::stopped;
    m_content->setSpacing(failed ? 14 : 16);
    // The message is written only for a failure; in other stages the note keeps its old text but
    // is hidden.
    if (failed)
        m_failedNote->findChild<VitrelUI::WrappedText*>()->setText(state.message);
    m_failedNote->setVisible(failed);
    m_tryAgain->setVisible(failed);
    m_stoppedNote->setVisible(state.kind == Kind::stopped);
    m_idle->setVisible(state.kind == Kind::idle);
    m_runningRow->setVisible(state.kind == Kind::running);
    m_resultRow->setVisible(result);
    showText();
    // isVisibleTo(this) asks whether the widget would show if this view did, so the choice is also
    // right while the tab itself is not on screen.
    if (moves) {
        // What stays shown (the prose) keeps the keyboard.
        QWidget* to = focus->isVisibleTo(this) ? focus : stageControl(state.kind);
        VitrelUI::FocusMark::giveFocus(to, marked);
    }
}

// Each result names a control that showState makes visible for that kind, so the two have to be
// changed together. The return after the switch covers a value outside the enumeration.
QWidget* DeepAnalysisView::stageControl(Kind kind) const
{
    switch (kind) {
    case Kind::idle:
        return m_run;
    case Kind::running:
        return m_stop;
    case Kind::done:
    case Kind::stopped:
        return m_again;
    case Kind::failed:
        return m_tryAgain;
    }
    return m_run;
}

// Runs for both signals and works everything out again from the model, so it does not matter which
// of them arrives first.
void DeepAnalysisView::showText()
{
    if (!m_model)
        return;
    const QString& text = m_model->text();
    const Kind kind = m_model->state().kind;
    const bool running = kind == Kind::running;
    m_runningLabel->setText(text.isEmpty() ? QStringLiteral("Reading your report") : QStringLiteral("Writing"));
    // The ledger fills the wait before the first text; as soon as some arrives the prose takes its
    // place.
    m_runningLedger->setVisible(running && text.isEmpty());
    // Idle and failed give the prose an empty text, which also makes it drop the paragraphs of an
    // earlier run.
    const bool showsProse = (running && !text.isEmpty()) || kind == Kind::done || kind == Kind::stopped;
    // A failure shows only its sentence; what arrived before it stays in the model for a retry to replace.
    m_prose->setText(showsProse ? text : QString());
    // Once the text has stopped growing, what the prose held back of its last paragraph shows at once.
    if (!running)
        m_prose->showHeldBack();
    // Has to follow setText, since the count comes from the new text. A text of blanks alone has
    // no paragraphs, so the row stays hidden instead of leaving a gap.
    m_proseRow->setVisible(showsProse && m_prose->paragraphCount() > 0);
}

} // namespace qv
