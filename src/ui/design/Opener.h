#pragma once

// The control a window, a dialog or a sheet was opened from. Made as it opens, while the keyboard is
// still on that control; giveBack() once it has closed gives the control the focus again, marked as it
// was, so that Tab goes on from where the user was. A control made again meanwhile (a header or a row
// rebuilt) is found by its kind and name in the same window; when none is left, the first control of
// `fallback` takes the focus, or without one, the control its window (or, when that went too, as a
// sheet goes, the window it was over) holds as its focus now, marked as the opener was. Its window
// takes the focus as it comes to the front, which giveBack() asks for itself only when told.

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

class QWidget;

namespace qv::VitrelUI {

class Opener
{
public:
    // The control the keyboard is on now, if any.
    Opener();
    explicit Opener(QWidget* control);

    QWidget* control() const { return control_; }
    bool isMarked() const { return marked_; }
    // False when the keyboard was on nothing as the window opened: there is nothing to give back.
    bool isEmpty() const { return kind_.isEmpty(); }

    enum class Window { asItComes, toFront };
    void giveBack(Window window = Window::asItComes, QWidget* fallback = nullptr) const;
    // For a window closing now: gives back once it is gone, with the control's window brought to the
    // front, unless the close opened a window of its own (a sheet's last action that opens a report),
    // which keeps the front.
    void giveBackOnceClosed() const;

private:
    QPointer<QWidget> control_;
    QPointer<QWidget> window_;
    // The windows `window_` was over (a sheet's owner), nearest first.
    QList<QPointer<QWidget>> under_;
    bool marked_ = false;
    QByteArray kind_;
    QString name_;
};

} // namespace qv::VitrelUI
