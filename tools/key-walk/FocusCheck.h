#pragma once

// What a keyboard user meets on one screen or sheet: the controls a mouse can use are found by walking
// the window's widgets (every enabled, visible button of any kind, field, list, box, slider, tab bar,
// link and custom focusable or clickable widget), and Tab and Shift+Tab are pressed round the whole
// chain as real key events. It reports every control the chain never reaches, every chain that does not
// come back to where it started (a cycle without its start, a stop on nothing or on a widget that is
// no control, a Tab that leaves the window) and every focus that changes no pixel of the control and
// the chrome round it, and every stop Tab reaches out of reading order. Whether Return, Enter and Space on a focused
// button do what its click does is looked at by the walk itself (KeyWalk), which can take the application back where a
// press leads. Places a view paints that answer a click (PaintedOpeners) are controls too: Tab must reach
// each, or a control standing for it, and Return or Space there must open what a click opens.

#include "PaintedOpeners.h"

#include <functional>

#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QImage;
class QWidget;

namespace qv::keywalk {

struct FocusCounts
{
    int controls = 0;
    int reached = 0;
    int unreached = 0;
    int oneWay = 0; // reached by Tab or by Shift+Tab only, in any check of the screen
    int invisible = 0;
    int traps = 0;
    int outOfOrder = 0; // stops Tab reaches out of reading order
    int keyChecked = 0; // buttons whose keys were compared with their click
    int keyClick = 0; // ...and of those, the ones where a key differs
    int painted = 0; // places painted outside a button that answer a click
    int paintedReached = 0; // ...and of those, the ones Tab reaches (or a control standing for them)
    int paintedKey = 0; // painted places a click opens and Return and Space do not
    int paintedOpened = 0; // painted places Return or Space opened
    int pressed = 0; // presses of the walk whose focus afterwards was looked at
    int lost = 0; // ...and the distinct ones that left it nowhere or far away
    int defaultMissed = 0; // stages whose default action Return does not do from where the focus is
};

// The kinds of finding of a stop Tab reaches out of reading order, a focus a press left nowhere or far
// away, and a stage whose Return does not do its default action from where the focus is.
extern const QString outOfReadingOrder;
extern const QString focusLost;
extern const QString defaultMissed;

struct FocusFinding
{
    QString screen;
    QString control;
    QString kind;
    QString detail;

    QString line() const;
};

// The findings and counts of every screen checked in this process, across seeds.
class FocusReport
{
public:
    static FocusReport& shared();

    // Where each new finding is appended as it is found (nothing when empty).
    void setFindingsPath(const QString& path) { m_path = path; }
    void setPrinting(bool print) { m_print = print; }

    bool chainChecked(const QString& screen) const { return m_chained.contains(screen); }
    void chainDone(const QString& screen, const FocusCounts& counts);
    FocusCounts& counts(const QString& screen) { return m_counts[screen]; }
    // Adds the finding unless the same one (screen, control, kind) is known; true when it was new.
    bool add(const FocusFinding& finding);

    // Counts a change of the screen under the check with the focus on `control`: how many times it
    // changed there, and on the whole screen.
    int interrupted(const QString& screen, const QString& control);
    int interruptions(const QString& screen) const;

    // The buttons of a screen whose keys were compared with their click already.
    QSet<QString>& keyChecked(const QString& screen) { return m_keyChecked[screen]; }
    // The painted places of a screen the chain walk met, by their key, and whether Tab reached each.
    QMap<QString, bool>& painted(const QString& screen) { return m_painted[screen]; }

    int findings() const { return int(m_findings.size()); }
    // The per-screen table, and the total line.
    QString table() const;

private:
    QString m_path;
    bool m_print = true;
    QMap<QString, FocusCounts> m_counts;
    // The screens whose chain was walked (or given up for good); the walk counts presses on others too.
    QSet<QString> m_chained;
    QList<FocusFinding> m_findings;
    QSet<QString> m_seen;
    QMap<QString, QSet<QString>> m_keyChecked;
    QMap<QString, QMap<QString, bool>> m_painted;
    QMap<QString, int> m_interruptions;
    QMap<QString, int> m_interruptedAt;
};

class FocusCheck
{
public:
    // The controls of `window` a mouse can use now, in the order of the widget tree.
    static QList<QWidget*> controls(QWidget* window);
    // Whether `widget` is such a control (not looking at visibility).
    static bool isControl(const QWidget* widget);
    // The control `focus` stands for: itself, the control it is the focus proxy or a part of, or null.
    static QWidget* controlOf(QWidget* focus, const QList<QWidget*>& controls);
    // Class, object name, text and accessible name, as far as the widget has them.
    static QString describe(const QWidget* widget);
    // The same with the ordinal among the window's controls so described, to tell alike ones apart.
    static QString identity(QWidget* control, const QList<QWidget*>& controls);

    // Presses Tab round `window`, then Shift+Tab, and records what it finds for `screen`. `beforeKey`
    // runs before each key (the walk starts the measured turn there); `stillThere`, after each key, tells
    // whether the window still shows the screen. False when the screen went away or changed under the
    // check; one that changes at the same stop twice is the key's doing, and a finding.
    static bool checkChains(QWidget* window, const QString& screen, const std::function<void()>& beforeKey,
        const std::function<bool()>& stillThere = {});

    // Reads the stops Tab met going round `window` against the order a reader meets its controls:
    // the longest run in reading order stands, and each stop out of it is a finding. The count of those.
    static int checkReadingOrder(QWidget* window, const QList<QPointer<QWidget>>& stops,
        const QMap<QWidget*, QString>& names,
        const std::function<void(const QString&, const QString&, const QString&)>& finding);

    // The same for the chain as it stands, read link by link without a key: cheap enough for every step
    // of a walk, so a part rebuilt after the walk round the chain is read too. The count of findings.
    static int checkChainAsItStands(QWidget* window, const QString& screen);

    // Whether the focus on `control` changes a pixel of it or of the chrome it sits in: its picture
    // with focus against its picture without; a field's text area (its caret) is left out.
    static bool focusShows(QWidget* control, const QImage& focused, const QImage& unfocused);
    static QImage picture(QWidget* control);

    // The places `window` paints that answer a click, outside any button.
    static QList<probe::PaintedOpener> paintedControls(QWidget* window);
    // The widget Tab gives the focus to for a painted place at `at` in `widget`: a part of it there that
    // takes Tab, the widget itself or its focus proxy, or the nearest control holding it that takes Tab.
    static QWidget* standIn(QWidget* widget, QPointF at);

    struct KeyComparison
    {
        // What a key does that its click does not, in words; empty when they agree (or a key moved
        // the walk on before it could tell).
        QString differs;
        // Every key was compared.
        bool complete = false;
    };
    // Focuses `button` as Tab does and presses Return, Enter and Space on it (those not in `done`),
    // one at a time, as real key events to `window`, watching every signal the button has of its own
    // and `state` (what the application shows). A key that presses the button (emits clicked()) agrees
    // with its click. When the keys did nothing, the button is clicked on its middle to see whether a
    // click does something: then they differ. The keys pressed go into `done`; the comparison stops
    // where a press changed `state`, and the walk takes the application back from there.
    static KeyComparison compareKeys(QWidget* window, QAbstractButton* button, const std::function<QString()>& state,
        const std::function<void()>& beforeKey, QSet<QString>& done);

    // The same for a painted place: its stand-in focused as Tab does, Return and then Space pressed,
    // watching the painting widget's own signals, `state` and the windows and cover sheets up. A key that
    // does anything agrees (the walk takes the application back from there); when neither does, the place
    // is clicked to see whether a click opens something the keys do not.
    static KeyComparison comparePaintedKeys(QWidget* window, const probe::PaintedOpener& place,
        const std::function<QString()>& state, const std::function<void()>& beforeKey);

    // On a stage with a default action (`button`): presses Return as a real key with the focus where the
    // stage put it, and tells where that does not press the button (empty when it does). The press moves
    // the stage on, as a user's would.
    static QString checkDefault(QWidget* window, QAbstractButton* button, const std::function<void()>& beforeKey);
    // The default button of `window` as the toolkit knows it (a push button made default), if any.
    static QAbstractButton* defaultButton(QWidget* window);

    // The windows and cover sheets up now, the layers a press may open or close.
    static QList<QWidget*> layers();
    // The Tab stops of `layer` as the chain links them, from its first.
    static QList<QWidget*> tabStops(QWidget* layer);
};

} // namespace qv::keywalk
