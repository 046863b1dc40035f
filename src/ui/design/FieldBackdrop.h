#pragma once

// A text field that paints the flat colour of the card it sits in itself, and so counts as opaque.
// Drawn transparent over its card, a field made each blink of its caret repaint, under the caret,
// every widget down to the nearest opaque one: the card, the row, the panel and the page, twice a
// second for as long as the field had the keyboard. On its own backdrop, a blink repaints the
// caret's few pixels in the field alone. The colour is the one the card paints where the field lies
// (a flat fill, clear of the card's rim and corners), so the screen looks as it did.

#include <QColor>
#include <QObject>

class QWidget;

namespace qv::VitrelUI {

class FieldBackdrop : public QObject
{
    Q_OBJECT

public:
    // Fills `surface` (a line edit, or a text edit's viewport, which its caret repaints) with the
    // opaque `colour` under its own painting. Owned by `surface`; installing again recolours.
    static FieldBackdrop* install(QWidget* surface, const QColor& colour);
    // The backdrop installed on `surface`, if any.
    static FieldBackdrop* of(const QWidget* surface);

    QColor colour() const { return colour_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FieldBackdrop(QWidget* surface, const QColor& colour);

    QColor colour_;
};

} // namespace qv::VitrelUI
