#pragma once

// The middle band of the reveal player: the current movement of the current scene. The black screen
// fills the stage during the blackout movement; otherwise the scene body shows the scene's chart and,
// in the insight movement, its story. Leaving or entering the black screen and changing scene
// cross-fade over 0.55 s. A body is made anew for each scene (identified by its index and id); the
// black screen is made anew each time it is entered from a scene's body and kept while the scene
// changes under it. The stage only reads the model: it never handles a click or a key itself.

#include "core/reveal/RevealModel.h"
#include "ui/design/FocusMark.h"
#include "ui/reveal/RevealServices.h"
#include "ui/reveal/SceneBody.h"
#include "ui/stage/BlackoutStage.h"
#include "ui/stage/StageViews.h"

#include <optional>

#include <QPointer>
#include <QSizeF>
#include <QWidget>

namespace qv {

class SceneStage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int crossFadeMs = 550;

    SceneStage(RevealModel& model, QSizeF size, StageViews::EvidenceAction onOpenEvidence,
        const RevealServices& services = {}, QWidget* parent = nullptr);

    // "3-hook": the scene index and id that identify a body.
    static QString bodyKey(int index, const CinematicScene& scene);

    void setSize(QSizeF size);
    QSizeF stageSize() const { return size_; }
    BlackoutStage* blackout() const { return blackout_; }
    SceneBody* body() const { return body_; }
    QString currentBodyKey() const { return bodyKey_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Removes what the model's new state no longer shows, fading it out.
    void release();
    // Shows what the model's state asks for, making what is missing.
    void sync();
    void place();
    void fadeOut(QWidget* leaving);
    // Notes the model's stage and scene; true when the stage animates the change (to or from the
    // black screen, or to another scene; chart to insight is the body's own).
    bool takeStep();
    // Removes the scene body, fading it out when `animate`.
    void dropBody(bool animate);
    // Removes the screen on show (black screen or body), fading it out when `animate`.
    void dropScreen(bool animate);

    RevealModel& model_;
    QSizeF size_;
    StageViews::EvidenceAction onOpenEvidence_;
    RevealServices services_;
    QPointer<BlackoutStage> blackout_;
    QPointer<SceneBody> body_;
    QString bodyKey_;
    bool wasBlackout_ = false;
    int lastIndex_ = -1;
    // The model has moved since the stage last showed its state.
    bool pending_ = false;
    // Where the keyboard was when the scene it stood on went: the next one takes it.
    std::optional<VitrelUI::FocusMark::Keeper> keeper_;
};

} // namespace qv
