#pragma once

// The selectable chip of the exhibits (a phase, a family, a behaviour): its label content padded in a
// small rounded rectangle, accent-tinted when selected. The chip never selects itself: its owner runs
// the action on `clicked` and passes the new state with setSelected(). The texts inside take the
// chip's foreground colour.

#include <QAbstractButton>

namespace qv {

class ExhibitChip : public QAbstractButton
{
    Q_OBJECT

public:
    // Takes ownership of `label`.
    ExhibitChip(bool selected, QWidget* label, QWidget* parent = nullptr);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    QColor foreground() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected_;
};

} // namespace qv
