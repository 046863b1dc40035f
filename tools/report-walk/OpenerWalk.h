#pragma once

// Presses, once each, everything a screen of the report window offers to open: every enabled button
// in view, and every place a view paints that says it can be clicked (the pointer turns to a hand
// over it, or it answers a tooltip of its own there: an analyzer's plate, a tree's expander). What a
// press opens (a sheet, a popover, a dialog, a panel in place) is timed from the press to its first
// frame and painted once more, then walked the same way, and closed again: a window by Escape, a
// toggle by a second press. A press that leaves the screen (another tab, the reveal) is followed by
// the screen's own way back. Nothing leaves for real: a request to close the window is refused, a
// dialog run modally is closed from inside its loop, and addresses go to a stand-in of xdg-open
// (installStandInOpener) that only writes them down.
//
// The openers are found by walking the widgets, not from a list: the buttons by their type, the
// painted ones by hovering each text the screen paints.
//
// Each screen it walks (and each opening) is hovered the same way for tooltips: every widget with a
// tooltip of its own, and every text and small mark (a symbol) the screen paints, once per place. Each
// tip is timed from the hover to the tip laid out and shown, and painted whole once as its window
// would be, which also counts its memory in the process's peak.

#include <functional>

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace qv::probe {

class OpenerWalk : public QObject
{
public:
    // Presses one walk of a screen makes at most (each opening's own openers included).
    static constexpr int maxPresses = 300;
    // How deep openings inside openings are followed.
    static constexpr int maxDepth = 3;
    // The time an opening is given for its draw-ins before its own openers are looked for.
    static constexpr int settleMs = 600;

    struct Screen
    {
        // Counts are kept per name: the walk of every screen of a tab adds to the tab's.
        QString name;
        // What a press must leave as it found it; a press that changes it left the screen.
        std::function<QString()> state;
        // Brings the screen back after a press left it.
        std::function<void()> restore;
    };

    struct Opening
    {
        QString screen;
        QString opener;
        QString opened; // what came up: a window's class, "in place", or the screen it left for
        // From the press to the first frame, or the longest turn of the window's thread while it settled
        // (what it handed to other threads come back) when longer; the window thread's CPU time.
        double openMs = 0;
        double paintMs = 0; // the slower of a paint of its first frame and one once it settled
    };

    struct Count
    {
        QString screen;
        int found = 0;
        int pressed = 0;
    };

    // The tooltips of a screen: the places hovered, those that showed a tip, and the slowest of them.
    struct Tips
    {
        QString screen;
        int hovered = 0;
        int shown = 0;
        double showMs = 0; // from the hover to the tip shown (its text laid out, its window sized)
        QString showAt;
        double paintMs = 0; // the tip painted whole, once
        QString paintAt;
        QSize largest; // the largest tip, by area
    };

    // `pass` runs the walk's time on by the given milliseconds (held or real) and lets what was handed
    // to other threads come back; it returns the longest turn of the window's thread meanwhile.
    OpenerWalk(QWidget* window, std::function<double(int)> pass);
    ~OpenerWalk() override;

    void walk(const Screen& screen);

    const QList<Count>& counts() const { return m_counts; }
    const QList<Tips>& tips() const { return m_tips; }
    const QList<Opening>& openings() const { return m_openings; }
    // Presses that asked to close the window (refused), dialogs run modally (closed from inside),
    // presses the screen was brought back after, and openings that would not close.
    int closes() const { return m_closes; }
    const QStringList& dialogs() const { return m_dialogs; }
    int restores() const { return m_restores; }
    const QStringList& stuck() const { return m_stuck; }

    // Puts a stand-in xdg-open first on PATH that appends each address to `log` and opens nothing.
    // Returns false when it could not be written.
    static bool installStandInOpener(const QString& folder, const QString& log);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Opener
    {
        QPointer<QWidget> widget;
        QPointF at; // in the widget, for a painted opener
        bool painted = false;
        QString key;
        QString label;
    };
    struct Frame
    {
        QString screen;
        std::function<QWidget*()> root;
        std::function<QString()> state;
        std::function<void()> restore;
    };

    QList<Opener> collect(QWidget* root) const;
    void walkIn(const Frame& frame, int depth, const QSet<QString>& known);
    void press(const Opener& opener, const Frame& frame, int depth);
    // Presses without looking: the button clicked, or the point clicked.
    static void click(const Opener& opener);
    // The windows and cover sheets up now.
    QList<QWidget*> overlays() const;
    void closeOverlay(QWidget* overlay);
    Count& count(const QString& screen);
    // Hovers each place of `root` that may answer a tooltip, once over the walk.
    void hoverTips(QWidget* root, const QString& screen);
    Tips& tips(const QString& screen);

    QWidget* m_window;
    std::function<double(int)> m_pass;
    QSet<QString> m_pressed;
    QSet<QString> m_foundKeys;
    QList<Count> m_counts;
    QSet<QString> m_hovered;
    QList<Tips> m_tips;
    QList<Opening> m_openings;
    QStringList m_dialogs;
    QStringList m_stuck;
    int m_closes = 0;
    int m_restores = 0;
    int m_budget = 0;
    bool m_inPress = false;
};

} // namespace qv::probe
