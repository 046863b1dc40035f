#pragma once

// The ways on from the closing read: "Open the full report", then a row of "Build a chart" (only
// when the read has a timeline to chart), "Replay", "Back to the last scene" and, at the far end,
// "Done". Replay and going back act on the model; the rest ask the window.

#include <QPointer>
#include <QWidget>

class QAbstractButton;

namespace qv {

class RevealModel;
class RevealTextButton;

namespace VitrelUI {
class PrimaryButton;
}

class ClosingActions : public QWidget
{
    Q_OBJECT

public:
    ClosingActions(RevealModel& model, bool offersLab, QWidget* parent = nullptr);

    VitrelUI::PrimaryButton* readButton() const { return read_; }
    RevealTextButton* labButton() const { return lab_; }
    RevealTextButton* replayButton() const { return replay_; }
    RevealTextButton* backButton() const { return back_; }
    RevealTextButton* doneButton() const { return done_; }
    // The row's button titles, in order.
    QStringList rowTitles() const;

Q_SIGNALS:
    void readRequested();
    void labRequested();
    void closeRequested();

private:
    QPointer<RevealModel> model_;
    VitrelUI::PrimaryButton* read_ = nullptr;
    RevealTextButton* lab_ = nullptr;
    RevealTextButton* replay_ = nullptr;
    RevealTextButton* back_ = nullptr;
    RevealTextButton* done_ = nullptr;
};

} // namespace qv
