/*
 * Stacks a playback's title over its subtitle as two wrapped texts; it reads the playback once, so
 * a different playback needs a new widget.
 */
#include "ui/stage/ChartTitle.h"

#include "core/stage/StageText.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"

#include <QBoxLayout>

namespace qv {

ChartTitle::ChartTitle(const SceneSignalPlayback& playback, QWidget* parent)
    : QWidget(parent)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    auto* title = new VitrelUI::WrappedText(
        StageText::shown(playback.title), Vitrel::Typography::title(17), Vitrel::Palette::textShell);
    // The object names let findChild() tell the two texts apart, as both are of the same class.
    title->setObjectName(QStringLiteral("title"));
    stack->addWidget(title);
    auto* subtitle = new VitrelUI::WrappedText(
        StageText::shown(playback.subtitle), Vitrel::Typography::body(13), Vitrel::Palette::textTertiary, 3);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    stack->addWidget(subtitle);
}

} // namespace qv
