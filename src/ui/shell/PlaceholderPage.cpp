/*
 * Stacks a ticked title and a word-wrapped line of text in a padded column, and keeps the title
 * for callers to read back.
 */
#include "ui/shell/PlaceholderPage.h"

#include "ui/design/TickedLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/shell/ShellStyle.h"

#include <QBoxLayout>
#include <QLabel>

namespace qv {

PlaceholderPage::PlaceholderPage(const QString& title, const QString& line, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
{
    ShellStyle::fillBackground(this, Vitrel::Palette::background);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 30, 28, 30);
    column->setSpacing(12);
    column->addWidget(new VitrelUI::TickedLabel(title, Vitrel::Palette::textPrimary, this));
    QLabel* text = ShellStyle::plainLabel(line, Vitrel::Typography::body(14), Vitrel::Palette::readingCopy, this);
    text->setWordWrap(true);
    column->addWidget(text);
    // Takes the spare height, so the title and text stay together at the top.
    column->addStretch(1);
}

} // namespace qv
