#pragma once

// The lab's central panel: the chart of the chosen lines over the window (or an empty state when
// there is nothing to draw), the key of the drawn lines across the top, which focuses a signal, and
// the readout of the month, the number of lines and the window's span at the top trailing corner.
// It derives everything from the lab's state and writes back only the focus, the hovered instant
// and, from the empty state, the default selection.

#include "core/signallab/SignalLabMath.h"

#include <functional>

#include <QList>
#include <QStringList>
#include <QWidget>

class QScrollArea;

namespace qv {

class LabButton;
class SignalLabChart;
class SignalLabState;

class SignalLabStage : public QWidget
{
    Q_OBJECT

public:
    SignalLabStage(SignalLabState& state, bool narrow, QWidget* parent = nullptr);

    SignalLabChart* chart() const { return chart_; }
    QWidget* emptyState() const { return empty_; }
    QList<LabButton*> keyEntries() const { return keyEntries_; }
    QString readoutMonth() const { return month_; }
    QString readoutSpan() const { return span_; }
    // The text of the empty state's button, or empty when it shows none.
    QString tryButtonText() const;
    LabButton* tryButton() const { return try_; }
    // Where the readout's text begins and the key's room, in the stage's coordinates.
    int readoutLeft() const;
    QRect keyRect() const;
    // Where the keyboard goes when the key entry it was on went with the last line (the search field).
    void setFallbackFocus(std::function<QWidget*()> fallback);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void rebuildEmptyState();
    void rebuildKey();
    void reveal();
    void refreshReadout();
    void place();

    SignalLabState& state_;
    bool narrow_;
    QList<SignalLabMath::Line> lines_;
    SignalLabMath::WindowRange range_;
    SignalLabChart* chart_;
    QWidget* empty_;
    LabButton* try_ = nullptr;
    QScrollArea* key_;
    QList<LabButton*> keyEntries_;
    QStringList keyLabels_;
    std::function<QWidget*()> fallback_;
    QWidget* readout_;
    QString month_;
    QString span_;
};

} // namespace qv
