#pragma once

// The first row of the lab: the kicker, the title and the source line on the leading side; the
// legend of the two people and the replay control on the trailing side. The control reads "Restart"
// while a reveal plays and "Replay" otherwise, and is disabled while there is no line to draw.

#include <QWidget>

namespace qv {

class LabButton;
class SignalLabState;

class SignalLabHeader : public QWidget
{
    Q_OBJECT

public:
    SignalLabHeader(SignalLabState& state, bool narrow, bool compact, QWidget* parent = nullptr);

    LabButton* replayButton() const { return replay_; }
    QWidget* legend() const { return legend_; }

private:
    void refreshReplay();

    SignalLabState& state_;
    bool narrow_;
    LabButton* replay_ = nullptr;
    QWidget* legend_ = nullptr;
};

} // namespace qv
