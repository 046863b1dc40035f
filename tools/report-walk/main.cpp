// Opens the real report window offscreen on one reply file and walks it as a reader does: the report
// fetched from a stand-in of the service and decoded, the whole reveal stepped key by key to the
// closing read, every step's draw-ins run to their end (the ones on timers of their own too) and the
// window resized in turn through three sizes, the chart builder opened, the dossier opened and every
// tab selected, jumped to its end and read through a screen at a time down and back up, and the
// signal lab's chart hovered. On every step, the closing read, the chart builder and every screen of
// every tab, each opener the screen offers is pressed once and back (OpenerWalk): the sheets, popovers,
// expanders and closed panels a click brings up, each timed; and every place on those screens that may
// answer a tooltip is hovered once, each tip timed and painted. Prints one line of what it cost:
//
//   qv_report_walk REPLY.json [--size WxH] [--steps N] [--frames N] [--realtime] [--shots DIR]
//       [--no-openers] [--openers] [--tips] [--json]
//
//   peakMB    the process's peak resident memory
//   loadMs    from the window's creation to the first black screen
//   busyMs    the longest single turn of the window's event loop while the report loaded
//   walkMs    the whole walk of the reveal (every step, painted)
//   steps     how many key presses the walk took (at most --steps, 3,000 unless given: a reveal of
//             thousands of scenes is walked that far); scenes, the report's scenes
//   stepMs    the slowest step, from the key press to the painted frame
//   paintMs   the slowest paint of the window alone (a repaint of every step's screen, the hovers)
//   labMs     the chart builder, from the click to its first paint
//   dossierMs the dossier, from "Read the report" to its first paint
//   tabMs     the slowest tab, from the click to its first paint; tab names it
//   endMs     the slowest jump of a tab to its end (turns until nothing more is made)
//   hoverMs   the slowest hover step over the signal lab's chart
//   drawMs    the slowest frame of a draw-in after a step (the step's time run out in --frames frames)
//   resizeMs  the slowest resize of the reveal to the next of its three sizes, painted
//   scrollMs  the slowest screen of a tab read through (down a screen at a time, then back up)
//   screens   how many screens that took over all tabs
//   openMs    the slowest opening, from the press to its first frame; opened names the screen and opener
//   openPaintMs the slowest paint of what an opening showed
//   openers   how many openers were found over all screens; pressed, how many were pressed
//   closes    presses that asked to close the window (refused, so the walk goes on); dialogs, dialogs
//             run modally (closed from inside); urls, addresses opened (by a stand-in of xdg-open that
//             only writes them down)
//   tipMs     the slowest tooltip, from the hover to the tip shown; tipAt names the screen and place
//   tipPaintMs the slowest paint of a tip, whole; tipPaintAt names it
//   tips      how many places were hovered over all screens; tipsShown, how many showed a tip;
//             tipSize, the largest tip
//
// --openers also prints the openers found and pressed per screen and every opening with its times;
// --tips prints the places hovered per screen, the tips they showed and the slowest; --no-openers
// walks without pressing or hovering.
//
// With --shots, the screen each step settles on (2 s later) is saved in DIR as step-NNN.png, to look at.
// A row that could not open ends "failed" with why. Time (the animations' and the reveal's clock) only
// moves when the walk says, so a step measures the step, not an animation it waits on; after each step
// the walk moves it on frame by frame until every draw-in has ended. With --realtime the walk runs on
// the real clock instead and waits out each step's draw-ins as a reader would, painting at 60 frames a
// second: its figures are what the held walk's must agree with.
//
// With --layout, the walk also looks at every screen it passes for text that does not fit its column
// (LayoutProbe): each step of the reveal once its draw-ins have run out (at the walk's size, before the
// resize to the next of the three), the chart builder, and every tab of the dossier at each screen it
// is read through. --sizes W1xH1,W2xH2,… walks the report once at each size; --main walks the main
// window's screens instead (sign-in, sign-up with the fixture Library, every tab, who is who) against
// the stand-in with REPLY.json as its report. It prints each fault with the places it was seen and a
// count per size:
//
//   qv_report_walk REPLY.json --layout [--sizes 1000x760,960x620,720x600,1600x1000] [--main]

#include "FakeTime.h"
#include "FixtureLibrary.h"
#include "HeldAnimationTime.h"
#include "LayoutProbe.h"
#include "OpenerWalk.h"
#include "StandInAccounts.h"
#include "StandInReads.h"
#include "StandInService.h"

#include "core/analysis/ParticipantResolveModel.h"
#include "core/api/QuorvelAPI.h"
#include "core/insights/DossierSection.h"
#include "core/library/HistoryModel.h"
#include "core/library/LibraryModel.h"
#include "core/library/MailModel.h"
#include "core/reveal/RevealModel.h"
#include "core/shell/RootModel.h"
#include "core/util/Settings.h"
#include "ui/dossier/DossierView.h"
#include "ui/report/ReportViews.h"
#include "ui/reveal/RevealView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ReportWindow.h"
#include "ui/shell/SignInView.h"
#include "ui/signallab/SignalLabChart.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QTimer>

namespace {

using namespace qv;

// Times are the window thread's own CPU time, so that a row run beside other work (the sweep runs
// several at once) measures the window's work, not its wait for a core.
class CpuTimer
{
public:
    void start() { m_start = now(); }
    double ms() const { return (now() - m_start) / 1e6; }

private:
    static double now()
    {
        timespec at {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &at);
        return double(at.tv_sec) * 1e9 + double(at.tv_nsec);
    }
    double m_start = 0;
};

double msSince(const CpuTimer& timer)
{
    return timer.ms();
}

double peakMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

struct Row
{
    double peakMB = 0;
    double loadMs = 0;
    double busyMs = 0;
    double walkMs = 0;
    int steps = 0;
    int scenes = 0;
    double stepMs = 0;
    double paintMs = 0;
    double labMs = 0;
    double dossierMs = 0;
    double tabMs = 0;
    QString tab;
    double endMs = 0;
    double hoverMs = 0;
    double drawMs = 0;
    double resizeMs = 0;
    double scrollMs = 0;
    int screens = 0;
    double openMs = 0;
    QString opened;
    double openPaintMs = 0;
    int openers = 0;
    int pressed = 0;
    int closes = 0;
    int dialogs = 0;
    int urls = 0;
    double tipMs = 0;
    QString tipAt;
    double tipPaintMs = 0;
    QString tipPaintAt;
    int tips = 0;
    int tipsShown = 0;
    QSize tipSize;
    QString failed;

    QJsonObject json() const
    {
        QJsonObject out {{"peakMB", peakMB}, {"loadMs", loadMs}, {"busyMs", busyMs}, {"walkMs", walkMs},
            {"steps", steps}, {"scenes", scenes}, {"stepMs", stepMs}, {"paintMs", paintMs}, {"labMs", labMs},
            {"dossierMs", dossierMs}, {"tabMs", tabMs}, {"tab", tab}, {"endMs", endMs}, {"hoverMs", hoverMs},
            {"drawMs", drawMs}, {"resizeMs", resizeMs}, {"scrollMs", scrollMs}, {"screens", screens},
            {"openMs", openMs}, {"opened", opened}, {"openPaintMs", openPaintMs}, {"openers", openers},
            {"pressed", pressed}, {"closes", closes}, {"dialogs", dialogs}, {"urls", urls}, {"tipMs", tipMs},
            {"tipAt", tipAt}, {"tipPaintMs", tipPaintMs}, {"tipPaintAt", tipPaintAt}, {"tips", tips},
            {"tipsShown", tipsShown}, {"tipSize", QStringLiteral("%1x%2").arg(tipSize.width()).arg(tipSize.height())}};
        if (!failed.isEmpty())
            out.insert(QStringLiteral("failed"), failed);
        return out;
    }

    QString text() const
    {
        QString line = QStringLiteral("peakMB %1 loadMs %2 busyMs %3 walkMs %4 steps %5 scenes %6 stepMs %7 "
                                      "paintMs %8 labMs %9 dossierMs %10 tabMs %11 (%12) endMs %13 hoverMs %14 "
                                      "drawMs %15 resizeMs %16 scrollMs %17 screens %18")
                           .arg(peakMB, 0, 'f', 0)
                           .arg(loadMs, 0, 'f', 0)
                           .arg(busyMs, 0, 'f', 0)
                           .arg(walkMs, 0, 'f', 0)
                           .arg(steps)
                           .arg(scenes)
                           .arg(stepMs, 0, 'f', 1)
                           .arg(paintMs, 0, 'f', 1)
                           .arg(labMs, 0, 'f', 1)
                           .arg(dossierMs, 0, 'f', 1)
                           .arg(tabMs, 0, 'f', 1)
                           .arg(tab)
                           .arg(endMs, 0, 'f', 1)
                           .arg(hoverMs, 0, 'f', 1)
                           .arg(drawMs, 0, 'f', 1)
                           .arg(resizeMs, 0, 'f', 1)
                           .arg(scrollMs, 0, 'f', 1)
                           .arg(screens);
        line += QStringLiteral(" openMs %1 (%2) openPaintMs %3 openers %4 pressed %5 closes %6 dialogs %7 urls %8")
                    .arg(openMs, 0, 'f', 1)
                    .arg(opened)
                    .arg(openPaintMs, 0, 'f', 1)
                    .arg(openers)
                    .arg(pressed)
                    .arg(closes)
                    .arg(dialogs)
                    .arg(urls);
        line += QStringLiteral(" tipMs %1 (%2) tipPaintMs %3 (%4) tips %5 tipsShown %6 tipSize %7x%8")
                    .arg(tipMs, 0, 'f', 1)
                    .arg(tipAt)
                    .arg(tipPaintMs, 0, 'f', 1)
                    .arg(tipPaintAt)
                    .arg(tips)
                    .arg(tipsShown)
                    .arg(tipSize.width())
                    .arg(tipSize.height());
        if (!failed.isEmpty())
            line += QStringLiteral(" failed ") + failed;
        return line;
    }
};

// The window's event loop turned until nothing is pending; keeps the longest turn in `longest`.
void settle(double* longest = nullptr)
{
    for (int i = 0; i < 3; ++i) {
        CpuTimer turn;
        turn.start();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (longest)
            *longest = std::max(*longest, msSince(turn));
    }
}

// The scroll bar of the dossier's page.
QScrollBar* pageBar(DossierView& view)
{
    for (QScrollArea* area : view.findChildren<QScrollArea*>())
        if (area->widget() && area->widget()->objectName() == QLatin1String("content"))
            return area->verticalScrollBar();
    return nullptr;
}

// The sizes the reveal is resized through, one after each step in turn: the window's default, the
// smallest main window and the smallest sample window.
const QSize kRevealSizes[] = {QSize(1000, 760), QSize(960, 620), QSize(720, 600)};
// The time a step is given to end its draw-ins: the longest draw-in (4.5 s) and the chart's settle.
constexpr int kDrawInMs = 5000;
// The frames a held step's time is run out in, unless --frames says.
constexpr int kDefaultFrames = 6;
// A frame of real time: how long a held frame lets the views' own frame timers (16 ms) come round,
// and the interval at which the real-time walk paints.
constexpr int kFrameMs = 17;
// Screens a list is read through at most in each direction.
constexpr int kMaxScreens = 4000;

// The walk's time. Held: the animations' time and the reveal's clock move only when told, and the
// views' own waits end on that clock. Real: the process's clocks, and passing time is waiting it out.
class WalkTime
{
public:
    explicit WalkTime(bool real)
    {
        if (!real)
            m_held.emplace();
    }

    bool real() const { return !m_held; }
    Clock* clock() { return real() ? nullptr : &m_clock; }
    Sleeper* sleeper() { return real() ? nullptr : &m_sleeper; }

    // Moves time on by `ms` at once (held), or waits that long turning the event loop (real). Returns
    // the longest turn of the window's thread meanwhile: one frame's work.
    double pass(int ms)
    {
        if (real())
            return wait(ms);
        CpuTimer turn;
        turn.start();
        m_clock.advance(std::chrono::milliseconds(ms));
        m_held->pass(ms);
        return std::max(turn.ms(), wait(kFrameMs));
    }

    // Turns the event loop for `ms` of real time, so that timers due in that time fire; returns the
    // longest turn.
    static double wait(int ms)
    {
        QElapsedTimer waited;
        waited.start();
        QEventLoop loop;
        QTimer wake;
        wake.start(ms);
        double longest = 0;
        while (waited.elapsed() < ms) {
            CpuTimer turn;
            turn.start();
            loop.processEvents(QEventLoop::WaitForMoreEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            longest = std::max(longest, turn.ms());
        }
        return longest;
    }

private:
    std::optional<test::HeldAnimationTime> m_held;
    test::ManualClock m_clock;
    test::ClockSleeper m_sleeper {m_clock};
};

class Walk
{
public:
    // The reply is handed over: the stand-in keeps it as its chunks, and no other copy stays.
    Walk(QByteArray reply, QSize size, int steps, int frames, bool real, QString shots,
        probe::LayoutProbe* layout = nullptr, bool openers = false)
        : m_size(size)
        , m_steps(steps)
        , m_frames(frames)
        , m_shots(std::move(shots))
        , m_layout(layout)
        , m_pressOpeners(openers)
        , m_time(real)
    {
        test::StandInReply answer;
        for (qsizetype at = 0; at < reply.size(); at += 1 << 20)
            answer.chunks.append(reply.mid(at, 1 << 20));
        m_service.on("GET", QStringLiteral("/quorvel/job/walk"), answer);
    }

    Row run()
    {
        ReportViews::install();
        ReportWindow::Services services;
        services.api = &m_api;
        services.settings = &m_settings;
        services.clock = m_time.clock();
        services.sleeper = m_time.sleeper();
        services.reveal.intro.makePlayer = {};
        services.reveal.track = [](AppAnalytics::Cinematic, std::optional<int>, const QString&) {};

        CpuTimer load;
        load.start();
        m_window = std::make_unique<ReportWindow>(QStringLiteral("walk"), services);
        m_window->setAttribute(Qt::WA_DontShowOnScreen);
        m_window->resize(m_size);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        if (m_pressOpeners)
            m_openers = std::make_unique<probe::OpenerWalk>(m_window.get(), [this](int ms) {
                const double turn = m_time.pass(ms);
                QThreadPool::globalInstance()->waitForDone();
                double longest = 0;
                settle(&longest);
                return std::max(turn, longest);
            });
        if (!waitForPlayer()) {
            m_row.failed = m_window->view()->screen() == RevealView::Screen::failure
                ? QStringLiteral("the report failed to load")
                : QStringLiteral("the report did not open within 120 s");
            return finish();
        }
        m_row.loadMs = msSince(load);
        // The exhibits and the signal lab's data built and handed back, so the steps measure steps.
        QThreadPool::globalInstance()->waitForDone();
        settle(&m_row.busyMs);
        m_frame = QImage(m_window->size(), QImage::Format_ARGB32_Premultiplied);
        m_row.scenes = int(m_window->model().scenes().size());

        walkReveal();
        openChartBuilder();
        openDossier();
        return finish();
    }

    const probe::OpenerWalk* openers() const { return m_openers.get(); }

private:
    // What the reveal shows: a press that changes it left the screen.
    struct RevealAt
    {
        RevealModel::Phase::Kind phase;
        int index;
        RevealModel::Stage stage;
        int beat;
        bool paused;
        bool autoplay;
        RevealView::Screen screen;
        bool lab;
        QString section;
    };

    RevealAt revealAt() const
    {
        const RevealModel& model = m_window->model();
        const RevealView* view = m_window->view();
        const DossierView* dossier = view->dossier();
        return {model.phase().kind, model.index(), model.stage(), model.beatIndex(), model.isPaused(), model.autoplay(),
            view->screen(), view->showsLab(), dossier ? DossierSections::rawValue(dossier->section()) : QString()};
    }

    static QString describe(const RevealAt& at)
    {
        return QStringLiteral("%1 scene %2 stage %3 beat %4%5%6 screen %7%8%9")
            .arg(int(at.phase))
            .arg(at.index)
            .arg(int(at.stage))
            .arg(at.beat)
            .arg(at.paused ? QStringLiteral(" paused") : QString())
            .arg(at.autoplay ? QStringLiteral(" autoplay") : QString())
            .arg(int(at.screen))
            .arg(at.lab ? QStringLiteral(" lab") : QString())
            .arg(at.section.isEmpty() ? QString() : QString(QLatin1Char(' ') + at.section));
    }

    // Brings the reveal back to `at` after a press left it: the chart builder, the dossier and its tab,
    // the pause and autoplay, and the scene, stage and beat.
    void restore(const RevealAt& at)
    {
        RevealView* view = m_window->view();
        RevealModel& model = m_window->model();
        if (view->showsLab() && !at.lab)
            view->closeLab();
        if (view->screen() == RevealView::Screen::dossier && at.screen != RevealView::Screen::dossier)
            view->backToReveal();
        if (model.isPaused() != at.paused)
            model.togglePause();
        if (model.autoplay() != at.autoplay)
            model.setAutoplay(at.autoplay);
        const auto placed = [&] {
            return model.phase().kind == at.phase
                && (at.phase != RevealModel::Phase::Kind::playing
                    || (model.index() == at.index && model.stage() == at.stage && model.beatIndex() == at.beat));
        };
        if (!placed() && !model.scenes().isEmpty()) {
            const bool finished = at.phase == RevealModel::Phase::Kind::finished;
            model.jump(finished ? int(model.scenes().size()) - 1 : at.index);
            for (int i = 0; i < 256 && !placed() && model.phase().is(RevealModel::Phase::Kind::playing); ++i)
                model.advance();
        }
        QCoreApplication::processEvents();
        if (at.screen == RevealView::Screen::dossier) {
            if (view->screen() != RevealView::Screen::dossier)
                view->openReader();
            if (DossierView* dossier = view->dossier())
                for (DossierSection section : dossier->sections())
                    if (DossierSections::rawValue(section) == at.section && dossier->section() != section)
                        dossier->select(section);
            QCoreApplication::processEvents();
        }
        if (at.lab && !view->showsLab())
            view->openLab();
        m_time.pass(kDrawInMs);
        settle();
    }

    // Every opener of the screen shown now pressed once, and back; `back` runs after the reveal is
    // brought back (the dossier's scroll positions).
    void pressOpeners(const QString& screen, const std::function<void()>& back = {})
    {
        if (!m_openers)
            return;
        const RevealAt at = revealAt();
        m_openers->walk({screen, [this] { return describe(revealAt()); },
            [this, at, back] {
                restore(at);
                if (back)
                    back();
            }});
    }

    bool waitForPlayer()
    {
        QElapsedTimer waited;
        waited.start();
        while (m_window->view()->screen() != RevealView::Screen::player) {
            if (m_window->view()->screen() == RevealView::Screen::failure || waited.elapsed() > 120'000)
                return false;
            CpuTimer turn;
            turn.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            m_row.busyMs = std::max(m_row.busyMs, msSince(turn));
        }
        return true;
    }

    void paint()
    {
        CpuTimer paint;
        paint.start();
        m_window->render(&m_frame);
        m_row.paintMs = std::max(m_row.paintMs, msSince(paint));
    }

    // The screen the last step settled on, outside the step's time.
    void saveShot()
    {
        if (m_shots.isEmpty())
            return;
        QCoreApplication::processEvents();
        m_window->render(&m_frame);
        m_frame.save(QStringLiteral("%1/step-%2.png").arg(m_shots).arg(m_row.steps, 3, 10, QLatin1Char('0')));
    }

    // One frame of `ms`, painted; returns its cost on the window's thread (its longest turn and the
    // paint).
    double frame(int ms)
    {
        const double turn = m_time.pass(ms);
        CpuTimer paint;
        paint.start();
        m_window->render(&m_frame);
        return turn + msSince(paint);
    }

    // The step's draw-ins run to their end, frame by frame: the animations, the reveal's clock and the
    // panels' own frame timers (the scene chart's draw-in and the chart stage's settle ride on those).
    void runDrawIns()
    {
        const int frames = m_time.real() ? kDrawInMs / kFrameMs : m_frames;
        for (int i = 0; i < frames; ++i)
            m_row.drawMs = std::max(m_row.drawMs, frame(kDrawInMs / frames));
    }

    // With --layout: the window as it stands now, looked at for text that does not fit.
    void look(const QString& place)
    {
        if (!m_layout)
            return;
        settle();
        m_layout->check(m_window.get(), place);
        // With --shots, each screen looked at is saved too, to see what a finding describes.
        if (!m_shots.isEmpty()) {
            QImage shot(m_window->size(), QImage::Format_ARGB32_Premultiplied);
            m_window->render(&shot);
            shot.save(QStringLiteral("%1/look-%2.png").arg(m_shots).arg(m_layout->places(), 3, 10, QLatin1Char('0')));
        }
    }

    // With --layout: the step's screen at the walk's own size, its draw-ins run out.
    void lookAtStep()
    {
        if (!m_layout)
            return;
        if (m_window->size() != m_size) {
            m_window->resize(m_size);
            QCoreApplication::processEvents();
            runDrawIns();
        }
        look(QStringLiteral("step %1 %2").arg(m_row.steps).arg(m_window->model().clockKey()));
    }

    // The window resized to the next of the reveal's sizes and painted.
    void resizeToNext()
    {
        const QSize size = kRevealSizes[m_nextSize++ % std::size(kRevealSizes)];
        QImage frame = takeFrame(size);
        CpuTimer resize;
        resize.start();
        m_window->resize(size);
        QCoreApplication::processEvents();
        m_window->render(&frame);
        m_row.resizeMs = std::max(m_row.resizeMs, msSince(resize));
        keepFrame(std::move(m_frame));
        m_frame = std::move(frame);
    }

    // The walk's own picture of each of the reveal's sizes is kept for its next visit there. A window
    // paints a resize into its one buffer; a picture made afresh at each resize would add the walk's
    // first touch of that memory to the window's time, and it is the same size every third step.
    QImage takeFrame(QSize size)
    {
        for (QImage& kept : m_keptFrames)
            if (kept.size() == size)
                return std::exchange(kept, QImage());
        return QImage(size, QImage::Format_ARGB32_Premultiplied);
    }

    void keepFrame(QImage frame)
    {
        for (QImage& kept : m_keptFrames)
            if (kept.isNull() || kept.size() == frame.size()) {
                kept = std::move(frame);
                return;
            }
    }

    void walkReveal()
    {
        RevealModel& model = m_window->model();
        for (int guard = 0; guard < m_steps && model.phase().is(RevealModel::Phase::Kind::playing); ++guard) {
            const QString before = model.clockKey();
            CpuTimer step;
            step.start();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            QApplication::sendEvent(m_window.get(), &press);
            QCoreApplication::processEvents();
            m_window->render(&m_frame);
            const double ms = msSince(step);
            m_row.walkMs += ms;
            m_row.stepMs = std::max(m_row.stepMs, ms);
            ++m_row.steps;
            paint();
            if (model.clockKey() == before && model.phase().is(RevealModel::Phase::Kind::playing)) {
                m_row.failed = QStringLiteral("a key press did not step the reveal");
                return;
            }
            runDrawIns();
            pressOpeners(QStringLiteral("reveal step"));
            lookAtStep();
            resizeToNext();
            saveShot();
        }
        m_window->resize(m_size);
        m_frame = QImage(m_size, QImage::Format_ARGB32_Premultiplied);
        m_time.pass(2000);
        settle();
        if (!model.phase().is(RevealModel::Phase::Kind::playing))
            pressOpeners(QStringLiteral("closing read"));
    }

    void openChartBuilder()
    {
        RevealView* view = m_window->view();
        CpuTimer open;
        open.start();
        view->openLab();
        QCoreApplication::processEvents();
        m_window->render(&m_frame);
        m_row.labMs = msSince(open);
        paint();
        if (m_layout) {
            m_time.pass(kDrawInMs);
            look(QStringLiteral("chart builder"));
        }
        pressOpeners(QStringLiteral("chart builder"));
        view->closeLab();
        m_time.pass(2000);
        settle();
    }

    void openDossier()
    {
        RevealView* view = m_window->view();
        CpuTimer open;
        open.start();
        view->openReader();
        QCoreApplication::processEvents();
        m_window->render(&m_frame);
        m_row.dossierMs = msSince(open);
        DossierView* dossier = view->dossier();
        if (!dossier) {
            m_row.failed = QStringLiteral("the dossier did not open");
            return;
        }
        m_time.pass(2000);
        settle();
        for (DossierSection section : dossier->sections()) {
            CpuTimer tab;
            tab.start();
            dossier->select(section);
            QCoreApplication::processEvents();
            m_window->render(&m_frame);
            const double ms = msSince(tab);
            if (ms > m_row.tabMs) {
                m_row.tabMs = ms;
                m_row.tab = DossierSections::rawValue(section);
            }
            m_time.pass(2000);
            settle();
            paint();
            m_tab = DossierSections::rawValue(section);
            look(QStringLiteral("tab %1 top").arg(m_tab));
            pressOpeners(QStringLiteral("tab ") + m_tab);
            // A press that left the dossier and came back made it again.
            dossier = view->dossier();
            if (!dossier) {
                m_row.failed = QStringLiteral("the dossier did not come back after a press left it");
                return;
            }
            jumpToTheEnd(*dossier);
            readThrough(*dossier);
            dossier = view->dossier();
            if (!dossier)
                return;
            if (section == DossierSection::charts)
                hoverLab(*dossier);
        }
    }

    // Jumps the shown tab to its end as the End key does, turn by turn until a turn changes nothing.
    void jumpToTheEnd(DossierView& dossier)
    {
        QScrollBar* bar = pageBar(dossier);
        if (!bar)
            return;
        for (int quiet = 0, turns = 0; quiet < 3 && turns < 1000; ++turns) {
            CpuTimer turn;
            turn.start();
            const int before = bar->maximum();
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
            m_window->render(&m_frame);
            m_row.endMs = std::max(m_row.endMs, msSince(turn));
            quiet = bar->maximum() == before ? quiet + 1 : 0;
        }
        bar->setValue(0);
        settle();
    }

    // Every list the shown tab holds read as a reader reads it: down a screen at a time to its end,
    // each screen painted and given a frame, then back up the same way. The page first, then the
    // lists inside it, each with the page scrolled to show it.
    void readThrough(DossierView& dossier)
    {
        m_bars = listBars(dossier);
        QPointer<QScrollBar> page = pageBar(dossier);
        for (m_reading = 0; m_reading < m_bars.size(); ++m_reading) {
            // The bar read now, found again when a press made the tab again.
            const auto bar = [this]() -> QScrollBar* { return m_bars.value(m_reading); };
            if (!bar())
                continue;
            // A press that left the dossier made it again: the one shown now.
            DossierView* shown = m_window->view()->dossier();
            if (!shown)
                break;
            if (page && bar() != page) {
                const QWidget* area = bar()->parentWidget() ? bar()->parentWidget()->parentWidget() : nullptr;
                if (area)
                    page->setValue(std::clamp(area->mapTo(shown, QPoint()).y(), page->minimum(), page->maximum()));
            }
            for (int i = 0; i < kMaxScreens && bar() && bar()->value() < bar()->maximum(); ++i)
                screen(*bar(), bar()->value() + std::max(1, bar()->pageStep()));
            for (int i = 0; i < kMaxScreens && bar() && bar()->value() > bar()->minimum(); ++i)
                screen(*bar(), bar()->value() - std::max(1, bar()->pageStep()));
            page = m_window->view()->dossier() ? pageBar(*m_window->view()->dossier()) : nullptr;
        }
        if (page)
            page->setValue(0);
        m_bars.clear();
        settle();
    }

    // The page's scroll bar, then every list's inside the tab that has something to scroll.
    static QList<QPointer<QScrollBar>> listBars(DossierView& dossier)
    {
        QList<QPointer<QScrollBar>> bars;
        QScrollBar* page = pageBar(dossier);
        if (page)
            bars.append(page);
        for (QAbstractScrollArea* area : dossier.findChildren<QAbstractScrollArea*>())
            if (area->isVisible() && area->verticalScrollBar() != page && area->verticalScrollBar()->maximum() > 0)
                bars.append(area->verticalScrollBar());
        return bars;
    }

    void screen(QScrollBar& bar, int to)
    {
        const bool down = to > bar.value();
        CpuTimer turn;
        turn.start();
        bar.setValue(to);
        QCoreApplication::processEvents();
        m_window->render(&m_frame);
        const double shown = msSince(turn);
        // The screen's frame: what it set going (draw-ins, deferred layouts) given its time.
        m_row.scrollMs = std::max(m_row.scrollMs, std::max(shown, frame(kFrameMs)));
        ++m_row.screens;
        // Each screen is looked at on the way down; the way back up shows the same screens.
        if (m_layout && down) {
            m_time.pass(kDrawInMs);
            look(QStringLiteral("tab %1 at %2").arg(m_tab).arg(bar.value()));
        }
        if (down) {
            // A press that left the tab comes back to this screen of it: the lists found again and
            // scrolled back.
            QList<int> values;
            for (const QPointer<QScrollBar>& each : std::as_const(m_bars))
                values << (each ? each->value() : 0);
            pressOpeners(QStringLiteral("tab ") + m_tab, [this, values] {
                DossierView* dossier = m_window->view()->dossier();
                if (!dossier)
                    return;
                if (std::any_of(m_bars.cbegin(), m_bars.cend(), [](const QPointer<QScrollBar>& each) { return !each; }))
                    m_bars = listBars(*dossier);
                for (qsizetype i = 0; i < m_bars.size() && i < values.size(); ++i)
                    if (m_bars[i])
                        m_bars[i]->setValue(values[i]);
                QCoreApplication::processEvents();
            });
        }
    }

    // The pointer moved across the signal lab's chart in twenty steps, each painted.
    void hoverLab(DossierView& dossier)
    {
        const QList<SignalLabChart*> charts = dossier.findChildren<SignalLabChart*>();
        for (SignalLabChart* chart : charts) {
            if (!chart->isVisible() || chart->width() < 2)
                continue;
            QScrollBar* bar = pageBar(dossier);
            if (bar)
                bar->setValue(std::clamp(chart->mapTo(&dossier, QPoint()).y(), bar->minimum(), bar->maximum()));
            settle();
            for (int i = 0; i <= 20; ++i) {
                const QPointF at(chart->width() * i / 20.0, chart->height() / 2.0);
                CpuTimer hover;
                hover.start();
                QMouseEvent move(
                    QEvent::MouseMove, at, chart->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(chart, &move);
                QCoreApplication::processEvents();
                m_window->render(&m_frame);
                m_row.hoverMs = std::max(m_row.hoverMs, msSince(hover));
            }
            break;
        }
    }

    Row finish()
    {
        if (m_openers) {
            for (const probe::OpenerWalk::Opening& opening : m_openers->openings()) {
                if (opening.openMs > m_row.openMs) {
                    m_row.openMs = opening.openMs;
                    m_row.opened = opening.screen + QStringLiteral(": ") + opening.opener;
                }
                m_row.openPaintMs = std::max(m_row.openPaintMs, opening.paintMs);
            }
            for (const probe::OpenerWalk::Count& count : m_openers->counts()) {
                m_row.openers += count.found;
                m_row.pressed += count.pressed;
            }
            for (const probe::OpenerWalk::Tips& tips : m_openers->tips()) {
                m_row.tips += tips.hovered;
                m_row.tipsShown += tips.shown;
                if (tips.showMs > m_row.tipMs) {
                    m_row.tipMs = tips.showMs;
                    m_row.tipAt = tips.screen + QStringLiteral(": ") + tips.showAt;
                }
                if (tips.paintMs > m_row.tipPaintMs) {
                    m_row.tipPaintMs = tips.paintMs;
                    m_row.tipPaintAt = tips.screen + QStringLiteral(": ") + tips.paintAt;
                }
                if (qint64(tips.largest.width()) * tips.largest.height()
                    > qint64(m_row.tipSize.width()) * m_row.tipSize.height())
                    m_row.tipSize = tips.largest;
            }
            m_row.closes = m_openers->closes();
            m_row.dialogs = int(m_openers->dialogs().size());
        }
        m_row.peakMB = peakMB();
        QThreadPool::globalInstance()->waitForDone();
        m_window.reset();
        settle();
        return m_row;
    }

    QSize m_size;
    int m_steps;
    int m_frames;
    QString m_shots;
    probe::LayoutProbe* m_layout;
    bool m_pressOpeners;
    std::unique_ptr<probe::OpenerWalk> m_openers;
    QList<QPointer<QScrollBar>> m_bars;
    qsizetype m_reading = 0;
    QString m_tab;
    QTemporaryDir m_dir;
    Settings m_settings {m_dir.filePath(QStringLiteral("settings.ini"))};
    test::StandInService m_service;
    QuorvelAPI m_api {m_service.baseUrl()};
    WalkTime m_time;
    std::unique_ptr<ReportWindow> m_window;
    QImage m_frame;
    QImage m_keptFrames[std::size(kRevealSizes)];
    size_t m_nextSize = 1;
    Row m_row;
};

// With --layout --main: the main window's screens as a new user meets them, each looked at. The home
// folder is a scratch one holding the fixture Library, so the lists are full and the user's own home
// is never read.
class MainWalk
{
public:
    MainWalk(const QByteArray& report, QSize size, probe::LayoutProbe& layout)
        : m_reads(report, standin::StandInReads::Timings::fast())
        , m_accounts(m_reads)
        , m_size(size)
        , m_layout(layout)
    {
        m_accounts.install(m_service);
    }

    ~MainWalk()
    {
        if (m_window) {
            waitFor([this] { return !m_window->rootView()->history().isLoading(); });
            m_window.reset();
        }
        settle();
    }

    // Empty when every screen was reached, else why not.
    QString run()
    {
        RootView::Environment environment;
        environment.api = &m_api;
        m_window = std::make_unique<MainWindow>(environment);
        m_window->setAttribute(Qt::WA_DontShowOnScreen);
        m_window->resize(m_size);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        RootView& root = *m_window->rootView();
        if (!waitFor([&] { return root.currentScreen() == root.signInView(); }))
            return QStringLiteral("the sign-in form did not show");
        look(QStringLiteral("sign-in"));
        SignInView& form = *root.signInView();
        if (form.mode() != SignInView::Mode::create)
            form.switchMode();
        look(QStringLiteral("sign-up"));
        form.emailField()->setText(QStringLiteral("you@example.com"));
        form.passwordField()->setText(QStringLiteral("Str0ng!pass"));
        form.submit();
        if (!waitFor([&] { return root.model().screen() == RootModel::Screen::signedIn; })
            || !waitFor([&] { return !root.history().isLoading() && !root.history().jobs().isEmpty(); }))
            return QStringLiteral("the sign-up did not reach the signed-in screen");
        for (RootModel::Tab tab : {RootModel::Tab::conversations, RootModel::Tab::mail, RootModel::Tab::file,
                 RootModel::Tab::reads, RootModel::Tab::sample, RootModel::Tab::account}) {
            root.model().setTab(tab);
            waitFor([&] { return !root.library().isLoading() && !root.mail().isLoading(); });
            look(QStringLiteral("tab ") + RootModel::title(tab));
        }
        root.model().setTab(RootModel::Tab::reads);
        for (const JobSummary& job : root.history().jobs()) {
            if (!job.jobId.startsWith(QLatin1String("standin-question-")))
                continue;
            root.resolveParticipants(job.jobId);
            waitFor([&] {
                return root.resolving()
                    && root.resolving()->phase().kind != ParticipantResolveModel::Phase::Kind::loading;
            });
            look(QStringLiteral("who is who"));
            root.closeResolveSheet();
        }
        return {};
    }

private:
    static bool waitFor(const std::function<bool()>& done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > 30'000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    void look(const QString& place)
    {
        for (int i = 0; i < 3; ++i)
            m_time.pass(2000);
        settle();
        m_layout.check(m_window.get(), place);
    }

    standin::StandInReads m_reads;
    standin::StandInAccounts m_accounts;
    test::StandInService m_service;
    QuorvelAPI m_api {m_service.baseUrl()};
    QSize m_size;
    probe::LayoutProbe& m_layout;
    test::HeldAnimationTime m_time;
    std::unique_ptr<MainWindow> m_window;
};

// Prints what the layout probe found at one size: each fault, where it was seen, and the counts.
void printLayout(const probe::LayoutProbe& layout, QSize size)
{
    const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    for (const probe::LayoutProbe::Seen& seen : layout.seen()) {
        QStringList places = seen.places.mid(0, 3);
        if (seen.places.size() > 3)
            places << QStringLiteral("%1 more").arg(seen.places.size() - 3);
        std::printf("%s %s %s: %s [%s]\n", qPrintable(at), qPrintable(seen.finding.kind),
            qPrintable(seen.finding.where), qPrintable(seen.finding.detail),
            qPrintable(places.join(QStringLiteral("; "))));
    }
    std::printf("%s places %d found %d\n", qPrintable(at), layout.places(), int(layout.seen().size()));
}

// Prints what the opener walk found and pressed per screen, and every opening with its times.
void printOpeners(const probe::OpenerWalk& walk)
{
    for (const probe::OpenerWalk::Count& count : walk.counts())
        std::printf("openers %s: found %d pressed %d\n", qPrintable(count.screen), count.found, count.pressed);
    for (const probe::OpenerWalk::Opening& opening : walk.openings())
        std::printf("opening %s | %s -> %s | open %.1f ms paint %.1f ms\n", qPrintable(opening.screen),
            qPrintable(opening.opener), qPrintable(opening.opened), opening.openMs, opening.paintMs);
    std::printf("closes refused %d, dialogs closed %d (%s), restores %d, would not close %d (%s)\n", walk.closes(),
        int(walk.dialogs().size()), qPrintable(walk.dialogs().join(QStringLiteral(", "))), walk.restores(),
        int(walk.stuck().size()), qPrintable(walk.stuck().join(QStringLiteral(", "))));
}

// Prints the places hovered for tooltips per screen, the tips they showed and the slowest.
void printTips(const probe::OpenerWalk& walk)
{
    for (const probe::OpenerWalk::Tips& tips : walk.tips())
        std::printf("tips %s: hovered %d shown %d | slowest show %.1f ms (%s) | slowest paint %.1f ms (%s) | largest "
                    "%dx%d\n",
            qPrintable(tips.screen), tips.hovered, tips.shown, tips.showMs, qPrintable(tips.showAt), tips.paintMs,
            qPrintable(tips.paintAt), tips.largest.width(), tips.largest.height());
}

QSize sizeOf(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    return parts.size() == 2 ? QSize(parts.at(0).toInt(), parts.at(1).toInt()) : QSize();
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2 || arguments.at(1).startsWith(QLatin1String("--"))) {
        std::fprintf(stderr,
            "usage: qv_report_walk REPLY.json [--size WxH] [--steps N] [--frames N] [--realtime] [--shots DIR] "
            "[--no-openers] [--openers] [--tips] [--json]\n       qv_report_walk REPLY.json --layout [--sizes "
            "W1xH1,W2xH2,...] "
            "[--main]\n");
        return 2;
    }
    QSize size = ReportWindow::kDefaultSize;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--size")); at > 0 && at + 1 < arguments.size())
        if (const QSize given = sizeOf(arguments.at(at + 1)); given.isValid())
            size = given;
    QList<QSize> sizes {size};
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--sizes")); at > 0 && at + 1 < arguments.size()) {
        sizes.clear();
        for (const QString& each : arguments.at(at + 1).split(QLatin1Char(',')))
            if (const QSize given = sizeOf(each); given.isValid())
                sizes << given;
    }
    int steps = 3000;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--steps")); at > 0 && at + 1 < arguments.size())
        steps = std::max(1, arguments.at(at + 1).toInt());
    int frames = kDefaultFrames;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--frames")); at > 0 && at + 1 < arguments.size())
        frames = std::max(1, arguments.at(at + 1).toInt());
    const bool real = arguments.contains(QStringLiteral("--realtime"));
    QString shots;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--shots")); at > 0 && at + 1 < arguments.size())
        shots = arguments.at(at + 1);
    QFile file(arguments.at(1));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(arguments.at(1)));
        return 2;
    }
    QByteArray reply = file.readAll();
    file.close();

    if (arguments.contains(QStringLiteral("--layout"))) {
        int failures = 0;
        QTemporaryDir home;
        if (arguments.contains(QStringLiteral("--main"))) {
            qputenv("HOME", home.path().toUtf8());
            fixture::writeLibrary(home.path(), fixture::Options {});
        }
        for (QSize each : sizes) {
            probe::LayoutProbe layout;
            if (arguments.contains(QStringLiteral("--main"))) {
                MainWalk walk(reply, each, layout);
                if (const QString failed = walk.run(); !failed.isEmpty()) {
                    std::printf("%dx%d failed %s\n", each.width(), each.height(), qPrintable(failed));
                    ++failures;
                }
            } else {
                Walk walk(reply, each, steps, frames, real, shots, &layout);
                if (const Row row = walk.run(); !row.failed.isEmpty()) {
                    std::printf("%dx%d failed %s\n", each.width(), each.height(), qPrintable(row.failed));
                    ++failures;
                }
            }
            printLayout(layout, each);
            std::fflush(stdout);
        }
        return failures == 0 ? 0 : 1;
    }

    // Addresses the walk's presses open go to a stand-in that writes them down.
    QTemporaryDir opener;
    const QString opened = opener.filePath(QStringLiteral("opened.txt"));
    if (!probe::OpenerWalk::installStandInOpener(opener.path(), opened)) {
        std::fprintf(stderr, "cannot write the stand-in xdg-open\n");
        return 2;
    }
    const bool openers = !arguments.contains(QStringLiteral("--no-openers"));
    Walk walk(std::exchange(reply, {}), size, steps, frames, real, shots, nullptr, openers);
    Row row = walk.run();
    if (QFile log(opened); log.open(QIODevice::ReadOnly))
        row.urls = int(log.readAll().count('\n'));
    if (arguments.contains(QStringLiteral("--openers")) && walk.openers())
        printOpeners(*walk.openers());
    if (arguments.contains(QStringLiteral("--tips")) && walk.openers())
        printTips(*walk.openers());
    if (arguments.contains(QStringLiteral("--json")))
        std::printf("%s\n", QJsonDocument(row.json()).toJson(QJsonDocument::Compact).constData());
    else
        std::printf("%s\n", qPrintable(row.text()));
    return row.failed.isEmpty() ? 0 : 1;
}
