#pragma once

// The first movement of every scene: the black screen. Behind the very first beat of the reveal the
// intro clip plays (until it ends, runs out its fallback, or the beat is left); over it the top glow
// and the current frame (BlackoutFrameView). A click anywhere moves the reveal on.
//
// One stage remembers whether its intro has ended: the clip plays again only in a fresh stage, as
// the scene stage makes one whenever the black screen is entered anew.

#include "ui/stage/IntroVideo.h"

#include <QPointer>
#include <QWidget>

namespace qv {

class BlackoutFrameView;
class Clock;
class RevealModel;

class BlackoutStage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int introFadeOutMs = 1400;
    static inline const QString hint = QStringLiteral("Continues the reveal");

    explicit BlackoutStage(
        RevealModel& model, Clock& clock, const IntroVideo::Services& intro = {}, QWidget* parent = nullptr);
    explicit BlackoutStage(RevealModel& model, QWidget* parent = nullptr);

    bool introDone() const { return introDone_; }
    // The clip while it is on screen (also while it fades away).
    IntroVideo* intro() const { return intro_; }
    BlackoutFrameView* frame() const { return frame_; }

protected:
    void mousePressEvent(class QMouseEvent* event) override;
    void resizeEvent(class QResizeEvent* event) override;

private:
    void followIntro();
    void endIntro();

    RevealModel& model_;
    IntroVideo::Services services_;
    QPointer<IntroVideo> intro_;
    BlackoutFrameView* frame_;
    bool introDone_ = false;
};

} // namespace qv
