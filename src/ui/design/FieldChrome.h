#pragma once

// The chrome of text fields: the field sits 11 points in from the sides and 8 from top and bottom on a
// surface in 4-point corners, edged with the cool accent at half strength while the field has focus
// (followed from the field, or from any edit inside it such as a search row's, or set by the caller). An idle field is
// edged with the rim colour held well below that: at full strength the pale rim outshines the focus edge, and every
// field of a form looks as if it had the keyboard. The chrome's edits paint its surface under themselves
// (FieldBackdrop), so a caret's blink repaints the caret alone.

#include <QWidget>

namespace qv::VitrelUI {

class FieldChrome : public QWidget
{
    Q_OBJECT

public:
    // The rim's strength on an idle field.
    static constexpr double idleRimOpacity = 0.35;
    // The edge of a field that has the keyboard.
    static QColor focusedBorder();

    explicit FieldChrome(QWidget* field, QWidget* parent = nullptr);

    QWidget* field() const { return field_; }
    bool isFocused() const { return focused_; }
    void setFocused(bool focused);
    QColor borderColor() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* field_;
    bool focused_ = false;
};

// The chrome of a drop zone: a surface plate in 16-point corners with a dashed rim edge (6 on, 5 off),
// turning to the soft accent with a dashed accent edge while a drag is over it. Adds no padding.
class DropPlate : public QWidget
{
    Q_OBJECT

public:
    explicit DropPlate(QWidget* content = nullptr, QWidget* parent = nullptr);

    bool isTargeted() const { return targeted_; }
    void setTargeted(bool targeted);
    QColor fillColor() const;
    QColor borderColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool targeted_ = false;
};

} // namespace qv::VitrelUI
