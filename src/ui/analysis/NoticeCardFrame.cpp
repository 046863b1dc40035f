/*
 * Builds a card in the warning colour with its heading already in place; callers then append text
 * lines, which stack under the heading in the order of the calls.
 */
#include "ui/analysis/NoticeCardFrame.h"

#include "ui/analysis/AnalysisText.h"
#include "ui/design/ChromeFrame.h"
#include "ui/design/Vitrel.h"

#include <QHBoxLayout>

namespace qv {

using namespace Vitrel;

NoticeCardFrame::NoticeCardFrame(const QString& symbol, const QString& title, QWidget* parent)
    : QWidget(parent)
{
    auto* content = new QWidget;
    // Kept as a member because it lays out the card's content, not this widget, whose own layout
    // holds just the frame; addLine() appends here later.
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(13, 13, 13, 13);
    column_->setSpacing(9);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(7);
    auto* glyph = AnalysisText::line(symbol, Typography::label(12.5, QFont::DemiBold), Palette::warning);
    glyph->setFixed(true);
    heading->addWidget(glyph);
    // The stretch gives the title all the spare width, so the symbol stays beside it at the left.
    heading->addWidget(AnalysisText::line(title, Typography::label(13, QFont::DemiBold), Palette::textShell), 1);
    column_->addLayout(heading);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new VitrelUI::CardFrame(
        content, withOpacity(Palette::warning, 0.07), Radius::card, withOpacity(Palette::warning, 0.35)));
}

void NoticeCardFrame::addLine(const QString& text, double size, const QColor& color)
{
    column_->addWidget(AnalysisText::wrapped(text, Typography::body(size), color));
}

} // namespace qv
