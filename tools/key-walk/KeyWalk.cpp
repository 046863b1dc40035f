#include "KeyWalk.h"

#include "FocusCheck.h"

#include "QuorvelApp.h"
#include "core/analysis/ParticipantSelection.h"
#include "core/api/SessionStore.h"
#include "core/insights/DossierSection.h"
#include "core/jobs/JobSummary.h"
#include "core/library/HistoryModel.h"
#include "core/library/LibraryModel.h"
#include "core/library/MailModel.h"
#include "core/reveal/RevealModel.h"
#include "core/shell/RootModel.h"
#include "ui/analysis/AnalyzeSheet.h"
#include "ui/analysis/FileImportView.h"
#include "ui/analysis/ParticipantResolveSheet.h"
#include "ui/design/Alert.h"
#include "ui/design/PrimaryButton.h"
#include "ui/design/SheetHost.h"
#include "ui/dossier/DossierView.h"
#include "ui/library/LibraryView.h"
#include "ui/library/MailView.h"
#include "ui/reveal/RevealView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ReportWindow.h"
#include "ui/shell/RootView.h"
#include "ui/shell/SidebarView.h"
#include "ui/shell/SignInView.h"
#include "ui/signallab/SignalLabView.h"

#include <algorithm>
#include <cstdio>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QWindow>

namespace qv::keywalk {

namespace {

using Kind = AnalyzeModel::Stage::Kind;

// How far apart the steps are, in real time.
constexpr int stepMinMs = 10;
constexpr int stepMaxMs = 50;
// How many steps the walk stays on a screen it set out for, once there.
constexpr int dwellMinSteps = 15;
constexpr int dwellMaxSteps = 60;
// With the focus check, the screen's check is what it stays for; a few steps more once it is done.
constexpr int focusDwellMaxSteps = 8;
// How long the walk tries to reach a screen before it sets out for another: a read's sheet goes
// through six stages, and a report window takes seconds to open in the sanitizers' build.
constexpr qint64 targetTimeoutMs = 45000;
// With the focus check, each screen is set out for until its check is done, for this long at a time and
// this many times at most, before the walk sets out for any screen at random.
constexpr qint64 focusTargetTimeoutMs = 15000;
constexpr int focusTargetTriesMost = 2;
// How often, in percent, a step goes towards the screen set out for while it is not reached yet; more
// often on the way through a sheet or a report window, where the other steps are held back.
constexpr int navigatePercent = 30;
constexpr int guardedNavigatePercent = 60;
// A sign-in is tried again after this long; after this many tries, a new account is made.
constexpr qint64 signInRetryMs = 1500;
constexpr int signInTriesBeforeNewAccount = 3;
// How long a replay goes on after its last step.
constexpr qint64 replayTailMs = 2000;
// The steps printed with a busy turn.
constexpr std::size_t recentStepsKept = 12;
// How long a screen or sheet stays shown before the focus check walks it (its entrance has played),
// and how often, in percent, a step compares a button's keys with its click once the screen is walked.
constexpr qint64 focusSettleMs = 600;
// A screen whose chain was walked already, come back to, is checked on once its entrance has begun.
constexpr qint64 focusResettleMs = 150;
// The most beats a step to the reveal's end goes through in its last scene.
constexpr int revealBeatsMost = 64;
constexpr int focusKeyPercent = 35;
// How long after a press the focus is looked at (what the press opened or closed has shown or gone),
// and how long a stage with a default action is given before its Return is pressed.
constexpr qint64 focusJudgeMs = 120;
constexpr qint64 focusJudgeMostMs = 2000;
constexpr qint64 defaultSettleMs = 150;

const QString password = QStringLiteral("Walk-0n-by!");

struct KeySpec
{
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

const QList<KeySpec>& keySpecs()
{
    static const QList<KeySpec> specs = [] {
        QList<KeySpec> list {
            {"Return", Qt::Key_Return, Qt::NoModifier},
            {"Enter", Qt::Key_Enter, Qt::KeypadModifier},
            {"Escape", Qt::Key_Escape, Qt::NoModifier},
            {"Space", Qt::Key_Space, Qt::NoModifier},
            {"Tab", Qt::Key_Tab, Qt::NoModifier},
            {"Backtab", Qt::Key_Backtab, Qt::ShiftModifier},
            {"Left", Qt::Key_Left, Qt::NoModifier},
            {"Right", Qt::Key_Right, Qt::NoModifier},
            {"Up", Qt::Key_Up, Qt::NoModifier},
            {"Down", Qt::Key_Down, Qt::NoModifier},
            {"Home", Qt::Key_Home, Qt::NoModifier},
            {"End", Qt::Key_End, Qt::NoModifier},
            {"PageUp", Qt::Key_PageUp, Qt::NoModifier},
            {"PageDown", Qt::Key_PageDown, Qt::NoModifier},
            {"Delete", Qt::Key_Delete, Qt::NoModifier},
            {"Backspace", Qt::Key_Backspace, Qt::NoModifier},
            {"Ctrl+W", Qt::Key_W, Qt::ControlModifier},
            {"Ctrl+Q", Qt::Key_Q, Qt::ControlModifier},
        };
        static const char* const letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
            "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
        for (int i = 0; i < 26; ++i)
            list.append({letters[i], Qt::Key(Qt::Key_A + i), Qt::NoModifier});
        return list;
    }();
    return specs;
}

// Keys that would take the walk away from a sheet or a report window it is still working through.
bool leavesASheet(const QString& key)
{
    return key == QLatin1String("Escape") || key == QLatin1String("Space") || key == QLatin1String("Ctrl+W")
        || key == QLatin1String("Ctrl+Q");
}

bool leavesASheetByClick(const QString& text)
{
    static const QStringList texts {QStringLiteral("Cancel"), QStringLiteral("Close"),
        QStringLiteral("Leave it running"), QStringLiteral("Show it in Command Center"), QStringLiteral("Sign out"),
        QStringLiteral("Done")};
    return texts.contains(text);
}

QString stageName(Kind kind)
{
    switch (kind) {
    case Kind::idle:
        return QStringLiteral("idle");
    case Kind::reading:
        return QStringLiteral("reading");
    case Kind::preparing:
        return QStringLiteral("preparing");
    case Kind::uploading:
        return QStringLiteral("uploading");
    case Kind::analyzing:
        return QStringLiteral("analyzing");
    case Kind::needsParticipants:
        return QStringLiteral("who is who");
    case Kind::needsConversation:
        return QStringLiteral("which conversation");
    case Kind::finished:
        return QStringLiteral("finished");
    case Kind::detached:
        return QStringLiteral("detached");
    case Kind::failed:
        return QStringLiteral("failed");
    }
    return QStringLiteral("?");
}

const QString sheetPrefix = QStringLiteral("analysis sheet: ");
const QString tabPrefix = QStringLiteral("report tab: ");

// The screens that live in a report window.
bool inAReportWindow(const QString& screen)
{
    return screen.startsWith(tabPrefix) || screen == QLatin1String("report window") || screen == QLatin1String("reveal")
        || screen == QLatin1String("closing read") || screen == QLatin1String("chart builder")
        || screen == QLatin1String("signal lab");
}

QString tabScreen(RootModel::Tab tab)
{
    return tab == RootModel::Tab::file ? QStringLiteral("file import") : RootModel::title(tab);
}

QString buttonText(const QAbstractButton* button)
{
    QString text = button->text();
    if (text.isEmpty())
        text = button->accessibleName();
    if (text.isEmpty())
        text = button->objectName();
    if (text.isEmpty())
        text = button->toolTip().left(40);
    text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString listName(const QAbstractItemView* view)
{
    return view->objectName().isEmpty() ? QString::fromLatin1(view->metaObject()->className()) : view->objectName();
}

template <typename T> T* visibleSheetContent()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* host = qobject_cast<VitrelUI::SheetHost*>(top);
        if (host && host->isVisible())
            if (auto* content = qobject_cast<T*>(host->content()))
                return content;
    }
    return nullptr;
}

// The widget the last click of the walk landed on, and at which step.
QPointer<QWidget> lastClicked;
int lastClickedStep = -1;
int stepNow = 0;

// A click as a user makes it: through the window, so what lies over the point takes it.
void clickAt(QWidget* widget, QPoint at)
{
    QWidget* window = widget->window();
    if (!window->windowHandle())
        return;
    lastClicked = window->childAt(widget->mapTo(window, at));
    lastClickedStep = stepNow;
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(window, at));
}

char crashNote[1024] = "key-walk: ended before its first step\n";

} // namespace

const char* crashNoteText()
{
    return crashNote;
}

void noteEnd()
{
    std::snprintf(
        crashNote, sizeof crashNote, "key-walk: a sanitizer report after the walks ended, as the process left\n");
}

QString Step::line() const
{
    return QString::number(atMs) + QLatin1Char('\t') + kind + QLatin1Char('\t') + args.join(QLatin1Char('\t'));
}

std::optional<Step> Step::parse(const QString& line)
{
    const QStringList parts = line.split(QLatin1Char('\t'));
    if (parts.size() < 2 || line.startsWith(QLatin1Char('#')))
        return std::nullopt;
    bool ok = false;
    Step step;
    step.atMs = parts.at(0).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    step.kind = parts.at(1);
    step.args = parts.mid(2);
    if (step.args.size() == 1 && step.args.first().isEmpty())
        step.args.clear();
    return step;
}

const QStringList& KeyWalk::screens()
{
    static const QStringList list = [] {
        QStringList names {QStringLiteral("sign-in"), QStringLiteral("Messages"), QStringLiteral("Email"),
            QStringLiteral("file import"), QStringLiteral("Command Center"), QStringLiteral("Sample report"),
            QStringLiteral("Account")};
        for (const char* stage : {"idle", "reading", "preparing", "uploading", "analyzing", "who is who", "finished"})
            names << sheetPrefix + QString::fromLatin1(stage);
        names << QStringLiteral("who is who") << QStringLiteral("report window") << QStringLiteral("reveal")
              << QStringLiteral("closing read");
        for (DossierSection section : DossierSections::all())
            names << tabPrefix + DossierSections::rawValue(section);
        names << QStringLiteral("chart builder") << QStringLiteral("signal lab");
        return names;
    }();
    return list;
}

KeyWalk::KeyWalk(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_random(m_options.seed)
    , m_watch(new TurnWatch(this))
    , m_email(QStringLiteral("you@example.com"))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &KeyWalk::tick);
    m_watch->onLongTurn(m_options.reportBusyMs, [this](double ms) { longTurn(ms); });
    m_unvisited = screens();
    // The order the screens are first set out for comes from the seed.
    std::shuffle(m_unvisited.begin(), m_unvisited.end(), m_random);
    m_order = m_unvisited;
}

KeyWalk::~KeyWalk() = default;

int KeyWalk::pick(int count)
{
    return count <= 1 ? 0 : int(std::uniform_int_distribution<int>(0, count - 1)(m_random));
}

Step KeyWalk::make(QString kind, QStringList args) const
{
    Step step;
    step.atMs = m_clock.elapsed();
    step.kind = std::move(kind);
    step.args = std::move(args);
    return step;
}

Counts KeyWalk::run()
{
    if (!m_options.replayPath.isEmpty()) {
        QFile file(m_options.replayPath);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            m_counts.failure = QStringLiteral("the steps to replay could not be read from ") + m_options.replayPath;
            return m_counts;
        }
        while (!file.atEnd())
            if (const std::optional<Step> step = Step::parse(QString::fromUtf8(file.readLine()).chopped(1)))
                m_replay.append(*step);
    }
    m_steps.setFileName(m_options.stepsPath);
    if (!m_steps.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        m_counts.failure = QStringLiteral("the steps could not be written to ") + m_options.stepsPath;
        return m_counts;
    }
    m_steps.write(QStringLiteral("# key-walk seed %1, %2 s\n").arg(m_options.seed).arg(m_options.seconds).toUtf8());
    m_steps.flush();
    std::snprintf(crashNote, sizeof crashNote,
        "key-walk: seed %llu ended by a crash or a sanitizer report before its first step; steps in %s\n",
        static_cast<unsigned long long>(m_options.seed), qPrintable(m_options.stepsPath));

    m_clock.start();
    while (!m_ended) {
        QList<MainWindow*> before;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<MainWindow*>(top))
                before << main;
        m_app = std::make_unique<QuorvelApp>();
        m_app->showMainWindow();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<MainWindow*>(top); main && !before.contains(main))
                m_main = main;
        m_window = m_main.data();
        m_watch->restart();
        m_timer.start(stepMinMs);
        QApplication::exec();
        m_timer.stop();
        // A press that quit the application has nothing left to move the focus in.
        m_pending.reset();
        if (!m_ended) {
            // Ctrl+Q, or the last window closed: the application ended, and is started again.
            ++m_counts.quits;
            note(QStringLiteral("the application quit; it starts again"));
        }
        retire();
        m_wasSignedIn = false;
    }
    m_counts.seconds = m_clock.elapsed() / 1000.0;
    m_counts.longestTurnMs = m_watch->longest();
    return m_counts;
}

void KeyWalk::retire()
{
    // A process that quits takes its requests still on their way with it; here the process goes on,
    // so what they come back to (a form, a store, a sheet) stays until it ends, closed.
    QApplication::closeAllWindows();
    retired().push_back(std::move(m_app));
}

std::vector<std::unique_ptr<QuorvelApp>>& KeyWalk::retired()
{
    static std::vector<std::unique_ptr<QuorvelApp>> apps;
    return apps;
}

void KeyWalk::end(const QString& failure)
{
    if (m_ended)
        return;
    m_ended = true;
    m_counts.failure = failure;
    m_timer.stop();
    QCoreApplication::exit(0);
}

void KeyWalk::note(const QString& what)
{
    const QString line = QStringLiteral("# %1 %2\n").arg(m_clock.elapsed()).arg(what);
    m_steps.write(line.toUtf8());
    m_steps.flush();
    if (m_options.verbose)
        std::fprintf(stderr, "%s", qPrintable(line));
}

void KeyWalk::longTurn(double ms)
{
    ++m_counts.busyTurns;
    QString recent;
    for (const QString& line : m_recent)
        recent += QStringLiteral("    ") + line + QLatin1Char('\n');
    const QString report = QStringLiteral("key-walk: seed %1: the window thread was busy %2 ms (its CPU time) in one "
                                          "turn, after step %3; the last steps:\n%4")
                               .arg(m_options.seed)
                               .arg(ms, 0, 'f', 0)
                               .arg(m_counts.steps)
                               .arg(recent);
    std::fprintf(stderr, "%s", qPrintable(report));
    note(QStringLiteral("busy turn of %1 ms").arg(ms, 0, 'f', 0));
    if (ms > m_options.failBusyMs)
        end(QStringLiteral("the window thread was busy %1 ms in one turn").arg(ms, 0, 'f', 0));
}

MainWindow* KeyWalk::mainWindow() const
{
    return m_main.data();
}

RootView* KeyWalk::root() const
{
    MainWindow* main = mainWindow();
    return main ? main->rootView() : nullptr;
}

QList<ReportWindow*> KeyWalk::reportWindows() const
{
    QList<ReportWindow*> windows;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* report = qobject_cast<ReportWindow*>(top); report && report->isVisible())
            windows << report;
    return windows;
}

QWidget* KeyWalk::context() const
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (m_window && m_window->isVisible())
        return m_window;
    MainWindow* main = mainWindow();
    return main && main->isVisible() ? main : nullptr;
}

QStringList KeyWalk::shownScreens() const
{
    QStringList shown;
    MainWindow* main = mainWindow();
    if (main && main->isVisible()) {
        RootView* view = main->rootView();
        if (view->currentScreen() == view->signInView())
            shown << QStringLiteral("sign-in");
        else if (view->model().screen() == RootModel::Screen::signedIn)
            shown << tabScreen(view->model().tab());
    }
    if (auto* sheet = visibleSheetContent<AnalyzeSheet>())
        shown << sheetPrefix + stageName(sheet->shown().stage.kind);
    if (visibleSheetContent<ParticipantResolveSheet>())
        shown << QStringLiteral("who is who");
    for (ReportWindow* window : reportWindows()) {
        RevealView* view = window->view();
        if (!view || view->screen() == RevealView::Screen::none)
            continue;
        shown << QStringLiteral("report window");
        if (view->screen() == RevealView::Screen::player)
            shown << QStringLiteral("reveal");
        if (view->screen() == RevealView::Screen::closing)
            shown << QStringLiteral("closing read");
        if (view->screen() == RevealView::Screen::dossier) {
            if (DossierView* dossier = view->dossier()) {
                shown << tabPrefix + DossierSections::rawValue(dossier->section());
                for (SignalLabView* lab : dossier->findChildren<SignalLabView*>())
                    if (lab->isVisible())
                        shown << QStringLiteral("signal lab");
            }
        }
        if (view->showsLab())
            shown << QStringLiteral("chart builder");
    }
    shown.removeDuplicates();
    return shown;
}

void KeyWalk::observe()
{
    const QStringList shown = shownScreens();
    for (const QString& screen : shown) {
        if (!m_counts.visited.contains(screen)) {
            m_counts.visited << screen;
            note(QStringLiteral("first visit: ") + screen);
        }
        m_unvisited.removeAll(screen);
    }
    if (!m_target.isEmpty() && shown.contains(m_target) && !m_reached) {
        m_reached = true;
        m_dwell = m_options.focusCheck ? pick(focusDwellMaxSteps + 1)
                                       : dwellMinSteps + pick(dwellMaxSteps - dwellMinSteps + 1);
    }
    RootView* view = root();
    const bool signedIn = view && view->model().screen() == RootModel::Screen::signedIn;
    if (m_wasSignedIn && view && view->model().screen() == RootModel::Screen::signIn) {
        ++m_counts.signOuts;
        note(QStringLiteral("signed out"));
    }
    if (signedIn && !m_wasSignedIn) {
        m_accountExists = true;
        m_signInTries = 0;
    }
    m_wasSignedIn = signedIn;
}

bool KeyWalk::guarding() const
{
    // On the way through a read's sheet, to the question of who is who, into a report window or to a
    // screen set out for to check it, the walk does not leave it at once; everywhere else every key and
    // button is fair.
    return (!m_reached
               && (m_target.startsWith(sheetPrefix) || m_target == QLatin1String("who is who")
                   || inAReportWindow(m_target)))
        || (m_options.focusCheck && !checked(m_target));
}

bool KeyWalk::checked(const QString& screen) const
{
    // A report window and its signal lab are no screens of their own to the check: the window's reveal
    // and tabs are.
    if (screen == QLatin1String("report window") || screen == QLatin1String("signal lab"))
        return m_counts.visited.contains(screen);
    return m_checked.contains(screen);
}

std::optional<QString> KeyWalk::nextToCheck() const
{
    // Near by first: the next screen of the same window or sheet, so the tabs of a report window are
    // walked one after another rather than each from the main window again.
    auto area = [](const QString& screen) {
        if (inAReportWindow(screen))
            return 2;
        return screen.startsWith(sheetPrefix) || screen == QLatin1String("who is who") ? 1 : 0;
    };
    QWidget* now = context();
    const int here = qobject_cast<ReportWindow*>(now) ? 2 : qobject_cast<VitrelUI::SheetHost*>(now) ? 1 : 0;
    std::optional<QString> next;
    // The stages a read passes through by itself are checked when the walk meets them, not set out for.
    static const QStringList passing {sheetPrefix + stageName(Kind::reading), sheetPrefix + stageName(Kind::preparing),
        sheetPrefix + stageName(Kind::uploading), sheetPrefix + stageName(Kind::analyzing)};
    for (const QString& screen : m_order) {
        if (checked(screen) || passing.contains(screen) || m_targetTries.value(screen) >= focusTargetTriesMost)
            continue;
        if (area(screen) == here)
            return screen;
        if (!next)
            next = screen;
    }
    return next;
}

void KeyWalk::chooseTarget()
{
    if (m_options.focusCheck)
        if (const std::optional<QString> next = nextToCheck()) {
            m_target = *next;
            ++m_targetTries[m_target];
            m_targetSince = m_clock.elapsed();
            m_reached = false;
            note(QStringLiteral("sets out for ") + m_target + QStringLiteral(" to check it"));
            return;
        }
    if (!m_unvisited.isEmpty() && pick(4) != 0) {
        m_target = m_unvisited.at(pick(int(m_unvisited.size())));
    } else {
        m_target = screens().at(pick(int(screens().size())));
    }
    m_targetSince = m_clock.elapsed();
    m_reached = false;
    note(QStringLiteral("sets out for ") + m_target);
}

void KeyWalk::tick()
{
    if (m_ended)
        return;
    // A replay ends a little after its last step, a drawn walk when its time is up.
    const qint64 endsAt = m_replay.isEmpty() ? qint64(m_options.seconds * 1000) : m_replay.last().atMs + replayTailMs;
    if (m_clock.elapsed() >= endsAt) {
        end({});
        return;
    }
    // A focus check presses its keys and lets the event loop run after each: the walk's own steps wait
    // for it, or a click of theirs would move the focus under the check. Only a dialog a key of the
    // check opened in a loop of its own needs the walk to go on and close it.
    if (m_inFocusCheck && QApplication::activeModalWidget() == m_checkModal) {
        m_timer.start(stepMinMs);
        return;
    }
    // The next step is due whatever this one does: a click that opens a dialog of its own runs the
    // walk on inside that dialog's loop.
    m_timer.start(stepMinMs + pick(stepMaxMs - stepMinMs + 1));
    observe();
    if (m_options.focusCheck && !judgePress())
        return;
    const std::optional<Step> step = m_replay.isEmpty() ? nextDrawn() : nextReplayed();
    if (!step)
        return;
    ++m_counts.steps;
    const QString line = step->line();
    m_steps.write(line.toUtf8() + '\n');
    m_steps.flush();
    m_recent.push_back(line);
    if (m_recent.size() > recentStepsKept)
        m_recent.pop_front();
    std::snprintf(crashNote, sizeof crashNote,
        "key-walk: seed %llu ended by a crash or a sanitizer report at step %d (%s); the steps are in %s; "
        "replay them with --replay %s\n",
        static_cast<unsigned long long>(m_options.seed), m_counts.steps, qPrintable(line),
        qPrintable(m_options.stepsPath), qPrintable(m_options.stepsPath));
    stepNow = m_counts.steps;
    if (m_options.focusCheck && isPress(*step)) {
        // A key goes to the window walked, which takes the keyboard for it first: the focus it finds
        // there is where the key starts from.
        QWidget* target = context();
        if (step->kind == QLatin1String("key") && target && !QApplication::activePopupWidget()
            && QApplication::activeWindow() != target->window())
            QApplication::setActiveWindow(target->window());
        const QString screen = screenOf(target);
        if (!screen.isEmpty())
            m_pending = PendingPress {FocusMove::before(nullptr, focusState()), screen,
                step->kind + QLatin1Char(' ') + step->args.join(QLatin1Char(' ')), m_clock.elapsed(), stepNow};
    }
    perform(*step);
}

bool KeyWalk::isPress(const Step& step)
{
    if (step.kind == QLatin1String("key") || step.kind == QLatin1String("click") || step.kind == QLatin1String("row"))
        return true;
    const QString arg0 = step.args.value(0);
    if (step.kind == QLatin1String("focus"))
        return arg0 == QLatin1String("open") || arg0 == QLatin1String("open-painted");
    return step.kind == QLatin1String("nav")
        && (arg0 == QLatin1String("press") || arg0 == QLatin1String("press-default") || arg0 == QLatin1String("role")
            || arg0 == QLatin1String("escape") || arg0 == QLatin1String("sign-out"));
}

bool KeyWalk::judgePress()
{
    if (!m_pending)
        return true;
    const qint64 since = m_clock.elapsed() - m_pending->atMs;
    if (since < focusJudgeMs)
        return false;
    if (lastClickedStep == m_pending->step) {
        m_pending->before.clicked = lastClicked;
        m_pending->before.click = true;
    }
    const FocusMove::Verdict verdict = m_focusMove.after(m_pending->before, focusState());
    // What a press opens may take a while to show and take the focus (a report window loads): a focus
    // that looks lost is looked at again until then.
    if (verdict.kind == FocusMove::Kind::lost && since < focusJudgeMostMs)
        return false;
    const PendingPress press = std::move(*m_pending);
    m_pending.reset();
    FocusReport& report = FocusReport::shared();
    ++report.counts(press.screen).pressed;
    if (verdict.kind == FocusMove::Kind::lost) {
        note(QStringLiteral("focus: lost after ") + press.pressed + QStringLiteral(": ") + verdict.detail);
        report.add({press.screen, press.pressed, focusLost, verdict.detail});
    }
    return true;
}

std::optional<Step> KeyWalk::nextReplayed()
{
    if (m_replayAt >= m_replay.size())
        return std::nullopt;
    if (m_replay.at(m_replayAt).atMs > m_clock.elapsed())
        return std::nullopt;
    return m_replay.at(m_replayAt++);
}

std::optional<Step> KeyWalk::nextDrawn()
{
    // The application comes back first: its main window closed while a read's window stayed open.
    MainWindow* main = mainWindow();
    if (main && !main->isVisible() && !QApplication::activeModalWidget()) {
        ++m_counts.mainWindowCloses;
        note(QStringLiteral("the main window closed; it opens again"));
        return make(QStringLiteral("nav"), {QStringLiteral("reopen")});
    }
    RootView* view = root();
    if (view && view->currentScreen() == view->signInView()
        && (m_target != QLatin1String("sign-in") || (m_reached && --m_dwell <= 0))) {
        if (std::optional<Step> step = signInAgain())
            return step;
    }
    // With the focus check, the screen set out for is held until its check is done; a stage of a read's
    // sheet that passed by itself meanwhile will not come again in that sheet.
    const bool toCheck = m_options.focusCheck && !checked(m_target);
    const bool passed = toCheck && m_reached && m_target.startsWith(sheetPrefix) && !shownScreens().contains(m_target);
    if (m_target.isEmpty() || (m_reached && m_dwell <= 0 && !toCheck) || passed
        || m_clock.elapsed() - m_targetSince > (toCheck ? focusTargetTimeoutMs : targetTimeoutMs))
        chooseTarget();
    if (m_options.focusCheck && !m_inFocusCheck) {
        if (std::optional<Step> step = drawFocus())
            return step;
        if (m_holdForFocus)
            return std::nullopt;
    }
    const bool guarded = guarding();
    const bool checking = m_options.focusCheck && !checked(m_target);
    // On a screen set out for to check it, the check's own steps come first; away from it, the walk
    // makes its way back as it does through a sheet.
    if (checking && screenOf(context()) == m_target)
        return std::nullopt;
    if (m_reached && !checking)
        --m_dwell;
    else if (pick(100) < (guarded || checking ? guardedNavigatePercent : navigatePercent))
        if (std::optional<Step> step = navigate(m_target))
            return step;

    if (qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
        return make(QStringLiteral("dialog"), {pick(3) == 0 ? QStringLiteral("accept") : QStringLiteral("reject")});
    switch (pick(10)) {
    case 0:
        if (std::optional<Step> step = drawRow())
            return step;
        [[fallthrough]];
    case 1:
    case 2:
    case 3:
        if (std::optional<Step> step = drawClick(guarded))
            return step;
        [[fallthrough]];
    default:
        return drawKey(guarded);
    }
}

std::optional<Step> KeyWalk::drawKey(bool guarded)
{
    for (int tries = 0; tries < 8; ++tries) {
        const KeySpec& spec = keySpecs().at(pick(int(keySpecs().size())));
        const QString name = QString::fromLatin1(spec.name);
        if (guarded && leavesASheet(name))
            continue;
        return make(QStringLiteral("key"), {name});
    }
    return make(QStringLiteral("key"), {QStringLiteral("Tab")});
}

QList<QAbstractButton*> KeyWalk::buttons(QWidget* within) const
{
    QList<QAbstractButton*> found;
    if (!within)
        return found;
    for (QAbstractButton* button : within->findChildren<QAbstractButton*>()) {
        if (button->window() == within && button->isVisible() && button->isEnabled() && button->width() > 0
            && button->height() > 0)
            found << button;
    }
    return found;
}

QList<QAbstractItemView*> KeyWalk::lists(QWidget* within) const
{
    QList<QAbstractItemView*> found;
    if (!within)
        return found;
    for (QAbstractItemView* view : within->findChildren<QAbstractItemView*>()) {
        if (view->window() == within && view->isVisible() && view->isEnabled() && view->model()
            && view->model()->rowCount(view->rootIndex()) > 0)
            found << view;
    }
    return found;
}

std::optional<Step> KeyWalk::drawClick(bool guarded)
{
    QList<QAbstractButton*> candidates = buttons(context());
    if (guarded)
        candidates.removeIf([](QAbstractButton* button) { return leavesASheetByClick(buttonText(button)); });
    if (candidates.isEmpty())
        return std::nullopt;
    QAbstractButton* button = candidates.at(pick(int(candidates.size())));
    const QString cls = QString::fromLatin1(button->metaObject()->className());
    const QString text = buttonText(button);
    int ordinal = 0;
    for (QAbstractButton* other : candidates) {
        if (other == button)
            break;
        if (QString::fromLatin1(other->metaObject()->className()) == cls && buttonText(other) == text)
            ++ordinal;
    }
    return make(QStringLiteral("click"), {cls, text, QString::number(ordinal)});
}

std::optional<Step> KeyWalk::drawRow()
{
    const QList<QAbstractItemView*> views = lists(context());
    if (views.isEmpty())
        return std::nullopt;
    QAbstractItemView* view = views.at(pick(int(views.size())));
    const int rows = view->model()->rowCount(view->rootIndex());
    return make(QStringLiteral("row"), {listName(view), QString::number(pick(std::min(rows, 200)))});
}

std::optional<Step> KeyWalk::signInAgain()
{
    const qint64 now = m_clock.elapsed();
    RootView* view = root();
    if (now - m_lastSignInAt < signInRetryMs || view->session().isWorking() || QApplication::activeModalWidget())
        return std::nullopt;
    m_lastSignInAt = now;
    if (m_accountExists && ++m_signInTries > signInTriesBeforeNewAccount) {
        // The account is gone (deleted from its page): the walk goes on with a new one.
        m_email = QStringLiteral("you+%1@example.com").arg(++m_accountNumber);
        m_accountExists = false;
        m_signInTries = 0;
    }
    ++m_counts.signIns;
    return make(
        QStringLiteral("nav"), {m_accountExists ? QStringLiteral("sign-in") : QStringLiteral("sign-up"), m_email});
}

std::optional<Step> KeyWalk::navigate(const QString& target)
{
    RootView* view = root();
    if (!view)
        return std::nullopt;
    const bool signedIn = view->model().screen() == RootModel::Screen::signedIn;
    if (target == QLatin1String("sign-in")) {
        if (!signedIn || QApplication::activeModalWidget())
            return std::nullopt;
        return make(QStringLiteral("nav"), {QStringLiteral("sign-out")});
    }
    if (!signedIn)
        return std::nullopt;
    // A menu or popover up over the way there closes first, once the focus check has walked it.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        const QString screen = screenOf(popup);
        if (!m_options.focusCheck || screen.isEmpty() || FocusReport::shared().chainChecked(screen))
            return make(QStringLiteral("nav"), {QStringLiteral("escape")});
        return std::nullopt;
    }
    if (QApplication::activeModalWidget()) {
        // Something else is open over the way there.
        const bool sheetOfTarget = (target.startsWith(sheetPrefix) && visibleSheetContent<AnalyzeSheet>())
            || (target == QLatin1String("who is who") && visibleSheetContent<ParticipantResolveSheet>());
        if (!sheetOfTarget)
            return make(QStringLiteral("nav"), {QStringLiteral("escape")});
    }
    for (RootModel::Tab tab : RootModel::allTabs()) {
        if (target == tabScreen(tab)) {
            m_window = mainWindow();
            return make(QStringLiteral("nav"), {QStringLiteral("tab"), RootModel::title(tab)});
        }
    }
    if (target.startsWith(sheetPrefix))
        return navigateAnalysis(target);
    if (target == QLatin1String("who is who")) {
        m_window = mainWindow();
        for (const JobSummary& job : view->history().jobs())
            if (job.status == JobStatus::awaitingParticipants)
                return make(QStringLiteral("nav"), {QStringLiteral("resolve"), job.jobId});
        if (view->model().tab() != RootModel::Tab::reads)
            return make(QStringLiteral("nav"), {QStringLiteral("tab"), QStringLiteral("Command Center")});
        return make(QStringLiteral("nav"), {QStringLiteral("reload")});
    }
    return navigateReport(target);
}

std::optional<Step> KeyWalk::navigateAnalysis(const QString& target)
{
    m_window = mainWindow();
    if (AnalyzeSheet* sheet = visibleSheetContent<AnalyzeSheet>()) {
        const AnalyzeSheet::Shown& shown = sheet->shown();
        switch (shown.stage.kind) {
        case Kind::idle:
            return make(QStringLiteral("nav"), {QStringLiteral("press-default")});
        case Kind::needsParticipants:
            if (shown.selection && !shown.selection->isValid()) {
                const bool me = !shown.selection->meName().has_value();
                return make(QStringLiteral("nav"),
                    {QStringLiteral("role"), me ? QStringLiteral("You") : QStringLiteral("Them"),
                        me ? QStringLiteral("0") : QStringLiteral("1")});
            }
            return make(QStringLiteral("nav"), {QStringLiteral("press-default")});
        case Kind::failed:
            return make(QStringLiteral("nav"), {QStringLiteral("press"), QStringLiteral("Try again")});
        case Kind::detached:
            return make(QStringLiteral("nav"), {QStringLiteral("press"), QStringLiteral("Check on it now")});
        case Kind::finished:
            // Not the stage set out for, and it will not come again in this sheet: start over.
            return make(QStringLiteral("nav"), {QStringLiteral("escape")});
        default:
            return std::nullopt; // the read moves on by itself
        }
    }
    RootView* view = root();
    // Messages and Mail read their conversation first; an export file goes straight to the upload and
    // asks who is who among its own senders (the others know which side is the user's).
    const bool fromFile = target != sheetPrefix + QStringLiteral("reading")
        && (target == sheetPrefix + stageName(Kind::needsParticipants) || pick(3) == 0);
    const RootModel::Tab tab = fromFile                              ? RootModel::Tab::file
        : (pick(2) == 0 && !view->mail().correspondents().isEmpty()) ? RootModel::Tab::mail
                                                                     : RootModel::Tab::conversations;
    if (view->model().tab() != tab)
        return make(QStringLiteral("nav"), {QStringLiteral("tab"), RootModel::title(tab)});
    if (tab == RootModel::Tab::file)
        return make(QStringLiteral("nav"), {QStringLiteral("import")});
    if (tab == RootModel::Tab::mail) {
        const int count = int(view->mail().correspondents().size());
        return count ? make(QStringLiteral("nav"), {QStringLiteral("analyze-mail"), QString::number(pick(count))})
                     : std::optional<Step>();
    }
    const int count = int(view->library().conversations().size());
    return count ? make(QStringLiteral("nav"), {QStringLiteral("analyze-messages"), QString::number(pick(count))})
                 : std::optional<Step>();
}

std::optional<Step> KeyWalk::navigateReport(const QString& target)
{
    QList<ReportWindow*> windows = reportWindows();
    // The built-in sample has no chat: the Chat tab is looked for in a read's own report.
    const bool ownRead = target == tabPrefix + DossierSections::rawValue(DossierSection::chat);
    if (ownRead)
        windows.removeIf([](ReportWindow* window) {
            return !DossierSections::shown(window->jobId()).contains(DossierSection::chat);
        });
    if (windows.isEmpty()) {
        RootView* view = root();
        for (const JobSummary& job : view->history().jobs())
            if (job.status == JobStatus::completed)
                return make(QStringLiteral("nav"), {QStringLiteral("open-report"), job.jobId});
        if (view->model().tab() != RootModel::Tab::reads)
            return make(QStringLiteral("nav"), {QStringLiteral("tab"), QStringLiteral("Command Center")});
        return make(QStringLiteral("nav"), {QStringLiteral("reload")});
    }
    auto* window = qobject_cast<ReportWindow*>(m_window.data());
    if (!windows.contains(window))
        window = windows.at(pick(int(windows.size())));
    if (m_window != window)
        return make(QStringLiteral("nav"), {QStringLiteral("walk-window"), window->jobId()});
    RevealView* view = window->view();
    if (!view || view->screen() == RevealView::Screen::none || view->screen() == RevealView::Screen::failure)
        return std::nullopt;
    if (target == QLatin1String("report window"))
        return std::nullopt;
    if (target == QLatin1String("reveal")) {
        if (view->screen() == RevealView::Screen::dossier)
            return make(QStringLiteral("nav"), {QStringLiteral("back-to-reveal")});
        return make(QStringLiteral("nav"), {QStringLiteral("press"), QString()});
    }
    if (target == QLatin1String("chart builder"))
        return make(QStringLiteral("nav"), {QStringLiteral("lab")});
    // The chart builder covers the window: it closes before anything under it is reached.
    if (view->showsLab())
        return make(QStringLiteral("nav"), {QStringLiteral("close-lab")});
    if (target == QLatin1String("closing read")) {
        if (view->screen() == RevealView::Screen::dossier)
            return make(QStringLiteral("nav"), {QStringLiteral("back-to-reveal")});
        return view->screen() == RevealView::Screen::player
            ? make(QStringLiteral("nav"), {QStringLiteral("to-the-end")})
            : std::optional<Step>();
    }
    if (view->screen() != RevealView::Screen::dossier)
        return make(QStringLiteral("nav"), {QStringLiteral("reader")});
    const QString section = target == QLatin1String("signal lab") ? DossierSections::rawValue(DossierSection::charts)
                                                                  : target.mid(tabPrefix.size());
    return make(QStringLiteral("nav"), {QStringLiteral("section"), section});
}

void KeyWalk::perform(const Step& step)
{
    const QString arg0 = step.args.value(0);
    const QString arg1 = step.args.value(1);
    if (step.kind == QLatin1String("key")) {
        ++m_counts.keys;
        QWidget* target = context();
        if (!target || !target->windowHandle())
            return;
        for (const KeySpec& spec : keySpecs()) {
            if (arg0 == QLatin1String(spec.name)) {
                if (!QApplication::activePopupWidget() && QApplication::activeWindow() != target->window())
                    QApplication::setActiveWindow(target->window());
                QTest::keyClick(target->windowHandle(), spec.key, spec.modifiers);
                return;
            }
        }
        return;
    }
    if (step.kind == QLatin1String("click")) {
        ++m_counts.clicks;
        int ordinal = step.args.value(2).toInt();
        for (QAbstractButton* button : buttons(context())) {
            if (QString::fromLatin1(button->metaObject()->className()) == arg0 && buttonText(button) == arg1
                && ordinal-- == 0) {
                clickAt(button, button->rect().center());
                return;
            }
        }
        return;
    }
    if (step.kind == QLatin1String("row")) {
        ++m_counts.clicks;
        for (QAbstractItemView* view : lists(context())) {
            if (listName(view) != arg0)
                continue;
            const QModelIndex index = view->model()->index(arg1.toInt(), 0, view->rootIndex());
            if (!index.isValid())
                return;
            view->scrollTo(index);
            const QRect rect = view->visualRect(index).intersected(view->viewport()->rect());
            if (!rect.isEmpty())
                clickAt(view->viewport(), rect.center());
            return;
        }
        return;
    }
    if (step.kind == QLatin1String("dialog")) {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (arg0 != QLatin1String("accept")) {
            dialog->reject();
            return;
        }
        // Only the walk's own files: the export to import, or a file in its scratch folder.
        if (dialog->acceptMode() == QFileDialog::AcceptOpen) {
            dialog->setDirectory(QFileInfo(m_options.exportFile).absolutePath());
            dialog->selectFile(m_options.exportFile);
        } else {
            dialog->setDirectory(m_options.saveFolder);
            dialog->selectFile(m_options.saveFolder + QStringLiteral("/saved.json"));
        }
        static_cast<QDialog*>(dialog)->accept();
        return;
    }
    if (step.kind == QLatin1String("focus")) {
        QWidget* target = context();
        if (!target || m_inFocusCheck || screenOf(target) != arg1)
            return;
        if (!QApplication::activePopupWidget() && QApplication::activeWindow() != target->window())
            QApplication::setActiveWindow(target->window());
        m_inFocusCheck = true;
        m_checkModal = QApplication::activeModalWidget();
        if (arg0 == QLatin1String("chain"))
            FocusCheck::checkChains(
                target, arg1, [this] { m_watch->startTurn(); },
                [this, target, arg1] { return context() == target && screenOf(target) == arg1; });
        else if (arg0 == QLatin1String("keys"))
            checkKeys(target, arg1, step.args.value(2));
        else if (arg0 == QLatin1String("open"))
            openOnce(target, arg1, step.args.value(2));
        else if (arg0 == QLatin1String("painted") || arg0 == QLatin1String("open-painted"))
            checkPainted(target, arg1, step.args.value(2), arg0 == QLatin1String("painted"));
        else if (arg0 == QLatin1String("default"))
            checkDefault(target, arg1);
        m_inFocusCheck = false;
        m_focusScreen.clear();
        m_watch->startTurn();
        return;
    }
    if (step.kind != QLatin1String("nav"))
        return;
    ++m_counts.navigations;
    RootView* view = root();
    if (arg0 == QLatin1String("reopen")) {
        if (m_app && m_main)
            m_app->showMainWindow();
        m_window = mainWindow();
        return;
    }
    if (!view)
        return;
    if (arg0 == QLatin1String("sign-in") || arg0 == QLatin1String("sign-up")) {
        SignInView* form = view->signInView();
        if (view->currentScreen() != form || view->session().isWorking())
            return;
        m_window = mainWindow();
        const SignInView::Mode mode
            = arg0 == QLatin1String("sign-in") ? SignInView::Mode::signIn : SignInView::Mode::create;
        if (form->mode() != mode)
            form->switchMode();
        form->emailField()->setText(arg1);
        form->passwordField()->setText(password);
        form->submit();
        return;
    }
    if (arg0 == QLatin1String("sign-out")) {
        if (QPushButton* signOut = view->sidebar()->findChild<QPushButton*>(QStringLiteral("signOut")))
            if (signOut->isVisible())
                clickAt(signOut, signOut->rect().center());
        return;
    }
    if (arg0 == QLatin1String("escape")) {
        QWidget* up = QApplication::activePopupWidget();
        if (!up)
            up = QApplication::activeModalWidget();
        if (up && up->windowHandle())
            QTest::keyClick(up->windowHandle(), Qt::Key_Escape);
        return;
    }
    if (arg0 == QLatin1String("tab")) {
        view->model().showTab(arg1);
        return;
    }
    if (arg0 == QLatin1String("reload")) {
        view->model().reloadHistory();
        return;
    }
    if (arg0 == QLatin1String("resolve")) {
        view->resolveParticipants(arg1);
        return;
    }
    if (arg0 == QLatin1String("open-report")) {
        Q_EMIT view->openReportWindow(arg1);
        return;
    }
    if (arg0 == QLatin1String("walk-window")) {
        for (ReportWindow* window : reportWindows())
            if (window->jobId() == arg1) {
                m_window = window;
                QApplication::setActiveWindow(window);
            }
        return;
    }
    if (arg0 == QLatin1String("import")) {
        if (auto* page = qobject_cast<FileImportView*>(view->tabPage(RootModel::Tab::file)))
            page->accept(m_options.exportFile);
        return;
    }
    if (arg0 == QLatin1String("analyze-messages")) {
        auto* page = qobject_cast<LibraryView*>(view->tabPage(RootModel::Tab::conversations));
        const int at = arg1.toInt();
        if (page && at < view->library().conversations().size())
            page->analyze(view->library().conversations().at(at));
        return;
    }
    if (arg0 == QLatin1String("analyze-mail")) {
        auto* page = qobject_cast<MailView*>(view->tabPage(RootModel::Tab::mail));
        const int at = arg1.toInt();
        if (page && at < view->mail().correspondents().size())
            page->analyze(view->mail().correspondents().at(at));
        return;
    }
    if (arg0 == QLatin1String("press-default")) {
        if (AnalyzeSheet* sheet = visibleSheetContent<AnalyzeSheet>())
            if (VitrelUI::PrimaryButton* button = sheet->defaultButton(); button && button->isVisible())
                clickAt(button, button->rect().center());
        return;
    }
    if (arg0 == QLatin1String("role")) {
        // The role button of the candidate at arg2, in the sheet's picker.
        if (AnalyzeSheet* sheet = visibleSheetContent<AnalyzeSheet>()) {
            int ordinal = step.args.value(2).toInt();
            for (QAbstractButton* button : buttons(sheet->window()))
                if (buttonText(button) == arg1 && ordinal-- == 0) {
                    // The picker's rows scroll: the candidate's button is brought into view, as a
                    // user scrolls to it, or the click lands on something else.
                    for (QWidget* up = button->parentWidget(); up && !up->isWindow(); up = up->parentWidget())
                        if (auto* area = qobject_cast<QScrollArea*>(up)) {
                            area->ensureWidgetVisible(button);
                            break;
                        }
                    clickAt(button, button->rect().center());
                    return;
                }
        }
        return;
    }
    if (arg0 == QLatin1String("press")) {
        // The first button titled arg1 in the window walked; without a title, its first primary button.
        for (QAbstractButton* button : buttons(context()))
            if (arg1.isEmpty() ? qobject_cast<VitrelUI::PrimaryButton*>(button) != nullptr
                               : buttonText(button) == arg1) {
                clickAt(button, button->rect().center());
                return;
            }
        return;
    }
    auto* window = qobject_cast<ReportWindow*>(m_window.data());
    RevealView* reveal = window ? window->view() : nullptr;
    if (!reveal)
        return;
    if (arg0 == QLatin1String("reader")) {
        reveal->openReader();
    } else if (arg0 == QLatin1String("back-to-reveal")) {
        reveal->backToReveal();
    } else if (arg0 == QLatin1String("lab")) {
        reveal->openLab();
    } else if (arg0 == QLatin1String("close-lab")) {
        reveal->closeLab();
    } else if (arg0 == QLatin1String("to-the-end")) {
        // As a user holding the key that steps on: to the last scene, then beat by beat past its end.
        RevealModel& model = reveal->model();
        if (model.phase().kind == RevealModel::Phase::Kind::playing && !model.scenes().isEmpty()) {
            model.jump(int(model.scenes().size()) - 1);
            for (int beat = 0; beat < revealBeatsMost && model.phase().kind == RevealModel::Phase::Kind::playing;
                 ++beat)
                model.advance();
        }
    } else if (arg0 == QLatin1String("section")) {
        if (DossierView* dossier = reveal->dossier())
            if (const std::optional<DossierSection> section = DossierSections::fromRawValue(arg1);
                section && dossier->sections().contains(*section))
                dossier->select(*section);
    }
}

QString KeyWalk::screenOf(QWidget* context) const
{
    if (!context)
        return {};
    if (QWidget* popup = QApplication::activePopupWidget()) {
        if (popup != context || qobject_cast<QMenu*>(popup))
            return {};
        return QStringLiteral("popover: ")
            + QString::fromLatin1(popup->metaObject()->className()).remove(QStringLiteral("qv::"));
    }
    if (auto* host = qobject_cast<VitrelUI::SheetHost*>(context)) {
        QWidget* content = host->content();
        if (!content)
            return {};
        if (auto* sheet = qobject_cast<AnalyzeSheet*>(content))
            return sheetPrefix + stageName(sheet->shown().stage.kind);
        if (qobject_cast<ParticipantResolveSheet*>(content))
            return QStringLiteral("who is who");
        return QStringLiteral("sheet: ")
            + QString::fromLatin1(content->metaObject()->className()).remove(QStringLiteral("qv::"));
    }
    if (qobject_cast<QFileDialog*>(context))
        return {};
    if (context == mainWindow()) {
        RootView* view = root();
        if (view->currentScreen() == view->signInView())
            return QStringLiteral("sign-in");
        if (view->model().screen() == RootModel::Screen::signedIn)
            return tabScreen(view->model().tab());
        return {};
    }
    if (auto* window = qobject_cast<ReportWindow*>(context)) {
        RevealView* view = window->view();
        if (!view)
            return {};
        if (view->showsLab())
            return QStringLiteral("chart builder");
        switch (view->screen()) {
        case RevealView::Screen::none:
            return {};
        case RevealView::Screen::opening:
            return QStringLiteral("reveal: opening");
        case RevealView::Screen::player:
            return QStringLiteral("reveal");
        case RevealView::Screen::closing:
            return QStringLiteral("closing read");
        case RevealView::Screen::failure:
            return QStringLiteral("report window: failure");
        case RevealView::Screen::dossier:
            if (DossierView* dossier = view->dossier())
                return tabPrefix + DossierSections::rawValue(dossier->section());
            return {};
        }
        return {};
    }
    if (context->isWindow()) {
        QString name = QStringLiteral("dialog: ")
            + QString::fromLatin1(context->metaObject()->className()).remove(QStringLiteral("qv::"));
        if (!context->windowTitle().isEmpty())
            name += QStringLiteral(" \"") + context->windowTitle() + QLatin1Char('"');
        return name;
    }
    return {};
}

std::optional<Step> KeyWalk::drawFocus()
{
    m_holdForFocus = false;
    QWidget* target = context();
    const QString screen = screenOf(target);
    const qint64 now = m_clock.elapsed();
    if (screen.isEmpty() || screen != m_focusScreen || target != m_focusContext) {
        m_focusScreen = screen;
        m_focusContext = target;
        m_focusSince = now;
        m_holdForFocus = !screen.isEmpty() && defaultAction(target)
            && !FocusReport::shared().keyChecked(screen).contains(QStringLiteral("default|"));
        return std::nullopt;
    }
    FocusReport& report = FocusReport::shared();
    // A stage with a default action is looked at where it put the focus, before anything moves it.
    if (QAbstractButton* action = defaultAction(target);
        action && !report.keyChecked(screen).contains(QStringLiteral("default|"))) {
        if (now - m_focusSince < defaultSettleMs) {
            m_holdForFocus = true;
            return std::nullopt;
        }
        return make(QStringLiteral("focus"), {QStringLiteral("default"), screen});
    }
    if (now - m_focusSince < (report.chainChecked(screen) ? focusResettleMs : focusSettleMs))
        return std::nullopt;
    if (!report.chainChecked(screen))
        return make(QStringLiteral("focus"), {QStringLiteral("chain"), screen});
    // Parts made again after the walk round the chain (a list filtered, a panel whose data came in) are
    // read where they now stand, once for each count of the screen's widgets that has held as long as a
    // screen takes to settle: while parts still come and go, the chain may stand between the old screen
    // and the new. The reading is not the application's turn.
    const QString at = screen + QLatin1Char('\t') + QString::number(target->findChildren<QWidget*>().size());
    if (at != m_orderSeenAt) {
        m_orderSeenAt = at;
        m_orderSeenSince = now;
    }
    if (at != m_orderReadAt && now - m_orderSeenSince >= focusSettleMs) {
        m_orderReadAt = at;
        FocusCheck::checkChainAsItStands(target, screen);
        m_watch->startTurn();
    }
    // The places it paints that answer a click: their keys compared with their click where Tab reaches
    // them, else clicked once so what they open is walked too. With its chain, they are what checking a
    // screen set out for takes: there they come first, at every step; elsewhere after its buttons.
    const QSet<QString>& checked = report.keyChecked(screen);
    auto paintedStep = [&]() -> std::optional<Step> {
        if (at == m_paintedDoneAt)
            return std::nullopt;
        const QMap<QString, bool>& painted = report.painted(screen);
        for (const probe::PaintedOpener& place : FocusCheck::paintedControls(target)) {
            const QString id = QStringLiteral("painted|") + place.key;
            if (!painted.contains(place.key) || checked.contains(id))
                continue;
            return make(QStringLiteral("focus"),
                {painted.value(place.key) ? QStringLiteral("painted") : QStringLiteral("open-painted"), screen,
                    place.key});
        }
        m_paintedDoneAt = at;
        m_checked.insert(screen);
        return std::nullopt;
    };
    if (screen == m_target && !m_checked.contains(screen))
        if (std::optional<Step> step = paintedStep())
            return step;
    // Pressing a button's keys may take the walk elsewhere: not while it makes its way through a sheet.
    if (guarding() || pick(100) >= focusKeyPercent)
        return std::nullopt;
    const QList<QWidget*> all = FocusCheck::controls(target);
    for (QWidget* control : all) {
        auto* button = qobject_cast<QAbstractButton*>(control);
        if (!button)
            continue;
        const QString id = FocusCheck::identity(button, all);
        if (checked.contains(id))
            continue;
        // A button Tab cannot reach is clicked once all the same, so what it opens is walked too.
        if (!(button->focusPolicy() & Qt::TabFocus))
            return make(QStringLiteral("focus"), {QStringLiteral("open"), screen, id});
        return make(QStringLiteral("focus"), {QStringLiteral("keys"), screen, id});
    }
    return paintedStep();
}

QAbstractButton* KeyWalk::defaultAction(QWidget* context) const
{
    QAbstractButton* button = nullptr;
    if (auto* host = qobject_cast<VitrelUI::SheetHost*>(context))
        if (auto* sheet = qobject_cast<AnalyzeSheet*>(host->content()))
            if (VitrelUI::PrimaryButton* primary = sheet->defaultButton(); primary && primary->isActionEnabled())
                button = primary;
    if (auto* alert = qobject_cast<VitrelUI::Alert*>(context))
        button = alert->defaultButton();
    if (!button)
        button = FocusCheck::defaultButton(context);
    return button && button->isVisible() && button->isEnabled() ? button : nullptr;
}

void KeyWalk::checkDefault(QWidget* context, const QString& screen)
{
    FocusReport& report = FocusReport::shared();
    report.keyChecked(screen).insert(QStringLiteral("default|"));
    QAbstractButton* button = defaultAction(context);
    if (!button)
        return;
    note(QStringLiteral("focus: presses Return where the stage put the focus"));
    // The press moves the stage on and may take the button with it.
    const QString name = FocusCheck::describe(button);
    const QString missed = FocusCheck::checkDefault(context, button, [this] { m_watch->startTurn(); });
    if (!missed.isEmpty())
        report.add({screen, name, defaultMissed, missed});
}

void KeyWalk::checkPainted(QWidget* context, const QString& screen, const QString& key, bool byKey)
{
    FocusReport& report = FocusReport::shared();
    report.keyChecked(screen).insert(QStringLiteral("painted|") + key);
    for (const probe::PaintedOpener& place : FocusCheck::paintedControls(context)) {
        if (place.key != key || !place.widget)
            continue;
        if (!byKey) {
            const QPoint at = place.widget->mapTo(context, place.at.toPoint());
            QWidget* under = context->childAt(at);
            if (under == place.widget.data() || place.widget->isAncestorOf(under))
                clickAt(place.widget, place.at.toPoint());
            return;
        }
        note(QStringLiteral("focus: compares the keys of painted ") + place.label + QStringLiteral(" with its click"));
        const FocusCheck::KeyComparison compared = FocusCheck::comparePaintedKeys(
            context, place, [this] { return focusState(); }, [this] { m_watch->startTurn(); });
        // Stopped by a key that did something: the key opened the place.
        if (!compared.complete && compared.differs.isEmpty())
            ++report.counts(screen).paintedOpened;
        if (!compared.differs.isEmpty()) {
            ++report.counts(screen).paintedKey;
            report.add({screen, place.label, QStringLiteral("painted key differs from click"), compared.differs});
        }
        return;
    }
}

QString KeyWalk::focusState() const
{
    // What a press may change: the screen in front (an analysis sheet's stage moves on by itself and is
    // left out), what the main window and each report window show, and how many windows are open.
    QString screen = screenOf(context());
    if (screen.startsWith(sheetPrefix))
        screen = QStringLiteral("analysis sheet");
    QStringList shown = shownScreens();
    for (QString& name : shown)
        if (name.startsWith(sheetPrefix))
            name = QStringLiteral("analysis sheet");
    int windows = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        windows += top->isVisible() ? 1 : 0;
    return QStringLiteral("%1 (shown: %2; %3 windows)")
        .arg(screen.isEmpty() ? QStringLiteral("-") : screen, shown.join(QStringLiteral(", ")))
        .arg(windows);
}

void KeyWalk::checkKeys(QWidget* context, const QString& screen, const QString& control)
{
    FocusReport& report = FocusReport::shared();
    const QList<QWidget*> all = FocusCheck::controls(context);
    QAbstractButton* button = nullptr;
    for (QWidget* widget : all)
        if (FocusCheck::identity(widget, all) == control)
            button = qobject_cast<QAbstractButton*>(widget);
    if (!button)
        return;
    note(QStringLiteral("focus: compares the keys of ") + control + QStringLiteral(" with its click"));
    QSet<QString> done;
    for (const QString& entry : report.keyChecked(screen))
        if (entry.startsWith(control + QLatin1Char('|')))
            done.insert(entry.mid(control.size() + 1));
    const FocusCheck::KeyComparison compared = FocusCheck::compareKeys(
        context, button, [this] { return focusState(); }, [this] { m_watch->startTurn(); }, done);
    for (const QString& key : done)
        report.keyChecked(screen).insert(control + QLatin1Char('|') + key);
    if (!compared.differs.isEmpty() && !report.keyChecked(screen).contains(control + QStringLiteral("|differs"))) {
        report.keyChecked(screen).insert(control + QStringLiteral("|differs"));
        ++report.counts(screen).keyClick;
        report.add({screen, control, QStringLiteral("key differs from click"), compared.differs});
    }
    if ((compared.complete || !compared.differs.isEmpty()) && !report.keyChecked(screen).contains(control)) {
        report.keyChecked(screen).insert(control);
        ++report.counts(screen).keyChecked;
    }
}

void KeyWalk::openOnce(QWidget* context, const QString& screen, const QString& control)
{
    FocusReport::shared().keyChecked(screen).insert(control);
    const QList<QWidget*> all = FocusCheck::controls(context);
    for (QWidget* widget : all) {
        if (FocusCheck::identity(widget, all) != control)
            continue;
        QWidget* under = context->childAt(widget->mapTo(context, widget->rect().center()));
        if (under == widget || widget->isAncestorOf(under))
            clickAt(widget, widget->rect().center());
        return;
    }
}

} // namespace qv::keywalk
