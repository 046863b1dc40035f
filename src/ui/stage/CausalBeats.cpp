/*
 * Picks up to two narrative texts of a scene, cleans them and lays them out as ruled cells. The
 * static beats() decides what there is to show and in which order; the constructor builds one cell
 * from each entry it returns, so both give the same answer for a scene.
 */
#include "ui/stage/CausalBeats.h"

#include "core/stage/CinematicCopy.h"
#include "core/stage/StageText.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"
#include "ui/stage/AdaptiveGrid.h"
#include "ui/stage/RuledBlock.h"

#include <QBoxLayout>

namespace qv {

QList<CausalBeats::Beat> CausalBeats::beats(const CinematicScene& scene)
{
    QList<Beat> out;
    const std::pair<QString, std::optional<QString>> candidates[] = {
        {QStringLiteral("The shift"), scene.whatChanged},
        {QStringLiteral("What to watch next"), scene.whatItMeansNow},
    };
    for (const auto& [title, text] : candidates)
        if (const QString shown = CinematicCopy::display(text); !shown.isEmpty())
            out << Beat {title, shown};
    return out;
}

CausalBeats::CausalBeats(const CinematicScene& scene, QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const QList<Beat> all = beats(scene);
    if (all.isEmpty()) {
        // An explicit hide outlasts the parent being shown, so an empty widget takes no room in
        // its layout.
        setVisible(false);
        return;
    }
    auto* grid = new AdaptiveGrid(200, 12, 12);
    for (const Beat& beat : all) {
        auto* cell = new QWidget;
        auto* stack = new QVBoxLayout(cell);
        stack->setContentsMargins(14, 14, 14, 14);
        stack->setSpacing(7);
        stack->addWidget(
            new VitrelUI::SystemLabel(beat.title, Vitrel::Palette::textTertiary, Vitrel::Typography::labelSm));
        stack->addWidget(new VitrelUI::WrappedText(StageText::shown(beat.text), Vitrel::Typography::body(14),
            withOpacity(Vitrel::Palette::textPrimary, 0.86), 4));
        // The stretch takes up spare height below the text, so a cell taller than its content
        // keeps title and text at the top.
        stack->addStretch(1);
        auto* ruled = RuledBlock::leading(cell, 1, Vitrel::Palette::strokeStrong, 0);
        ruled->setObjectName(beat.title);
        grid->addItem(ruled);
    }
    outer->addWidget(grid);
}

} // namespace qv
