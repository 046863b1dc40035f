/*
 * Lays out one scrolling page of fixed text, a list of steps, a button and a folder path;
 * everything is built once in the constructor. After that only clicks change anything: the main
 * button hands the stored opener to the model, and the result shows or hides the refusal line. The
 * path line, the copy button and the refusal sentence all take their folder from folderPath(), so
 * they cannot name different places. The page keeps no flag for a refusal, since the text of the
 * hidden line serves as the record.
 */
#include "ui/library/PermissionView.h"

#include "core/library/LibraryModel.h"
#include "core/sources/FullDiskAccess.h"
#include "ui/design/BrandMark.h"
#include "ui/design/Eyebrow.h"
#include "ui/design/Hairline.h"
#include "ui/design/PageScroll.h"
#include "ui/design/PlainWidgets.h"
#include "ui/design/PrimaryButton.h"
#include "ui/design/RowButton.h"
#include "ui/design/TextLine.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"

#include <utility>

#include <QBoxLayout>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

namespace qv {

namespace {

// The width of the text itself; the insets are added on top, so the block may grow to 560 + 2 × 48
// = 656.
constexpr int blockWidth = 560;
constexpr int insetX = 48;
constexpr int insetY = 44;

// The fields point at UTF-8 string literals, which live as long as the program. They go through
// fromUtf8 when a row is built, because the third detail holds a dash outside ASCII.
struct Step
{
    const char* number;
    const char* title;
    const char* detail;
};

// On this system "access" is a readable copy of the database in the home folder, so the steps say
// how to put it there rather than how to flip a switch.
constexpr Step steps[] = {
    {"01", "Open the Messages folder", "The button below opens the folder Quorvel reads from."},
    {"02", "Put chat.db there", "Copy it from Library/Messages on your Mac, readable by you."},
    {"03", "Come back", "This picks it up on its own — no restart."},
};

} // namespace

// The model is kept by reference and used on a later click, so it has to outlive this view. The
// opener is moved into the view, which keeps its own.
PermissionView::PermissionView(LibraryModel& model, UrlOpener opener, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_opener(std::move(opener))
{
    VitrelUI::fillBackground(this, Vitrel::Palette::background);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    // Centred when the window has room; in a short one the page scrolls instead of cutting lines.
    auto* page = new QWidget;
    root->addWidget(VitrelUI::pageScroll(page, this));

    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // This stretch and the equal one at the end share the spare height, which centres the block
    // vertically; with no height to spare both shrink to nothing.
    outer->addStretch(1);

    auto* block = new QWidget(page);
    block->setMaximumWidth(blockWidth + 2 * insetX);
    block->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(insetX, insetY, insetX, insetY);
    column->setSpacing(26);
    column->addWidget(new VitrelUI::BrandMark(22, block), 0, Qt::AlignLeft);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(12);
    heading->addWidget(new VitrelUI::Eyebrow(QStringLiteral("One permission"), Vitrel::Palette::cool, 12, 0.04, block));
    // The tracking is written as a share of the size, -0.02 × 38 = -0.76, so both 38s have to
    // change together.
    auto* title = new VitrelUI::WrappedText(QStringLiteral("Your messages stay on this computer."),
        Vitrel::Typography::tracked(Vitrel::Typography::display(38), -0.02 * 38), Vitrel::Palette::textShell, 0, block);
    title->setObjectName(QStringLiteral("heading"));
    heading->addWidget(title);
    auto* explanation = new VitrelUI::WrappedText(
        QStringLiteral("Quorvel reads your message history from one file, chat.db, in the Messages folder of your "
                       "home. It needs to open that file once. Nothing leaves this computer until you choose a "
                       "conversation and press Analyze."),
        Vitrel::Typography::body(15), Vitrel::Palette::readingCopy, 9, block);
    explanation->setObjectName(QStringLiteral("explanation"));
    heading->addWidget(explanation);
    column->addLayout(heading);

    column->addWidget(new VitrelUI::Hairline(block));

    auto* stepColumn = new QVBoxLayout;
    stepColumn->setSpacing(14);
    // The rows appear in the order of the array, and the number is plain text rather than a count,
    // so a step that is added or moved needs its number edited too.
    for (const Step& s : steps) {
        stepColumn->addWidget(
            step(QString::fromUtf8(s.number), QString::fromUtf8(s.title), QString::fromUtf8(s.detail), block));
    }
    column->addLayout(stepColumn);

    auto* buttonRow = new QVBoxLayout;
    buttonRow->setContentsMargins(0, 4, 0, 0);
    m_button = new VitrelUI::PrimaryButton(
        QStringLiteral("Open Messages Folder"), QStringLiteral("arrow.right"), false, true, block);
    m_button->setMaximumWidth(300);
    buttonRow->addWidget(m_button, 0, Qt::AlignLeft);
    column->addLayout(buttonRow);

    // Where the file goes, always in sight and copyable: the button may find no file manager.
    auto* folderRow = new QHBoxLayout;
    folderRow->setSpacing(12);
    // The path is read once for display, while the copy button asks folderPath() again at each
    // click. The stretch of 1 gives this line the spare width and pushes the button to the far
    // edge.
    auto* path = new VitrelUI::TextLine(folderPath(), block);
    path->setObjectName(QStringLiteral("folderPath"));
    path->setTextFont(Vitrel::Typography::mono(12));
    path->setColor(Vitrel::Palette::textSecondary);
    folderRow->addWidget(path, 1);
    auto* copy = new VitrelUI::RowButton(QStringLiteral("Copy Path"), VitrelUI::RowButton::Kind::Quiet, {}, block);
    copy->setObjectName(QStringLiteral("copyPath"));
    connect(copy, &QAbstractButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(folderPath()); });
    folderRow->addWidget(copy);
    column->addLayout(folderRow);
    // Created empty and hidden, so it takes no room in the column until the desktop refuses to
    // open the folder.
    m_refusal = new VitrelUI::WrappedText({}, Vitrel::Typography::body(12.5), Vitrel::Palette::caution, 0, block);
    m_refusal->setObjectName(QStringLiteral("refusal"));
    m_refusal->hide();
    column->addWidget(m_refusal);

    auto* footnote = new VitrelUI::WrappedText(
        QStringLiteral("No app can put this file there for you — the copy has to be yours."),
        Vitrel::Typography::body(12), Vitrel::Palette::textQuaternary, 0, block);
    footnote->setObjectName(QStringLiteral("footnote"));
    column->addWidget(footnote);

    auto* centring = new QHBoxLayout;
    centring->setContentsMargins(0, 0, 0, 0);
    // The side stretches have factor 0 and the block has 1, so the block takes the width first.
    // Once it reaches its maximum of 656 the rest goes to the sides: a page 1000 wide leaves 172
    // on each.
    centring->addStretch(0);
    centring->addWidget(block, 1);
    centring->addStretch(0);
    outer->addLayout(centring);
    outer->addStretch(1);

    // The text and the visibility change together on every click, so a success after a refusal
    // clears the old sentence and refusal() is empty again.
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        const bool opened = m_model.openPermissionSettings(m_opener);
        m_refusal->setText(opened ? QString() : refusedSentence(QUrl::fromLocalFile(folderPath())));
        m_refusal->setVisible(!opened);
    });
}

QString PermissionView::folderPath() const
{
    // Drops the file name from the database's path: a file at /a/b/chat.db gives /a/b. This works
    // on the path alone, so it also answers while the file is not there yet.
    return QFileInfo(FullDiskAccess::chatDatabaseUrl().toLocalFile()).absolutePath();
}

QString PermissionView::refusal() const
{
    return m_refusal->text();
}

// Builds one row as a number column beside a title with its detail beneath. The row belongs to the
// parent passed in and its labels belong to the row, so the caller only has to place it.
QWidget* PermissionView::step(const QString& number, const QString& title, const QString& detail, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("step"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    auto* numberLine = new VitrelUI::TextLine(number, row);
    numberLine->setTextFont(Vitrel::Typography::mono(12, QFont::Medium));
    numberLine->setColor(Vitrel::Palette::cool);
    // The numbers keep a column of their own, so the titles line up whatever the digits' widths.
    numberLine->setFixedWidth(22);
    // Aligned to the top so the number stays level with the title when the detail wraps onto
    // several lines.
    layout->addWidget(numberLine, 0, Qt::AlignTop);

    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    auto* titleLine = new VitrelUI::TextLine(title, row);
    titleLine->setTextFont(Vitrel::Typography::label(14, QFont::DemiBold));
    titleLine->setColor(Vitrel::Palette::textShell);
    text->addWidget(titleLine);
    text->addWidget(
        new VitrelUI::WrappedText(detail, Vitrel::Typography::body(12.5), Vitrel::Palette::textTertiary, 0, row));
    layout->addLayout(text, 1);
    return row;
}

} // namespace qv
