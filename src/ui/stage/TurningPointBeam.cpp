/*
 * Lays out a turning point as one column: a header line, the verdict, then the quotes, all set
 * beside an accent rule. A part without text gets no widget, so the column's spacing leaves no gap
 * for it.
 */
#include "ui/stage/TurningPointBeam.h"

#include "core/stage/CinematicCopy.h"
#include "core/stage/StageText.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/TextLine.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"
#include "ui/stage/QuoteLine.h"
#include "ui/stage/RuledBlock.h"

#include <QBoxLayout>

namespace qv {

QString TurningPointBeam::title(const TurningPoint& turn)
{
    // An empty window label counts as missing. The constructor makes the same test before adding
    // the label, so the longer title and the label appear together; change both or neither.
    return turn.windowLabel && !turn.windowLabel->isEmpty() ? QStringLiteral("Point of no return")
                                                            : QStringLiteral("Turning point");
}

TurningPointBeam::TurningPointBeam(const TurningPoint& turn, QWidget* parent)
    : QWidget(parent)
{
    // The column is built in a widget of its own because the rule is added by the block that wraps
    // it at the end.
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* label = new VitrelUI::SystemLabel(title(turn), Vitrel::Palette::accent, Vitrel::Typography::labelSm, true);
    label->setObjectName(QStringLiteral("title"));
    header->addWidget(label, 0, Qt::AlignBottom);
    if (turn.windowLabel && !turn.windowLabel->isEmpty()) {
        auto* window = new VitrelUI::TextLine(StageText::shown(*turn.windowLabel, StageText::labelLength));
        window->setTextFont(Vitrel::Typography::label(14, QFont::Bold));
        window->setColor(Vitrel::Palette::textShell);
        window->setObjectName(QStringLiteral("windowLabel"));
        // The label takes the spare width, as the stretch does in the other branch, so the title
        // keeps its natural width at the leading edge.
        header->addWidget(window, 1, Qt::AlignBottom);
    } else {
        header->addStretch(1);
    }
    stack->addLayout(header);
    // The converted text is tested, not the raw verdict, so one that display() turns into nothing
    // is left out too.
    if (const QString verdict = CinematicCopy::display(turn.verdict); !verdict.isEmpty()) {
        auto* text = new VitrelUI::WrappedText(
            StageText::shown(verdict), Vitrel::Typography::body(15), Vitrel::Palette::readingCopy, 5);
        text->setObjectName(QStringLiteral("verdict"));
        stack->addWidget(text);
    }
    for (const SceneQuote& quote : turn.quotePair)
        stack->addWidget(new QuoteLine(quote, true));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(RuledBlock::leading(content, 2, withOpacity(Vitrel::Palette::accent, 0.6), 14));
}

} // namespace qv
