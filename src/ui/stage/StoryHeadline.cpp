/*
 * Shows a headline whose type size follows the column width. When the size changes the label is
 * replaced rather than restyled, and the new label takes its text from the old one, so text_ has
 * to point at a live label between calls.
 */
#include "ui/stage/StoryHeadline.h"

#include "core/stage/StageText.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"

#include <cmath>

#include <QBoxLayout>

namespace qv {

double StoryHeadline::fontSize(double columnWidth)
{
    // A 600-point column gives 38.4; the lower bound holds up to 437.5 and the upper one from
    // 843.75.
    return Vitrel::Metrics::clamp(28, 6.4, 54, columnWidth);
}

double StoryHeadline::maxTextWidth(double columnWidth)
{
    return fontSize(columnWidth) * 18 * 0.62;
}

QFont StoryHeadline::font(double columnWidth)
{
    const double s = fontSize(columnWidth);
    return Vitrel::Typography::tracked(Vitrel::Typography::label(s, QFont::Black), -0.025 * s);
}

StoryHeadline::StoryHeadline(const QString& text, double width, QWidget* parent)
    : QWidget(parent)
    , text_(new VitrelUI::WrappedText(StageText::shown(text), font(width), Vitrel::Palette::textShell))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(text_, 1);
    row->addStretch(0);
    // size_ is still 0 here, so this call gets past the early return and swaps in a label with the
    // maximum width and object name.
    setWidth(width);
}

void StoryHeadline::setWidth(double width)
{
    // The font and the maximum text width both depend on the size alone, so an equal size leaves
    // nothing to update.
    if (fontSize(width) == size_)
        return;
    size_ = fontSize(width);
    auto* replacement
        = new VitrelUI::WrappedText(StageText::shown(text_->text()), font(width), Vitrel::Palette::textShell);
    replacement->setMaximumWidth(int(std::floor(maxTextWidth(width))));
    replacement->setObjectName(QStringLiteral("headline"));
    // replaceWidget hands back the old layout item, which the caller owns, and leaves the old
    // label itself to be deleted next.
    delete layout()->replaceWidget(text_, replacement);
    delete text_;
    text_ = replacement;
}

QString StoryHeadline::text() const
{
    return text_->text();
}

} // namespace qv
