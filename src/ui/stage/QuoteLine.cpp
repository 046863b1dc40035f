/*
 * Lays out one quoted message as a column: an optional time label, the quote, and an optional
 * speaker line. The constructor adds the optional parts only when they hold text, so a missing one
 * leaves no blank row or extra spacing. The finished column is handed to RuledBlock, and the
 * emphasis flag changes both the quote's size and the rule's colour.
 */
#include "ui/stage/QuoteLine.h"

#include "core/stage/CinematicCopy.h"
#include "core/stage/StageText.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"
#include "ui/stage/RuledBlock.h"

#include <QBoxLayout>

namespace qv {

std::optional<QString> QuoteLine::attribution(const SceneQuote& quote)
{
    // A missing speaker and an empty one give the same answer, so the constructor never draws a
    // dash with no name after it.
    if (!quote.speaker || quote.speaker->isEmpty())
        return std::nullopt;
    return QStringLiteral("\u2014 ") + *quote.speaker;
}

QuoteLine::QuoteLine(const SceneQuote& quote, bool emphasis, QWidget* parent)
    : QWidget(parent)
{
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(5);
    if (quote.whenLabel && !quote.whenLabel->isEmpty()) {
        auto* when
            = new VitrelUI::SystemLabel(*quote.whenLabel, Vitrel::Palette::textQuaternary, Vitrel::Typography::labelSm);
        when->setObjectName(QStringLiteral("when"));
        stack->addWidget(when);
    }
    auto* text = new VitrelUI::WrappedText(StageText::shown(CinematicCopy::display(quote.quote)),
        Vitrel::Typography::serif(emphasis ? 17 : 15.5, QFont::Medium), Vitrel::Palette::textShell, 4);
    text->setObjectName(QStringLiteral("quote"));
    stack->addWidget(text);
    if (const auto by = attribution(quote)) {
        auto* speaker = new VitrelUI::WrappedText(
            StageText::shown(*by), Vitrel::Typography::body(12.5), Vitrel::Palette::textTertiary);
        speaker->setObjectName(QStringLiteral("speaker"));
        stack->addWidget(speaker);
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The block's layout takes over content, which was made without a parent; adding the block to
    // outer then puts the whole tree under this widget.
    outer->addWidget(RuledBlock::leading(
        content, 1, emphasis ? withOpacity(Vitrel::Palette::accent, 0.5) : Vitrel::Palette::strokeStrong, 12));
}

} // namespace qv
