#pragma once

// Below the stage: the window's first and last dates and its message total, the overview strip of
// the whole history with the window marked, and the nine window buttons in three zones (the
// beginning, the whole, the latest). A button sets the lab's window preset.

#include <QList>
#include <QWidget>

class QLabel;

namespace qv {

class LabButton;
class OverviewStrip;
class SignalLabState;

class SignalLabDock : public QWidget
{
    Q_OBJECT

public:
    SignalLabDock(SignalLabState& state, bool compact, QWidget* parent = nullptr);

    QString datesText() const;
    QString totalText() const;
    OverviewStrip* strip() const { return strip_; }
    QList<LabButton*> windowButtons() const { return buttons_; }
    QList<QLabel*> zoneHeadings() const { return headings_; }

    // The messages both people sent on the window's days.
    static qint64 messageTotal(const SignalLabState& state);

private:
    void refresh();

    SignalLabState& state_;
    bool compact_;
    QLabel* dates_;
    QLabel* total_ = nullptr;
    OverviewStrip* strip_;
    QList<LabButton*> buttons_;
    QStringList buttonIds_;
    QList<QLabel*> headings_;
};

} // namespace qv
