#pragma once

// What a focused field's blinking caret repaints. The field is focused in its shown, active window
// and its caret made to blink quickly; once the focus has settled, `blinks` blinks are counted as
// paints of the field's caret surface (a line edit, or a text edit's viewport). Anything else painted
// in that time, or a paint of the surface beyond its caret, is returned as a line of the fault; an
// empty list is a quiet caret.

#include "PaintRecorder.h"
#include "StateTimeout.h"

#include "ui/design/FieldBackdrop.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTest>

namespace qv::test {

// Where the caret's blink repaints `surface`, in its own coordinates: the rectangle a line edit gives
// its caret (a few points either side of the bar), or a text edit's caret bar with the marks Qt draws
// beside it for the writing direction, rounded out to whole pixels.
inline QRect caretArea(QWidget& field)
{
    if (auto* edit = qobject_cast<QLineEdit*>(&field))
        return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(&field))
        return edit->cursorRect().adjusted(-5, -1, 5, 1);
    return {};
}

inline QWidget* caretSurface(QWidget& field)
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(&field))
        return area->viewport();
    return &field;
}

inline QStringList caretRepaintFaults(QWidget& field, int blinks = 4)
{
    QWidget* window = field.window();
    window->show();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window, qv::test::stateTimeoutMs))
        return {QStringLiteral("the window never became active")};
    CaretBlinks blinking;
    PaintRecorder recorder;
    field.setFocus(Qt::OtherFocusReason);
    if (!QTest::qWaitFor([&] { return field.hasFocus(); }, stateTimeoutMs))
        return {QStringLiteral("the field never took the focus")};
    QWidget* surface = caretSurface(field);
    // Focusing repaints the field's chrome once; two blinks later the screen is at rest.
    if (!QTest::qWaitFor([&] { return recorder.count(surface) >= 2; }, stateTimeoutMs))
        return {QStringLiteral("the caret never blinked")};
    recorder.clear();
    if (!QTest::qWaitFor([&] { return recorder.count(surface) >= blinks; }, stateTimeoutMs))
        return {QStringLiteral("the caret blinked %1 times, not %2").arg(recorder.count(surface)).arg(blinks)};
    QStringList faults = recorder.paintedOtherThan({surface});
    const QRect caret = caretArea(field);
    const QRegion beyond = recorder.region(surface) - caret;
    if (!beyond.isEmpty()) {
        const QRect box = recorder.region(surface).boundingRect();
        faults.append(QStringLiteral("the field painted %1x%2+%3+%4 for a caret of %5x%6+%7+%8")
                          .arg(box.width())
                          .arg(box.height())
                          .arg(box.x())
                          .arg(box.y())
                          .arg(caret.width())
                          .arg(caret.height())
                          .arg(caret.x())
                          .arg(caret.y()));
    }
    return faults;
}

// How many pixels of the field's window change when its caret surface paints its own backdrop rather
// than letting its card show through it: none, when the backdrop is the card's own colour. Drawn
// before the field has the focus, so no caret is in the picture.
inline qsizetype pixelsChangedByBackdrop(QWidget& field)
{
    QWidget* surface = caretSurface(field);
    VitrelUI::FieldBackdrop* backdrop = VitrelUI::FieldBackdrop::of(surface);
    if (!backdrop)
        return -1;
    field.clearFocus();
    QWidget* window = field.window();
    const QImage painted = window->grab().toImage();
    const QColor colour = backdrop->colour();
    surface->removeEventFilter(backdrop);
    surface->setAttribute(Qt::WA_OpaquePaintEvent, false);
    const QImage seeThrough = window->grab().toImage();
    VitrelUI::FieldBackdrop::install(surface, colour);
    if (painted.size() != seeThrough.size())
        return painted.width() * painted.height();
    qsizetype changed = 0;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            changed += painted.pixel(x, y) != seeThrough.pixel(x, y);
    return changed;
}

} // namespace qv::test
