/*
 * Stacks title, note and content in a column; title and note share an inner layout because their
 * gap differs from the one above the content.
 */
#include "ui/design/Section.h"

#include "ui/design/TickedLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"

#include <QBoxLayout>

namespace qv::VitrelUI {

Section::Section(const QString& title, std::optional<QString> note, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , title_(new TickedLabel(title))
    , content_(content)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* header = new QVBoxLayout;
    header->setSpacing(7);
    header->addWidget(title_);
    // Without a note, noteText() returns null; an empty string still makes a note widget.
    if (note) {
        note_ = new WrappedText(
            *note, Vitrel::Typography::body(Vitrel::Typography::proseSm), Vitrel::Palette::textTertiary);
        header->addWidget(note_);
    }
    column->addLayout(header);
    if (content_)
        column->addWidget(content_);
}

} // namespace qv::VitrelUI
