#pragma once

// The mark of where the keyboard is: a ring of the cool accent just inside a control's edge (a line
// under a control that is its text alone). Every control that takes focus draws it, and only for focus
// the keyboard gave: Tab, Shift+Tab or a shortcut. A click, the window coming to the front or a move
// the program makes (the first control of a stage that replaced the focused one) gives focus without
// the mark: the press already answered the pointer, and a ring left behind on a button the pointer has
// moved on from reads as a second selection.
//
// A button that shows the mark owns Return, Enter and Space: each does what a click does, and no key
// of the window answers them first (Space alone, for a choice that leaves Return to its window). Without the mark the
// window keeps its keys (Return presses a sheet's main action, Space steps the reveal), and Space presses no button: no
// key acts on a control the user cannot see is chosen, and no key press ever acts twice.

#include <QObject>
#include <QPointer>
#include <QRectF>

class QPainter;
class QWidget;

namespace qv::VitrelUI {

class FocusMark : public QObject
{
    Q_OBJECT

public:
    // The ring's width, drawn inside the control's rectangle.
    static constexpr double width = 1.5;
    // The corners that draw the mark as a line along the bottom of the rectangle instead: for a
    // control that is its text alone, whose rectangle holds the text and nothing round it, where a
    // ring would cross the letters.
    static constexpr double underline = -1;

    // Follows a control's focus and lets it take focus from Tab and clicks. With `paints`, the mark is
    // drawn over whatever the control paints, in corners of `radius` (clamped to a full round end);
    // without, the control draws it itself with paint(). Installing twice changes only the corners.
    static FocusMark* install(QWidget* control, double radius, bool paints = true);
    // The same for a control whose face is a child covering it whole: the mark goes over the face.
    static FocusMark* install(QWidget* control, double radius, QWidget* face);
    static FocusMark* of(const QWidget* control);
    // For a choice made on the way to a stage's action (a role among others): Return and Enter on it
    // go on to the window, which does that action, and Space alone presses it.
    static void leaveReturnToWindow(QWidget* control);
    // What the window does with such a Return when it has no action ready: presses the button in
    // `area` the keyboard is on, when it shows the mark. False when there is none.
    static bool pressMarked(QWidget* area);

    // Whether the control has focus the keyboard gave it.
    static bool shows(const QWidget* control);
    // Whether `control`, or a widget between it and `top` (not `top` itself), was hidden on purpose. A
    // part just put in a shown layout is not: the layout shows it on the next turn of the event loop.
    static bool hiddenOnPurpose(const QWidget* control, const QWidget* top);
    static void paint(QPainter& painter, const QRectF& rect, double radius);

    // Widgets made after their window join the end of its Tab chain: moves `part` when it takes Tab and
    // the controls inside it (in their order) to follow `after` and the controls it holds, or `after`
    // alone, where the part is read.
    enum class Anchor { afterItsControls, rightAfterIt };
    static void placeInChain(QWidget* after, QWidget* part, Anchor anchor = Anchor::afterItsControls);
    // Gives a control the focus in place of one just replaced, with the mark when that one had it.
    static void giveFocus(QWidget* control, bool marked);
    // Gives the focus to the first control Tab reaches in `area` (the area itself, when it is one). False
    // when it holds none.
    static bool focusFirst(QWidget* area, bool marked = false);
    // The same with the last control Shift+Tab meets coming into `area` from after it.
    static bool focusLast(QWidget* area, bool marked = false);
    // Brings `control` into view in the scroll areas it sits in once the layouts pending have run: for
    // the control the keyboard is on when a change above it moves it.
    static void bringIntoView(QWidget* control);
    // The same at once: in every scroll area it sits in, the innermost first.
    static void showInScrollAreas(QWidget* control);
    // Brings `control` (or `shown`, a part round it such as a field's card) into view once the layouts
    // pending have run, and keeps it there while the page it sits in grows or shrinks round it (a part
    // above it laid out later, data come in), until the focus leaves the control or the user scrolls the
    // page. A control Tab reaches is kept so by itself.
    static void keepInView(QWidget* control, QWidget* shown = nullptr);

    // A rebuild of part of `area` that may take away the control the keyboard is on: made before the
    // rebuild, handOver() after it gives the focus to the first control of what replaced that part (or
    // of `area`) when the control went, marked as the one that went was.
    class Keeper
    {
    public:
        explicit Keeper(QWidget* area);
        void handOver(QWidget* replacement) const;

    private:
        QPointer<QWidget> area_;
        QPointer<QWidget> focused_;
        bool had_ = false;
        bool marked_ = false;
    };

    // A part rebuilt in place, whose controls come back as they were (a choice made redraws its row):
    // made before the rebuild, restore() gives the focus that was on a control of the old part to the
    // same control of the new one (of the same kind and name, counted in Tab order), marked as it was.
    class Place
    {
    public:
        explicit Place(QWidget* area);
        void restore(QWidget* area) const;

    private:
        bool had_ = false;
        bool marked_ = false;
        QByteArray kind_;
        QString name_;
        int nth_ = 0;
    };

    double radius() const { return radius_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FocusMark(QWidget* control, double radius, bool paints, QWidget* face);

    QWidget* control_;
    // A child of the control that may go first when the control goes.
    QPointer<QWidget> face_;
    double radius_;
    bool paints_;
    bool spaceOnly_ = false;
    bool keyboard_ = false;
    bool facePainting_ = false;
};

} // namespace qv::VitrelUI
