#pragma once

// The text column of a scene's insight movement: the topline, the thread to the user's question, the
// headline, the subhead, the narrated paragraph, the bare insight when it adds something, the
// uncertainty note, and the toggle that opens the full interpretation. Whether the interpretation is
// open is one stored choice for the whole application ("qv.reveal.interpretationOpen"), so it stays
// open for later scenes, other windows and later launches. Every report text is shown as plain text.

#include "core/report/CinematicReport.h"
#include "ui/stage/InterpretationDetails.h"

#include <optional>

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace qv {

class InterpretationToggle;
class RevealModel;
class StoryHeadline;

class StoryCopy : public QWidget
{
    Q_OBJECT

public:
    StoryCopy(const RevealModel& model, const CinematicScene& scene, double width, QWidget* parent = nullptr);

    // The narrated paragraph's text: the voice-over when the scene has one at all, else the insight.
    static QString leadText(const CinematicScene& scene);
    // The insight a second time, when it is not empty and the lead text neither equals nor contains it.
    static std::optional<QString> insightLine(const CinematicScene& scene);

    void setWidth(double width);
    bool isInterpretationOpen() const;
    InterpretationToggle* toggle() const { return toggle_; }
    InterpretationDetails* details() const { return details_; }

private:
    void rebuild();
    void followPreference();

    const RevealModel& model_;
    CinematicScene scene_;
    double width_;
    QVBoxLayout* column_;
    StoryHeadline* headline_ = nullptr;
    InterpretationToggle* toggle_ = nullptr;
    QPointer<InterpretationDetails> details_;
};

} // namespace qv
