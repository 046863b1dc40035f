/*
 * Assembles one scene inside an ExhibitFrame: the measured differences, the body for the scene's
 * kind of visual, the reading guide and the claim, added in that order. visualBody() picks the
 * body by visiting the visual and, for kinds that animate, also stores a function that passes
 * progress on to it. Later calls to setProgress() go through that function, so the body is never
 * rebuilt and keeps its own state. A scene without a visual gets an explanation instead, and then
 * neither a body nor a forwarding function exists.
 */
#include "ui/exhibits/SceneExhibitView.h"

#include "core/design/VitrelChartMath.h"
#include "ui/design/Vitrel.h"
#include "ui/exhibits/AsymmetryExhibit.h"
#include "ui/exhibits/ConflictExhibit.h"
#include "ui/exhibits/ExhibitBlocks.h"
#include "ui/exhibits/ExhibitComparisonRows.h"
#include "ui/exhibits/ExhibitEyebrow.h"
#include "ui/exhibits/ExhibitFrame.h"
#include "ui/exhibits/ExhibitNote.h"
#include "ui/exhibits/ExhibitReadingGuide.h"
#include "ui/exhibits/FingerprintExhibit.h"
#include "ui/exhibits/GenomeExhibit.h"
#include "ui/exhibits/LoopExhibit.h"
#include "ui/exhibits/OutcomeExhibit.h"
#include "ui/exhibits/PhaseExhibit.h"
#include "ui/exhibits/ReciprocityExhibit.h"
#include "ui/exhibits/TurnExhibit.h"
#include "ui/exhibits/VitrelExhibit.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

namespace qv {

namespace {

// Joins several lambdas into one object with all their call operators, so that std::visit can
// choose among them by the type of the visual. The guide below lets the compiler work out the
// template arguments from the lambdas.
template <class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

// The measured claim with the accent bar along its leading edge.
class ClaimBlock : public QWidget
{
public:
    ClaimBlock(const QString& claim, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("claim"));
        auto* layout = ExhibitBlocks::column(this, 0);
        // The left margin keeps the text clear of the 2-pixel bar that paintEvent() draws at the
        // edge.
        layout->setContentsMargins(10, 0, 0, 0);
        layout->addWidget(
            ExhibitBlocks::wrapped(claim, Vitrel::Typography::body(13), Vitrel::Palette::textSecondary, 3, this));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRectF(0, 0, 2, height()), withOpacity(Vitrel::Palette::accent, 0.6));
    }
};

} // namespace

const QString SceneExhibitView::unavailableTitle = QStringLiteral("This chapter needs more evidence");
const QString SceneExhibitView::unavailableFallback
    = QStringLiteral("The structured comparison was not measured in this report.");
const QString SceneExhibitView::unavailableNote = QStringLiteral(
    "We have not filled this gap with an estimated score. Continue to the next chapter or inspect the available "
    "evidence.");
const QString SceneExhibitView::differencesEyebrow = QStringLiteral("Two people / The measured differences");
const QString SceneExhibitView::loopNote
    = QStringLiteral("These are measurements from the full windows overlapping the "
                     "recorded episodes. They do not identify who caused the loop.");

// Stretches the part after chartMovementEnds over the range 0 to 1 and clamps the rest. With the
// end at 0.72, an input of 0.86 gives 0.14 / 0.28 = 0.5. The check for finite input comes first
// because positive infinity would otherwise be clamped to 1 and show the exhibit fully drawn.
double SceneExhibitView::revealProgress(double chartMovementProgress)
{
    if (!std::isfinite(chartMovementProgress))
        return 0;
    const double ends = VitrelChart::chartMovementEnds;
    return std::min(1.0, std::max(0.0, (chartMovementProgress - ends) / (1 - ends)));
}

// The number of scenes serves as the chapter number and a progress of 1 skips the reveal. Callers
// must be ready for null.
SceneExhibitView* SceneExhibitView::closingRead(
    const CinematicExhibits& exhibits, ExhibitEvidenceAction onOpenEvidence, QWidget* parent)
{
    for (const ExhibitScene& scene : exhibits.scenes)
        if (scene.id == ExhibitSceneID::theVitrel && scene.available())
            return new SceneExhibitView(scene, exhibits.names, exhibits.provenance, int(exhibits.scenes.size()), 1,
                std::move(onOpenEvidence), parent);
    return nullptr;
}

SceneExhibitView::SceneExhibitView(ExhibitScene exhibit, ParticipantNames names, ExhibitProvenance provenance,
    int chapter, double progress, ExhibitEvidenceAction onOpenEvidence, QWidget* parent)
    : QWidget(parent)
    , exhibit_(std::move(exhibit))
    , names_(std::move(names))
    , provenance_(std::move(provenance))
    , progress_(progress)
    , onOpenEvidence_(std::move(onOpenEvidence))
{
    auto* layout = ExhibitBlocks::column(this, 0);
    frame_ = new ExhibitFrame(exhibit_.visualType(), chapter, this);
    layout->addWidget(frame_);

    // Leaving here keeps view_ null and forwardProgress_ empty, which exhibitView() and
    // setProgress() allow for. It also guards visualBody(), which dereferences the visual without
    // a check.
    if (!exhibit_.visual) {
        QVBoxLayout* stack = nullptr;
        QWidget* missing = ExhibitBlocks::block(8, &stack);
        missing->setObjectName(QStringLiteral("unavailable"));
        stack->addWidget(ExhibitBlocks::wrapped(
            unavailableTitle, Vitrel::Typography::title(16), Vitrel::Palette::textPrimary, 0, missing));
        stack->addWidget(new ExhibitNote(exhibit_.unavailableReason.value_or(unavailableFallback), true, missing));
        stack->addWidget(new ExhibitNote(unavailableNote, false, missing));
        frame_->addItem(missing);
        return;
    }

    // The asymmetry scene gets no differences block, even when it carries comparisons.
    if (!exhibit_.comparisons.empty() && exhibit_.id != ExhibitSceneID::theAsymmetry) {
        QVBoxLayout* stack = nullptr;
        QWidget* differences = ExhibitBlocks::block(12, &stack);
        differences->setObjectName(QStringLiteral("differences"));
        stack->setContentsMargins(0, 0, 0, 4);
        stack->addWidget(new ExhibitEyebrow(differencesEyebrow, differences));
        stack->addWidget(new ExhibitComparisonRows(exhibit_.comparisons, names_.you, names_.partner, true,
            ExhibitPalette::you, ExhibitPalette::partner, differences));
        if (exhibit_.id == ExhibitSceneID::theLoop)
            stack->addWidget(new ExhibitNote(loopNote, false, differences));
        frame_->addItem(differences);
    }
    // Reads names_, progress_, provenance_ and onOpenEvidence_, so it may run only once those
    // members are set.
    view_ = visualBody();
    view_->setObjectName(QStringLiteral("exhibit"));
    frame_->addItem(view_);
    frame_->addItem(new ExhibitReadingGuide(exhibit_.visualType(), chapter));
    if (exhibit_.measuredClaim)
        frame_->addItem(new ClaimBlock(*exhibit_.measuredClaim, nullptr));
}

QWidget* SceneExhibitView::visualBody()
{
    // Wraps the creation of a view that has setProgress() and remembers how to reach it while
    // keeping its concrete type, which a QWidget pointer would lose. The stored function holds a
    // plain pointer, so the view must live as long as calls can come in.
    const auto follow = [this](auto* view) {
        forwardProgress_ = [view](double p) { view->setProgress(p); };
        return view;
    };
    // The lambdas state QWidget* as their result because std::visit needs one common return type.
    // There is no catch-all, so a new kind of visual needs a lambda of its own here, wrapped in
    // follow() if its view is to react to progress.
    return std::visit(
        Overloaded {
            [&](const FingerprintVisual& v) -> QWidget* {
                return follow(new FingerprintExhibit(v, provenance_, progress_));
            },
            [&](const TurnVisual& v) -> QWidget* { return follow(new TurnExhibit(v, progress_)); },
            [&](const AsymmetryVisual& v) -> QWidget* { return new AsymmetryExhibit(v, names_); },
            [&](const LoopVisual& v) -> QWidget* { return new LoopExhibit(v); },
            [&](const PhaseVisual& v) -> QWidget* { return follow(new PhaseExhibit(v, progress_)); },
            [&](const GenomeVisual& v) -> QWidget* { return new GenomeExhibit(v, names_); },
            [&](const ReciprocityVisual& v) -> QWidget* {
                return follow(new ReciprocityExhibit(v, names_, progress_));
            },
            [&](const ConflictVisual& v) -> QWidget* {
                return follow(new ConflictExhibit(v, names_, progress_, onOpenEvidence_));
            },
            [&](const OutcomeVisual& v) -> QWidget* { return new OutcomeExhibit(v, onOpenEvidence_); },
            [&](const VitrelVisual& v) -> QWidget* { return follow(new VitrelExhibit(v, progress_, onOpenEvidence_)); },
        },
        *exhibit_.visual);
}

// An unchanged value is dropped to spare the view needless work. For kinds built without follow(),
// the value is stored but nothing is forwarded.
void SceneExhibitView::setProgress(double progress)
{
    if (progress == progress_)
        return;
    progress_ = progress;
    if (forwardProgress_)
        forwardProgress_(progress);
}

} // namespace qv
