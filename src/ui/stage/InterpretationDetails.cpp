/*
 * Fills one column with the blocks a scene has data for, testing each before its widget is made so
 * that a missing block leaves no 20-point gap. Beats, receipts and the readout are judged by
 * static functions of their own classes, while the call to action and the evidence count are
 * judged by the helpers here. Everything is decided once, in the constructor; a changed scene
 * needs a new widget.
 */
#include "ui/stage/InterpretationDetails.h"

#include "core/stage/CinematicCopy.h"
#include "core/stage/SceneMeasurement.h"
#include "core/stage/StageText.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"
#include "ui/stage/CausalBeats.h"
#include "ui/stage/ReceiptList.h"
#include "ui/stage/RuledBlock.h"
#include "ui/stage/SceneReadout.h"
#include "ui/stage/TurningPointBeam.h"

#include <QBoxLayout>

namespace qv {

// A count of zero or less gives no value, which the constructor takes as no line at all; exactly 1
// takes the singular.
std::optional<QString> InterpretationDetails::evidenceLine(qsizetype n)
{
    if (n <= 0)
        return std::nullopt;
    return QString::number(n)
        + (n == 1 ? QStringLiteral(" evidence reference") : QStringLiteral(" evidence references"))
        + QStringLiteral(" behind this insight");
}

// An absent string and an empty one count the same, and one filled string is enough. The test
// looks at the stored text, before CinematicCopy::display has worked on it.
bool InterpretationDetails::showsCallToAction(const std::optional<SceneCTA>& cta)
{
    return cta && ((cta->label && !cta->label->isEmpty()) || (cta->body && !cta->body->isEmpty()));
}

InterpretationDetails::InterpretationDetails(const CinematicScene& scene, QWidget* parent)
    : QWidget(parent)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(20);

    // Here the emptiness test comes after display, so text that display reduces to nothing adds no
    // block.
    if (const QString why = CinematicCopy::display(scene.whyItMatters); !why.isEmpty()) {
        auto* text = new VitrelUI::WrappedText(
            StageText::shown(why), Vitrel::Typography::body(15), Vitrel::Palette::readingCopy, 6);
        auto* block = RuledBlock::leading(text, 1, Vitrel::Palette::ruleAccent, 14);
        block->setObjectName(QStringLiteral("whyItMatters"));
        stack->addWidget(block);
    }
    if (const std::optional<SceneMeasurement> m = SceneMeasurement::read(scene.sceneMetrics)) {
        auto* readout = new SceneReadout(*m);
        // The readout is still created and added, but hidden explicitly so that showing the parent
        // does not reveal it; the layout gives a hidden widget neither room nor spacing.
        if (!SceneReadout::shows(*m))
            readout->setVisible(false);
        stack->addWidget(readout);
    }
    if (scene.turningPoint)
        stack->addWidget(new TurningPointBeam(*scene.turningPoint));
    if (!CausalBeats::beats(scene).isEmpty())
        stack->addWidget(new CausalBeats(scene));
    if (!ReceiptList::items(scene).isEmpty())
        stack->addWidget(new ReceiptList(scene));
    // Passing this test means the optional is set and at least one of the two inner branches runs,
    // so the ruled block is never empty. The dereferences of scene.cta below rely on it.
    if (showsCallToAction(scene.cta)) {
        auto* content = new QWidget;
        auto* cta = new QVBoxLayout(content);
        cta->setContentsMargins(0, 0, 0, 0);
        cta->setSpacing(6);
        // Tested again on its own, since the block may have been let in by the body alone.
        if (scene.cta->label && !scene.cta->label->isEmpty()) {
            auto* label = new VitrelUI::WrappedText(StageText::shown(CinematicCopy::display(scene.cta->label)),
                Vitrel::Typography::label(15, QFont::Bold), Vitrel::Palette::textShell);
            label->setObjectName(QStringLiteral("ctaLabel"));
            cta->addWidget(label);
        }
        if (scene.cta->body && !scene.cta->body->isEmpty()) {
            auto* body = new VitrelUI::WrappedText(StageText::shown(CinematicCopy::display(scene.cta->body)),
                Vitrel::Typography::body(14), Vitrel::Palette::readingCopy);
            body->setObjectName(QStringLiteral("ctaBody"));
            cta->addWidget(body);
        }
        auto* block = RuledBlock::betweenHairlines(content, 14);
        block->setObjectName(QStringLiteral("callToAction"));
        stack->addWidget(block);
    }
    if (const auto line = evidenceLine(scene.evidenceRefs.size())) {
        auto* count = new VitrelUI::WrappedText(
            StageText::shown(*line), Vitrel::Typography::body(12.5), Vitrel::Palette::textQuaternary);
        count->setObjectName(QStringLiteral("evidenceCount"));
        stack->addWidget(count);
    }
}

} // namespace qv
