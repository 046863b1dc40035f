#pragma once

// Walks the real application as a restless user does: it visits every screen and sheet and on each
// presses the keys a user may press and clicks the enabled buttons, in an order drawn from a seed,
// for a set time, while animations and timers run in real time. Sign-out, Ctrl+W and Ctrl+Q are
// part of the walk: it notes them and brings the application back (reopens it, signs in again).
//
// With the focus check on, each screen and sheet, once it has settled, is also walked by Tab and
// Shift+Tab (FocusCheck), and then, a step at a time, each of its buttons is focused and its Return,
// Enter and Space compared with its click; a button Tab cannot reach is clicked once, so every sheet,
// dialog and popover a screen's buttons open is walked too; the places a screen paints that answer a
// click are pressed the same way, by key where Tab reaches them. What a press leads to, the walk comes
// back from as it does from its own clicks. So that every screen is checked within the walk's time, it
// sets out for each screen (each tab of a report window after another) and holds its own steps there
// until the screen's chain is walked and its painted places pressed, before it wanders. A little after
// each press of its own the walk looks at where the focus went (FocusMove), and a stage with a default
// action has Return pressed where it put the focus before anything else moves it.
//
// Every step is written to a file as it is taken, so a crash or a sanitizer report leaves the steps
// that led to it; the same file replays them (--replay).

#include "FocusMove.h"
#include "TurnWatch.h"

#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>

class QAbstractButton;
class QAbstractItemView;

namespace qv {
class MainWindow;
class QuorvelApp;
class ReportWindow;
class RootView;
} // namespace qv

namespace qv::keywalk {

struct Options
{
    quint64 seed = 1;
    double seconds = 30;
    // A turn of the window thread longer than this (its CPU time) is reported...
    double reportBusyMs = 300;
    // ...and one longer than this ends the walk.
    double failBusyMs = 300;
    QString stepsPath;
    // Steps to take instead of drawn ones.
    QString replayPath;
    // The export file the file import is given.
    QString exportFile;
    // Where a save dialog may write.
    QString saveFolder;
    bool verbose = false;
    // Whether every screen and sheet reached is also walked by Tab and Shift+Tab, and its buttons'
    // Return, Enter and Space compared with their click (FocusCheck).
    bool focusCheck = false;
};

struct Counts
{
    QStringList visited; // in the order first seen
    int steps = 0;
    int keys = 0;
    int clicks = 0;
    int navigations = 0;
    int quits = 0;
    int mainWindowCloses = 0;
    int signOuts = 0;
    int signIns = 0;
    int busyTurns = 0;
    double longestTurnMs = 0;
    double seconds = 0;
    QString failure; // why the walk ended early; empty when it ran its time
};

// One step of the walk: what kind of action and its arguments, at a time from the walk's start.
struct Step
{
    qint64 atMs = 0;
    QString kind; // "key", "click", "row", "nav", "dialog"
    QStringList args;

    QString line() const;
    static std::optional<Step> parse(const QString& line);
};

// One line that says which seed and step a crash or a sanitizer report ended, and where the steps are;
// kept ready at every step, for a handler that may not allocate.
const char* crashNoteText();
// The walks are over: what comes now (a leak found as the process leaves) belongs to no step.
void noteEnd();

class KeyWalk : public QObject
{
    Q_OBJECT

public:
    explicit KeyWalk(Options options, QObject* parent = nullptr);
    ~KeyWalk() override;

    Counts run();

    // The screens and sheets every walk sets out to visit.
    static const QStringList& screens();
    // The applications that quit during the walks, kept until the process ends.
    static std::vector<std::unique_ptr<QuorvelApp>>& retired();

private:
    void tick();
    void observe();
    void note(const QString& what);
    std::optional<Step> nextDrawn();
    std::optional<Step> nextReplayed();
    void perform(const Step& step);
    void end(const QString& failure);
    void retire();
    void longTurn(double ms);

    // What the user acts on now: an open menu, else a modal sheet or dialog, else the window walked.
    QWidget* context() const;
    MainWindow* mainWindow() const;
    RootView* root() const;
    QList<ReportWindow*> reportWindows() const;
    QStringList shownScreens() const;

    std::optional<Step> drawKey(bool guarded);
    std::optional<Step> drawClick(bool guarded);
    std::optional<Step> drawRow();
    std::optional<Step> navigate(const QString& target);
    std::optional<Step> navigateAnalysis(const QString& target);
    std::optional<Step> navigateReport(const QString& target);
    std::optional<Step> signInAgain();
    void chooseTarget();
    bool guarding() const;
    // With the focus check: whether the check of a screen set out for is done, and the next one to set
    // out for, if any is left to try.
    bool checked(const QString& screen) const;
    std::optional<QString> nextToCheck() const;

    // The name of what `context` shows, for the focus check; empty for what it does not check (a file
    // dialog, a menu, a window still loading).
    QString screenOf(QWidget* context) const;
    std::optional<Step> drawFocus();
    void checkKeys(QWidget* context, const QString& screen, const QString& control);
    void openOnce(QWidget* context, const QString& screen, const QString& control);
    void checkPainted(QWidget* context, const QString& screen, const QString& key, bool byKey);
    void checkDefault(QWidget* context, const QString& screen);
    // The button whose press is the default action of what `context` shows (what Return does there).
    QAbstractButton* defaultAction(QWidget* context) const;
    // Whether a step presses a key or clicks: where the focus goes after it is looked at.
    static bool isPress(const Step& step);
    // Looks at where the focus went after the last press, once it had a moment; false while it waits.
    bool judgePress();
    QString focusState() const;

    QList<QAbstractButton*> buttons(QWidget* within) const;
    QList<QAbstractItemView*> lists(QWidget* within) const;
    int pick(int count);
    Step make(QString kind, QStringList args) const;

    Options m_options;
    std::mt19937_64 m_random;
    std::unique_ptr<QuorvelApp> m_app;
    QPointer<MainWindow> m_main;
    QPointer<QWidget> m_window; // the window walked when no modal is up
    QTimer m_timer;
    QElapsedTimer m_clock;
    TurnWatch* m_watch;
    QFile m_steps;
    std::deque<QString> m_recent;
    QList<Step> m_replay;
    qsizetype m_replayAt = 0;
    Counts m_counts;
    bool m_ended = false;

    // The screen set out for, since when, and how long to stay once there.
    QString m_target;
    qint64 m_targetSince = 0;
    int m_dwell = 0;
    bool m_reached = false;
    QStringList m_unvisited;
    // Every screen, in the order drawn from the seed; the screens whose chain was walked and whose painted
    // places were all pressed, and how often each was set out for to check it.
    QStringList m_order;
    QSet<QString> m_checked;
    QHash<QString, int> m_targetTries;

    // The account the walk signs in with.
    QString m_email;
    bool m_accountExists = false;
    int m_accountNumber = 0;
    int m_signInTries = 0;
    qint64 m_lastSignInAt = -1000000;
    bool m_wasSignedIn = false;

    // What the focus check last saw shown, and since when: a screen is checked once it has settled.
    QString m_focusScreen;
    QPointer<QWidget> m_focusContext;
    qint64 m_focusSince = 0;
    // The screen and widget count where the chain as it stands was last read against reading order,
    // and the count last seen, since when.
    QString m_orderReadAt;
    QString m_orderSeenAt;
    qint64 m_orderSeenSince = 0;
    bool m_inFocusCheck = false;
    // Random steps wait for the check of a stage's default action, due once the stage had a moment.
    bool m_holdForFocus = false;
    // The screen and widget count where no painted place was left to check.
    QString m_paintedDoneAt;
    // The press whose focus is still to be looked at: what was there before it, on which screen, when.
    struct PendingPress
    {
        FocusMove::Before before;
        QString screen;
        QString pressed;
        qint64 atMs = 0;
        int step = 0;
    };
    std::optional<PendingPress> m_pending;
    FocusMove m_focusMove;
    // The dialog that held the keyboard when the check began, if any.
    QPointer<QWidget> m_checkModal;
};

} // namespace qv::keywalk
