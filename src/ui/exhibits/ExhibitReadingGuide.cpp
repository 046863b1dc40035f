/*
 * Builds the guide's heading and body first, then hands both to ExhibitDisclosure, which this
 * class extends without adding behaviour of its own.
 */
#include "ui/exhibits/ExhibitReadingGuide.h"

#include "ui/design/Vitrel.h"
#include "ui/exhibits/ExhibitBlocks.h"
#include "ui/exhibits/ExhibitFrame.h"
#include "ui/exhibits/ExhibitNote.h"

namespace qv {

namespace {

// Runs while the base constructor's arguments are being evaluated, before the guide is a widget,
// so the host is created without a parent and passed on to the disclosure.
QWidget* guideBody(ExhibitVisualType visualType)
{
    const auto [title, body] = visualType.guide();
    auto* host = new QWidget;
    auto* stack = ExhibitBlocks::column(host, 5);
    stack->setContentsMargins(15, 0, 0, 0);
    stack->addWidget(ExhibitBlocks::wrapped(
        title, Vitrel::Typography::label(12.5, QFont::DemiBold), Vitrel::Palette::textPrimary, 0, host));
    stack->addWidget(new ExhibitNote(body, false, host));
    return host;
}

} // namespace

QString ExhibitReadingGuide::titleFor(int chapter)
{
    return ExhibitFrame::chapterNumber(chapter) + QStringLiteral("  How to read this visual");
}

ExhibitReadingGuide::ExhibitReadingGuide(ExhibitVisualType visualType, int chapter, QWidget* parent)
    : ExhibitDisclosure(titleFor(chapter), false, guideBody(visualType), parent)
{
}

} // namespace qv
