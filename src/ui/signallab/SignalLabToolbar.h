#pragma once

// The lab's second row: whose lines are drawn (both, the user, the other person), smoothed or
// original lines, and the overlay toggles (phases and turning points when the data set has turning
// points, silences always). It writes `side`, `smoothed` and `overlays` of the lab's state.

#include <functional>

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

namespace qv {

class LabButton;
class SignalLabState;

class SignalLabToolbar : public QWidget
{
    Q_OBJECT

public:
    struct Option
    {
        QString id;
        QString label;
        QColor color; // invalid: none
    };
    struct OverlayItem
    {
        QString id;
        QString label;
        QString short_;
    };

    SignalLabToolbar(SignalLabState& state, bool narrow, bool compact, QWidget* parent = nullptr);

    // The overlay toggles offered for the lab's data set, in order.
    static QList<OverlayItem> overlayItems(const SignalLabState& state);

    QList<LabButton*> sideSegments() const { return side_; }
    QList<LabButton*> smoothingSegments() const { return smoothing_; }
    QList<LabButton*> overlayPills() const { return pills_; }

private:
    QWidget* segmented(
        const QList<Option>& options, QList<LabButton*>& buttons, std::function<void(const QString&)> choose);
    void refresh();

    SignalLabState& state_;
    bool narrow_;
    QList<Option> sideOptions_;
    QList<Option> smoothingOptions_;
    QList<LabButton*> side_;
    QList<LabButton*> smoothing_;
    QList<LabButton*> pills_;
    QStringList pillIds_;
};

} // namespace qv
