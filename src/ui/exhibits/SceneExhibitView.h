#pragma once

// The one way the rest of the application shows a measured exhibit: the exhibit in its frame with the
// two people's measured differences, the exhibit's own view (chosen by the kind of its visual), the
// reading guide and the measured claim; or, when the exhibit has no visual, why nothing is drawn.
//
// The cinematic stage creates one per exhibit scene and drives it with setProgress() (the chart
// movement's progress remapped by revealProgress()); the closing read uses closingRead(). Moving the
// progress only redraws: selections and open disclosures inside the exhibit stay as the user left them.

#include "core/exhibits/CinematicExhibits.h"
#include "core/exhibits/ExhibitScene.h"
#include "core/exhibits/ParticipantNames.h"
#include "ui/exhibits/ExhibitEvidence.h"

#include <functional>

#include <QWidget>

namespace qv {

class ExhibitFrame;

class SceneExhibitView : public QWidget
{
    Q_OBJECT

public:
    SceneExhibitView(ExhibitScene exhibit, ParticipantNames names, ExhibitProvenance provenance, int chapter,
        double progress = 1, ExhibitEvidenceAction onOpenEvidence = {}, QWidget* parent = nullptr);

    // The closing read's exhibit: the first whole-history scene with a visual, as the last chapter, fully
    // drawn; none when the report has no such scene.
    static SceneExhibitView* closingRead(
        const CinematicExhibits& exhibits, ExhibitEvidenceAction onOpenEvidence = {}, QWidget* parent = nullptr);
    // The exhibit's progress for a chart movement's progress: 0 until 0.72, then rising to 1 at the end.
    static double revealProgress(double chartMovementProgress);

    static const QString unavailableTitle;
    static const QString unavailableFallback;
    static const QString unavailableNote;
    static const QString differencesEyebrow;
    static const QString loopNote;

    const ExhibitScene& exhibit() const { return exhibit_; }
    double progress() const { return progress_; }
    void setProgress(double progress);
    ExhibitFrame* frame() const { return frame_; }
    // The exhibit kind's own view; none when the exhibit has no visual.
    QWidget* exhibitView() const { return view_; }

private:
    QWidget* visualBody();

    ExhibitScene exhibit_;
    ParticipantNames names_;
    ExhibitProvenance provenance_;
    double progress_;
    ExhibitEvidenceAction onOpenEvidence_;
    ExhibitFrame* frame_;
    QWidget* view_ = nullptr;
    std::function<void(double)> forwardProgress_;
};

} // namespace qv
