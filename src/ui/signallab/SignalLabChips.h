#pragma once

// The last row of the lab: one chip per chosen signal, in order, with the two line colours of its
// slot and its name; pressing a chip focuses its signal and its cross removes it. In the narrow
// layout the row starts with the "Signals" button that opens the finder sheet. A row wider than its
// room scrolls sideways, and brings a newly added chip into view. Also the finder's
// head: the size of the library and the comparison limit, or a close button in the sheet.

#include <functional>

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace qv {

class LabButton;
class SignalLabState;

class SignalLabChips : public QWidget
{
    Q_OBJECT

public:
    SignalLabChips(SignalLabState& state, bool narrow, QWidget* parent = nullptr);

    LabButton* signalsButton() const { return signals_; }
    QList<LabButton*> chips() const { return chips_; }
    QList<LabButton*> removeButtons() const { return removes_; }
    QLabel* emptyText() const { return empty_; }
    // Where the keyboard goes when the chip it was on went with the last one (the search field).
    void setFallbackFocus(std::function<QWidget*()> fallback);

private:
    void rebuild();

    SignalLabState& state_;
    LabButton* signals_ = nullptr;
    QWidget* row_;
    QScrollArea* scroller_ = nullptr;
    QList<LabButton*> chips_;
    QList<LabButton*> removes_;
    QStringList labels_;
    QLabel* empty_ = nullptr;
    std::function<QWidget*()> fallback_;
};

class SignalLabFinderHead : public QWidget
{
    Q_OBJECT

public:
    SignalLabFinderHead(SignalLabState& state, bool closable, QWidget* parent = nullptr);

    LabButton* closeButton() const { return close_; }
    QString countText() const;
    QString limitText() const;

private:
    QLabel* count_;
    QLabel* limit_ = nullptr;
    LabButton* close_ = nullptr;
};

} // namespace qv
