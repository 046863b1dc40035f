#pragma once

// One frame of the black screen: the top glow and, over it, the current scene's finding card or else
// its current beat's lines, timed from the reveal model's clock. The frame stays hidden through the
// step's lead, fades in (line by line, 0.11 s apart), and under running autoplay fades out over the
// last 2.5 s of the step. A pause freezes the fade-out but never holds the fade-in back: once a frame
// has begun to appear it keeps appearing in real time. Under reduced motion it is shown at once.
//
// Everything drawn is prepared when the scene, the beat or the size changes (lines with their glows,
// the card as an image; a card that fits keeps its image when only the height changes); a frame only
// composites those images. The widget repaints on a timer only while something moves, and takes no
// clicks.
//
// A step names its new scene or beat before it restarts the model's clock, so a new frame starts
// timing only once the step has ended (the model announces its clock key last); until then it reads
// as the first instant of its step.

#include "core/reveal/RevealModel.h"
#include "core/stage/FindingFrame.h"
#include "ui/stage/BlackoutLines.h"

#include <optional>

#include <QImage>
#include <QTimer>
#include <QWidget>

namespace qv {

class Clock;

class BlackoutFrameView : public QWidget
{
    Q_OBJECT

public:
    // The timing of one frame, as read from the model when it is drawn.
    struct Moment
    {
        double elapsedMs = 0; // the step's clock, frozen while paused
        double fadeInMs = 0; // time that counts for the fade-in: the step's clock, running on through a pause
        RevealModel::BlackoutTiming timing;
        bool fadesOut = false; // autoplay on and not paused
        bool reduceMotion = false;
    };

    static constexpr double cardRise = 28;

    BlackoutFrameView(RevealModel& model, Clock& clock, QWidget* parent = nullptr);
    ~BlackoutFrameView() override;

    // How visible line `i` of a frame is at `moment`, 0 to 1; line 0 stands for the card.
    static double visibility(int i, const Moment& moment);
    // Milliseconds from `moment` until the frame next starts or stops moving; none when it never will.
    static std::optional<double> nextChangeMs(int lineCount, const Moment& moment);
    static bool isMoving(int lineCount, const Moment& moment);
    // The card's width on a stage `stageWidth` wide (before the card's own 320-point floor).
    static double cardOffer(double stageWidth);

    Moment moment() const;
    // What the frame shows.
    bool showsCard() const { return finding_.has_value(); }
    // The card as drawn for the stage: as tall as the stage shows of it, at most.
    const QImage& cardImage() const { return card_; }
    const BlackoutLines& lines() const { return lines_; }
    // Whether the view repaints itself on its own: its lines or card are fading, or soon will.
    bool isTicking() const { return ticker_.isActive(); }
    // The key of the frame on show: the scene and beat, as "0-2".
    QString frameKey() const;
    // Re-reads the model: a new scene or beat starts a fresh frame.
    void refresh();

    // The top glow of a stage `size` points large at `ratio`. The last two sizes asked for keep theirs,
    // shared by every black screen: a window resized back and forth, and the black screen made anew for
    // each scene at the window's size, take a kept one rather than paint one into fresh memory.
    static QImage topGlow(QSize size, double ratio);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A new scene or beat, named in the middle of a step.
    void followStep();
    void rebuild();
    void drawCard();
    void schedule();

    RevealModel& model_;
    Clock& clock_;
    QString key_;
    BlackoutLines lines_;
    std::optional<FindingFrame> finding_;
    QImage card_;
    double cardRatio_ = 0;
    QRectF cardBox_;
    // The card's image holds all of it (it fits the stage), not only the part a short stage shows.
    bool cardWhole_ = false;
    double cardStageWidth_ = 0;
    QImage glow_;
    // The furthest the fade-in of this frame has come, so a resume never sets it back.
    mutable double fadeInLatchMs_ = 0;
    // A step has named the frame's scene or beat and not yet restarted the clock.
    bool awaitsStep_ = false;
    QTimer ticker_;
};

} // namespace qv
