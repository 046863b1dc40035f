/*
 * Shows one screen at a time over a shared backdrop, chosen from the model's phase and from
 * whether the user has asked to read. Model signals and the screens' own requests end in
 * chooseScreen, which swaps the widget only when the choice changes, then settles the keyboard and
 * keeps the chart sheet in front. The first show starts the load and autoplay, and each restart of
 * autoplay cancels the run before it. Resizes are passed by hand to whichever screen is up, and
 * usage events go out once for each key in a set.
 */
#include "ui/reveal/RevealView.h"

#include "core/design/MotionSettings.h"
#include "core/util/Detached.h"
#include "core/util/Settings.h"
#include "ui/charts/ChartLabView.h"
#include "ui/design/CoverSheet.h"
#include "ui/design/FocusMark.h"
#include "ui/design/ReadingOrder.h"
#include "ui/design/VitrelMotion.h"
#include "ui/dossier/DossierView.h"
#include "ui/reveal/ClosingActions.h"
#include "ui/reveal/ClosingRead.h"
#include "ui/reveal/FadeOverlay.h"
#include "ui/reveal/RevealButton.h"
#include "ui/reveal/RevealChrome.h"
#include "ui/reveal/RevealControls.h"
#include "ui/reveal/RevealFailure.h"
#include "ui/reveal/RevealOpening.h"
#include "ui/reveal/RevealTextButton.h"
#include "ui/reveal/SceneStage.h"
#include "ui/stage/CinematicBackdrop.h"

#include <algorithm>

#include <QBoxLayout>
#include <QResizeEvent>

namespace qv {

using Kind = RevealModel::Phase::Kind;

RevealView::RevealView(RevealModel& model, double width, const RevealServices& services, QWidget* parent)
    : QWidget(parent)
    , model_(&model)
    , services_(services)
    , width_(width)
    , reduceMotion_(Vitrel::Motion::reduceMotion())
    , lastPhase_(model.phase().kind)
{
    backdrop_ = new CinematicBackdrop(false, this);
    connect(&model, &RevealModel::phaseChanged, this, &RevealView::followPhase);
    connect(&model, &RevealModel::indexChanged, this, &RevealView::followIndex);
    connect(&model, &RevealModel::stageChanged, this, [this] { backdrop_->setDark(backdropIsDark()); });
    // A new report can bring the scenes that the reader needs, so both the chrome's reading
    // control and the choice of screen are looked at again.
    connect(&model, &RevealModel::reportChanged, this, [this] {
        if (chrome_)
            chrome_->setCanRead(model_ && !model_->scenes().isEmpty());
        chooseScreen();
    });
    connect(&model, &RevealModel::clockKeyChanged, this, &RevealView::restartAutoplay);
    Settings::shared().follow(Settings::reduceMotionKey, this, [this] {
        reduceMotion_ = Vitrel::Motion::reduceMotion();
        if (controls_)
            controls_->setReduceMotion(reduceMotion_);
        // A run takes the motion setting as an argument when it starts, so only a new run follows
        // the change.
        restartAutoplay();
    });
    chooseScreen();
}

RevealView::~RevealView()
{
    // Ends the load and any retry waiting on this view's token.
    life_.cancel();
    if (autoplayRun_)
        autoplayRun_->cancel();
    // The sheet's callbacks capture this view, so it goes while the view's members still exist.
    delete sheet_;
}

QSizeF RevealView::stageSize(QSizeF container)
{
    // A container shorter than the allowance would give a negative height; the minimum takes over
    // well before that.
    return QSizeF(container.width(), std::max(container.height() - controlsAllowance, minimumStageHeight));
}

bool RevealView::backdropIsDark() const
{
    // Reading comes before the phase, so the dossier has a light backdrop even over a finished
    // reveal.
    if (reading_ || !model_)
        return false;
    const Kind phase = model_->phase().kind;
    return phase == Kind::finished || (phase == Kind::playing && model_->stage() == RevealModel::Stage::blackout);
}

// This and the three accessors below return null unless their screen is the one showing, so
// callers can test the result instead of the screen.
RevealOpening* RevealView::opening() const
{
    return screen_ == Screen::opening ? qobject_cast<RevealOpening*>(screenWidget_) : nullptr;
}

ClosingRead* RevealView::closing() const
{
    return screen_ == Screen::closing ? qobject_cast<ClosingRead*>(screenWidget_) : nullptr;
}

RevealFailure* RevealView::failure() const
{
    return screen_ == Screen::failure ? qobject_cast<RevealFailure*>(screenWidget_) : nullptr;
}

DossierView* RevealView::dossier() const
{
    return screen_ == Screen::dossier ? qobject_cast<DossierView*>(screenWidget_) : nullptr;
}

// MARK: Screens

RevealView::Screen RevealView::chosenScreen() const
{
    if (!model_)
        return Screen::none;
    // A wish to read waits until there are scenes. Until then the phase decides, and reportChanged
    // brings the choice back here.
    if (reading_ && !model_->scenes().isEmpty())
        return Screen::dossier;
    switch (model_->phase().kind) {
    case Kind::loading:
        return Screen::opening;
    case Kind::playing:
        return Screen::player;
    case Kind::finished:
        return Screen::closing;
    case Kind::failed:
        return Screen::failure;
    }
    return Screen::none;
}

void RevealView::chooseScreen()
{
    // Done before the early return, because the backdrop can change while the screen stays the
    // same.
    backdrop_->setDark(backdropIsDark());
    const Screen next = chosenScreen();
    // A second failure with another sentence is still the failure screen, so the message is
    // compared as well and a new panel is made for it.
    const QString message = model_ ? model_->phase().message : QString();
    if (next == screen_ && screenWidget_ && (next != Screen::failure || message == failureShown_))
        return;

    // The keyboard on the screen that goes stays in the window, marked as it was.
    const VitrelUI::FocusMark::Keeper keeper(this);
    if (screenWidget_) {
        // Going into or out of the dossier takes a fixed 220 ms; other changes use the scene
        // motion, which heeds reduced motion.
        const bool reading = next == Screen::dossier || screen_ == Screen::dossier;
        const int ms = reading ? 220 : Vitrel::Motion::scene(reduceMotion_).durationMs();
        FadeOverlay::over(this, screenWidget_, ms);
        delete screenWidget_;
    }
    screen_ = next;
    failureShown_ = next == Screen::failure ? message : QString();
    screenWidget_ = makeScreen(next);
    if (screenWidget_) {
        screenWidget_->setGeometry(rect());
        screenWidget_->show();
        backdrop_->lower();
        // The fading picture of the old screen stays above the new one.
        for (FadeOverlay* overlay : findChildren<FadeOverlay*>(Qt::FindDirectChildrenOnly))
            overlay->raise();
    }
    // The new screen starts enabled and above its siblings, so an open sheet has to be put in
    // front of it again.
    keepSheetInFront();
    // On the player, where Return continues, the keyboard lands on Continue; elsewhere on the screen's
    // first control.
    keeper.handOver(screen_ == Screen::player && controls_ ? static_cast<QWidget*>(controls_->continueButton())
                                                           : screenWidget_.data());
    landKeyboard();
}

// Keeps the wish, together with whether the focus is to be marked, until a screen offers a control
// to land on. chooseScreen tries again after each swap.
void RevealView::takeKeyboard(bool marked)
{
    keyboardWanted_ = marked;
    landKeyboard();
}

// Returns null when the screen has nothing suitable, and the caller then keeps waiting. On the
// failure screen, leaving out Close makes Try again the candidate.
QWidget* RevealView::startControl() const
{
    if (screen_ == Screen::player)
        return controls_ ? controls_->continueButton() : nullptr;
    if (!screenWidget_)
        return nullptr;
    // One Return on a close would end the report the user just asked for.
    QList<const QWidget*> closes;
    if (const RevealOpening* opening = this->opening())
        closes << opening->cancelButton();
    if (const RevealFailure* failure = this->failure())
        closes << failure->closeButton();
    if (const ClosingRead* closing = this->closing())
        closes << closing->actions()->doneButton();
    for (QWidget* control : VitrelUI::ReadingOrder::controls(screenWidget_))
        if (!closes.contains(control) && control->isEnabled()
            && !VitrelUI::FocusMark::hiddenOnPurpose(control, screenWidget_))
            return control;
    return nullptr;
}

void RevealView::landKeyboard()
{
    if (!keyboardWanted_)
        return;
    // Moved by the user meanwhile: it stays where they put it.
    if (const QWidget* held = window()->focusWidget(); held && held != this) {
        keyboardWanted_.reset();
        return;
    }
    if (QWidget* start = startControl()) {
        // The wish is cleared before focus moves, so anything the focus change sets off finds
        // nothing left to land.
        VitrelUI::FocusMark::giveFocus(start, *std::exchange(keyboardWanted_, std::nullopt));
        return;
    }
    // Held by the view itself, the window coming to the front puts it on no close.
    setFocus(Qt::OtherFocusReason);
}

void RevealView::keepSheetInFront()
{
    // Disabled while the sheet is up, so that neither the mouse nor the keyboard reaches controls
    // behind it.
    if (screenWidget_)
        screenWidget_->setEnabled(!sheet_);
    if (sheet_)
        sheet_->raise();
}

QWidget* RevealView::makeScreen(Screen screen)
{
    RevealModel& model = *model_;
    // Without a width of its own yet, the view uses the last one known: the constructor's, or that
    // of the latest resize.
    const double w = width() > 0 ? width() : width_;
    switch (screen) {
    case Screen::none:
        return nullptr;
    case Screen::opening: {
        auto* opening = new RevealOpening(model, w, this);
        connect(opening, &RevealOpening::closeRequested, this, &RevealView::closeRequested);
        return opening;
    }
    case Screen::player:
        return makePlayer();
    case Screen::closing: {
        ClosingRead::Options options;
        options.offersLab = RevealChrome::hasChartableTimeline(model);
        options.onOpenEvidence = [this](const QStringList& refs, const QString& label) { openEvidence(refs, label); };
        options.scrollable = true;
        options.reduceMotion = reduceMotion_;
        auto* closing = new ClosingRead(model, w, QSizeF(size()), options, services_, this);
        connect(closing, &ClosingRead::readRequested, this, &RevealView::openReader);
        connect(closing, &ClosingRead::labRequested, this, &RevealView::openLab);
        connect(closing, &ClosingRead::closeRequested, this, &RevealView::closeRequested);
        return closing;
    }
    case Screen::failure: {
        auto* failure = new RevealFailure(model, model.phase().message, w, life_.token(), this);
        connect(failure, &RevealFailure::closeRequested, this, &RevealView::closeRequested);
        return failure;
    }
    case Screen::dossier: {
        DossierView::Options options;
        // Read once as the dossier is built, which is why openEvidence stores the focus before it
        // asks for the screen.
        options.focus = evidenceFocus_;
        options.scrollable = true;
        options.initialSection = DossierView::Section::overview;
        options.api = services_.api;
        auto* dossier = new DossierView(model, w, options, this);
        connect(dossier, &DossierView::playRequested, this, &RevealView::backToReveal);
        // Forgets the stored focus, so a dossier built later does not start with it.
        connect(dossier, &DossierView::clearFocusRequested, this, [this] { evidenceFocus_.reset(); });
        return dossier;
    }
    }
    return nullptr;
}

// Stacks the chrome, the stage and the controls. Only the stage has a stretch, so it takes the
// height the other two leave.
QWidget* RevealView::makePlayer()
{
    RevealModel& model = *model_;
    const double w = width() > 0 ? width() : width_;
    auto* player = new QWidget(this);
    auto* column = new QVBoxLayout(player);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    chrome_ = new RevealChrome(model, w, !model.scenes().isEmpty(), player);
    connect(chrome_, &RevealChrome::closeRequested, this, &RevealView::closeRequested);
    connect(chrome_, &RevealChrome::readRequested, this, &RevealView::openReader);
    connect(chrome_, &RevealChrome::labRequested, this, &RevealView::openLab);
    column->addWidget(chrome_);
    stage_ = new SceneStage(
        model, stageSize(QSizeF(size())),
        [this](const QStringList& refs, const QString& label) { openEvidence(refs, label); }, services_, player);
    column->addWidget(stage_, 1);
    controls_ = new RevealControls(model, w, reduceMotion_, player);
    column->addWidget(controls_);
    return player;
}

void RevealView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Remembered as the fallback for screens made later.
    width_ = width();
    place();
}

void RevealView::place()
{
    // The stage learns its size before its geometry follows: a body that crosses the narrow layout's
    // breakpoint is built anew at once, so the one it replaces is never laid out at the new size.
    if (screen_ == Screen::player && stage_)
        stage_->setSize(stageSize(QSizeF(size())));
    backdrop_->setGeometry(rect());
    // The view has no layout of its own, so the backdrop and the screen are sized here.
    if (screenWidget_)
        screenWidget_->setGeometry(rect());
    const double w = width();
    if (auto* opening = this->opening())
        opening->setWidth(w);
    if (auto* failure = this->failure())
        failure->setWidth(w);
    if (auto* closing = this->closing()) {
        closing->setWidth(w);
        closing->setSize(QSizeF(size()));
    }
    if (auto* dossier = this->dossier())
        dossier->setWidth(w);
    if (screen_ == Screen::player) {
        if (chrome_)
            chrome_->setWidth(w);
        if (controls_)
            controls_->setWidth(w);
    }
}

// MARK: Life

void RevealView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget can be shown many times, for instance after being hidden; the load and the first
    // autoplay belong to the first show only.
    if (started_ || !model_)
        return;
    started_ = true;
    // A model that already holds a report is not loaded again.
    if (!model_->report())
        detached(model_->load(life_.token()));
    restartAutoplay();
}

void RevealView::restartAutoplay()
{
    // The old run ends before the new one starts, so two runs never advance the scenes side by
    // side.
    if (autoplayRun_)
        autoplayRun_->cancel();
    // Clock and setting changes before the first show stop here; showEvent makes the first run.
    if (!started_ || !model_)
        return;
    // Each run has its own source, so cancelling one leaves the load and the next run alone.
    autoplayRun_ = std::make_shared<CancellationSource>();
    detached(model_->runAutoplay(reduceMotion_, autoplayRun_->token()));
}

void RevealView::followPhase()
{
    const Kind before = lastPhase_;
    lastPhase_ = model_->phase().kind;
    // Only a move into playing counts. Going from loading to playing sends the start event; a
    // replay from finished to playing comes here too, but finds the key already in the set.
    if (lastPhase_ == Kind::playing && before != Kind::playing) {
        if (!counted_.contains(QStringLiteral("started"))) {
            counted_.insert(QStringLiteral("started"));
            services_.send(AppAnalytics::Cinematic::started, model_->index(), QStringLiteral("none"));
        }
        // The opening scene is counted here because playing can begin without any change of index.
        countScene(model_->index());
    }
    chooseScreen();
}

void RevealView::followIndex()
{
    // An index that moves outside playing puts no scene before the user, so it is not counted.
    if (model_->phase().is(Kind::playing))
        countScene(model_->index());
}

void RevealView::countScene(int index)
{
    // Scene 3 becomes "scene.3", so going back to it later sends nothing more.
    const QString key = QStringLiteral("scene.") + QString::number(index);
    if (counted_.contains(key))
        return;
    counted_.insert(key);
    services_.send(AppAnalytics::Cinematic::sceneViewed, index, QStringLiteral("none"));
}

// MARK: Readers

void RevealView::openReader()
{
    reading_ = true;
    chooseScreen();
}

void RevealView::openEvidence(const QStringList& refs, const QString& label)
{
    evidenceFocus_ = EvidenceFocus {refs, label};
    // With the dossier already up, chooseScreen returns early and builds nothing, so the open one
    // is told directly.
    if (auto* dossier = this->dossier())
        dossier->setEvidenceFocus(evidenceFocus_);
    openReader();
}

void RevealView::backToReveal()
{
    // Cleared before the replay, so that a phase change it causes already chooses by phase. The
    // call at the end then finds nothing left to swap, or makes the change if there was no replay.
    reading_ = false;
    evidenceFocus_.reset();
    if (model_ && model_->phase().is(Kind::finished))
        model_->replay();
    chooseScreen();
}

void RevealView::openLab()
{
    // One sheet at a time: a second request while the lab is open is dropped and not counted.
    if (showsLab_ || !model_)
        return;
    showsLab_ = true;
    services_.send(AppAnalytics::Cinematic::chartLabOpened, std::nullopt, QStringLiteral("chart_lab"));
    QWidget* content = nullptr;
    if (model_->timeline())
        content = new ChartLabView(*model_->timeline(), width(), [this] { closeLab(); });
    else
        content = new QWidget;
    sheet_ = VitrelUI::CoverSheet::present(this, content, [this] { closeLab(); });
    // The pointer is dropped and the screen behind enabled again only once the sheet reports that
    // it has closed.
    connect(sheet_, &VitrelUI::CoverSheet::closed, this, [this] {
        showsLab_ = false;
        sheet_ = nullptr;
        keepSheetInFront();
    });
    keepSheetInFront();
}

// Given to both the chart view and the sheet as their way out, so it also accepts a call when no
// sheet is left.
void RevealView::closeLab()
{
    showsLab_ = false;
    if (sheet_)
        sheet_->close();
}

} // namespace qv
