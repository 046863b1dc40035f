/*
 * Builds the fixed head of an exhibit once, in the constructor, and keeps a vertical stack open
 * for the body. The chapter number stands left of a column of masthead, title and axis text. A
 * stretch closes the stack, and addItem relies on it being the last entry.
 */
#include "ui/exhibits/ExhibitFrame.h"

#include "ui/design/Vitrel.h"
#include "ui/exhibits/ExhibitBlocks.h"

namespace qv {

const QString ExhibitFrame::masthead = QStringLiteral("QUORVEL / COMPUTATIONAL PSYCHOLOGY");

QString ExhibitFrame::chapterNumber(int chapter)
{
    return QString::asprintf("%02d", chapter);
}

ExhibitFrame::ExhibitFrame(ExhibitVisualType visualType, int chapter, QWidget* parent)
    : QWidget(parent)
    , visualType_(visualType)
    , chapter_(chapter)
{
    using namespace ExhibitBlocks;
    stack_ = column(this, 20);
    auto* header = new QWidget(this);
    auto* headerRow = row(header, 16);
    auto* number = line(
        chapterNumber(chapter), Vitrel::Typography::display(38), withOpacity(Vitrel::Palette::accent, 0.9), header);
    number->setFixed(true);
    number->setObjectName(QStringLiteral("chapter"));
    headerRow->addWidget(number, 0, Qt::AlignTop);
    auto* words = new QWidget(header);
    auto* wordStack = column(words, 6);
    auto* mast = line(masthead, Vitrel::Typography::tracked(Vitrel::Typography::mono(9.5), 1.2),
        Vitrel::Palette::textQuaternary, words);
    auto* title = wrapped(visualType.title(), Vitrel::Typography::title(20), Vitrel::Palette::textShell, 0, words);
    title->setObjectName(QStringLiteral("title"));
    auto* axis = wrapped(visualType.axis(), Vitrel::Typography::body(13), Vitrel::Palette::textTertiary, 3, words);
    axis->setObjectName(QStringLiteral("axis"));
    wordStack->addWidget(mast);
    wordStack->addWidget(title);
    wordStack->addWidget(axis);
    // Stretch 1 against the number's 0: the words take the width left over beside the number.
    headerRow->addWidget(words, 1, Qt::AlignTop);
    stack_->addWidget(header);
    // Spare height stays below the last item rather than stretching it.
    stack_->addStretch(1);
}

void ExhibitFrame::addItem(QWidget* item)
{
    item->setParent(this);
    // The closing stretch sits at count() - 1, so inserting there puts the item just above it.
    // With only header and stretch the count is 2 and the first item goes to index 1.
    stack_->insertWidget(stack_->count() - 1, item);
}

} // namespace qv
