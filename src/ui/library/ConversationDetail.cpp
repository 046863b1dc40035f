/*
 * Shows one conversation, or an invitation to choose one, as a page that is built anew for each
 * change. setConversation stores the value and calls rebuild, which deletes the old page with its
 * button and shortcuts and adds the one made by buildConversation or buildEmpty. The words about a
 * conversation come from textsFor, which needs no widget. The action bar sits below the scrolling
 * part, and arrangeBar turns it from a row into a column when the pane gets narrow. A click or the
 * shortcut emits analyzeRequested with the page's own copy of the conversation.
 */
#include "ui/library/ConversationDetail.h"

#include "core/library/ConversationFormat.h"
#include "ui/design/BrandMark.h"
#include "ui/design/Eyebrow.h"
#include "ui/design/Hairline.h"
#include "ui/design/OverlayScrollBar.h"
#include "ui/design/PlainWidgets.h"
#include "ui/design/PrimaryButton.h"
#include "ui/design/TextLine.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"
#include "ui/library/LibraryGlyphs.h"

#include <algorithm>

#include <QBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>

namespace qv {

namespace {

constexpr int shownHandles = 6;

VitrelUI::TextLine* line(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new VitrelUI::TextLine(text, parent);
    label->setTextFont(font);
    label->setColor(color);
    return label;
}

QWidget* figure(const QString& value, const QString& label, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    auto* valueLine = line(value, Vitrel::Typography::mono(21, QFont::Medium), Vitrel::Palette::textShell, box);
    valueLine->setObjectName(QStringLiteral("figureValue"));
    auto* labelLine = line(label, Vitrel::Typography::body(11.5), Vitrel::Palette::textTertiary, box);
    labelLine->setObjectName(QStringLiteral("figureLabel"));
    column->addWidget(valueLine);
    column->addWidget(labelLine);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return box;
}

// The holder comes to 18 + 1 + 18 = 37 pixels wide, so the gap around the rule belongs to the
// divider and the row of figures has no spacing of its own.
QWidget* divider(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(18, 0, 18, 0);
    auto* rule = new QWidget(holder);
    rule->setFixedSize(1, 32);
    VitrelUI::fillBackground(rule, Vitrel::Palette::rim);
    row->addWidget(rule);
    return holder;
}

} // namespace

ConversationDetail::Texts ConversationDetail::textsFor(const ChatDatabase::Conversation& conversation)
{
    Texts texts;
    texts.eyebrow = conversation.isGroup() ? QStringLiteral("Group thread") : QStringLiteral("One to one");
    texts.name = conversation.displayName;
    // The message count is grouped the way of the user's locale, such as 12,345 in English, while
    // the participant count is plain digits.
    texts.messages = QLocale().toString(conversation.messageCount);
    texts.spanning = ConversationFormat::duration(conversation);
    const qsizetype handles = conversation.handles.size();
    texts.participants = QString::number(handles);
    texts.participantsLabel = handles == 1 ? QStringLiteral("participant") : QStringLiteral("participants");
    // With 9 handles the first 6 are listed and 3 are counted in more; with 6 or fewer the list is
    // whole and more stays unset.
    texts.handles = conversation.handles.mid(0, shownHandles);
    if (handles > shownHandles)
        texts.more = QStringLiteral("+%1 more").arg(handles - shownHandles);
    return texts;
}

ConversationDetail::ConversationDetail(QWidget* parent)
    : QWidget(parent)
{
    // The layout has to exist before rebuild, which adds the page to it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setMinimumWidth(380);
    rebuild();
}

void ConversationDetail::setConversation(const std::optional<ChatDatabase::Conversation>& conversation)
{
    // Two empty values are equal too. Returning here keeps the page as it is, with its scroll
    // position.
    if (conversation == m_conversation)
        return;
    m_conversation = conversation;
    rebuild();
}

void ConversationDetail::rebuild()
{
    // The button and its shortcut live only as long as the page that shows them.
    m_button = nullptr;
    // The page owns what m_button, m_hint and m_bar point to, so they are cleared before it is
    // deleted, and arrangeBar returns at once while they are null.
    m_hint = nullptr;
    m_bar = nullptr;
    // Deletes nothing on the first call, when m_page is still null; later it also takes the page
    // out of the layout.
    delete m_page;
    m_page = m_conversation ? buildConversation(*m_conversation) : buildEmpty();
    layout()->addWidget(m_page);
}

void ConversationDetail::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangeBar(width());
}

// Compares the width inside the bar's margins with what both widgets need. If the button needs 230
// and the hint 110, the row takes 230 + 14 + 110 = 354; a pane of 380 offers 380 - 68 = 312, so
// the hint goes under, and from 422 on they share a row.
void ConversationDetail::arrangeBar(int width)
{
    if (!m_bar || !m_button || !m_hint)
        return;
    const QMargins margins = m_bar->contentsMargins();
    const int side = m_button->minimumWidth() + barSpacing + m_hint->sizeHint().width();
    const bool fits = width - margins.left() - margins.right() >= side;
    m_bar->setDirection(fits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_bar->setSpacing(fits ? barSpacing : 8);
    // In a column the button keeps to the left at its own size; in a row no alignment is set, so
    // the button may stretch up to its maximum width.
    m_bar->setAlignment(m_button, fits ? Qt::Alignment() : Qt::AlignLeft);
}

bool ConversationDetail::isHintUnderButton() const
{
    return m_bar && m_bar->direction() == QBoxLayout::TopToBottom;
}

QWidget* ConversationDetail::buildEmpty()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(12);
    // This stretch and the equal one at the end hold the content in the middle of the height.
    column->addStretch(1);
    column->addWidget(new VitrelUI::BrandMark(22, page), 0, Qt::AlignHCenter);
    auto* title = line(emptyTitle, Vitrel::Typography::title(17), Vitrel::Palette::textSecondary, page);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto* hint = new QLabel(emptyHint, page);
    hint->setTextFormat(Qt::PlainText);
    hint->setFont(Vitrel::Typography::body(12.5));
    QPalette palette = hint->palette();
    palette.setColor(QPalette::WindowText, Vitrel::Palette::textQuaternary);
    hint->setPalette(palette);
    column->addLayout(LibraryGlyphs::centredWrapping(hint, 300));
    column->addStretch(1);
    return page;
}

QWidget* ConversationDetail::buildConversation(const ChatDatabase::Conversation& conversation)
{
    const Texts texts = textsFor(conversation);
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* block = new QWidget(page);
    auto* blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(34, 34, 34, 34);
    blockColumn->setSpacing(18);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(9);
    auto* eyebrow = new VitrelUI::Eyebrow(texts.eyebrow, Vitrel::Palette::cool, 12, 0.04, block);
    eyebrow->setObjectName(QStringLiteral("eyebrow"));
    heading->addWidget(eyebrow);
    // The tracking is -0.02 of the display size, -0.64 here, so both 32s have to change together.
    auto* name = new VitrelUI::WrappedText(texts.name,
        Vitrel::Typography::tracked(Vitrel::Typography::display(32), -0.02 * 32), Vitrel::Palette::textShell, 0, block);
    name->setObjectName(QStringLiteral("name"));
    heading->addWidget(name);
    blockColumn->addLayout(heading);

    auto* strip = new QWidget(block);
    auto* stripColumn = new QVBoxLayout(strip);
    stripColumn->setContentsMargins(0, 0, 0, 0);
    stripColumn->setSpacing(0);
    stripColumn->addWidget(new VitrelUI::Hairline(strip));
    auto* figures = new QHBoxLayout;
    figures->setContentsMargins(0, 18, 0, 18);
    figures->setSpacing(0);
    figures->addWidget(figure(texts.messages, QStringLiteral("messages"), strip), 1);
    figures->addWidget(divider(strip));
    figures->addWidget(figure(texts.spanning, QStringLiteral("spanning"), strip), 1);
    figures->addWidget(divider(strip));
    figures->addWidget(figure(texts.participants, texts.participantsLabel, strip), 1);
    stripColumn->addLayout(figures);
    stripColumn->addWidget(new VitrelUI::Hairline(strip));
    blockColumn->addWidget(strip);

    auto* sentence = new VitrelUI::WrappedText(
        analysisSentence, Vitrel::Typography::body(13.5), Vitrel::Palette::readingCopy, 8.1, block);
    sentence->setObjectName(QStringLiteral("sentence"));
    blockColumn->addWidget(sentence);

    // Without handles the heading is left out too, rather than standing over nothing.
    if (!texts.handles.isEmpty()) {
        auto* participants = new QVBoxLayout;
        participants->setSpacing(7);
        participants->addWidget(
            new VitrelUI::Eyebrow(QStringLiteral("Participants"), Vitrel::Palette::cool, 12, 0.04, block));
        for (const QString& handle : texts.handles) {
            auto* handleLine = line(handle, Vitrel::Typography::mono(12), Vitrel::Palette::textTertiary, block);
            handleLine->setObjectName(QStringLiteral("handle"));
            participants->addWidget(handleLine);
        }
        if (texts.more) {
            auto* more = line(*texts.more, Vitrel::Typography::body(11.5), Vitrel::Palette::textQuaternary, block);
            more->setObjectName(QStringLiteral("more"));
            participants->addWidget(more);
        }
        blockColumn->addLayout(participants);
    }
    blockColumn->addStretch(1);
    // A long name or many participants in a short window scroll above the action bar, which stays.
    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("detailScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The block follows the viewport's width, which lets long text wrap instead of running off to
    // a side that cannot be scrolled.
    scroll->setWidgetResizable(true);
    // Tab passes over the scroll area; a click can still give it the keyboard.
    scroll->setFocusPolicy(Qt::ClickFocus);
    scroll->viewport()->setAutoFillBackground(false);
    block->setAutoFillBackground(false);
    scroll->setWidget(block);
    VitrelUI::OverlayScrollBar::install(scroll);
    column->addWidget(scroll, 1);

    column->addWidget(new VitrelUI::Hairline(page));
    m_bar = new QBoxLayout(QBoxLayout::LeftToRight);
    m_bar->setContentsMargins(34, 20, 34, 20);
    m_button = new VitrelUI::PrimaryButton(
        QStringLiteral("Analyze this conversation"), QStringLiteral("arrow.right"), false, true, page);
    m_button->setMaximumWidth(320);
    // The button keeps its whole title; in a pane too narrow for both, the hint moves under it.
    m_button->setMinimumWidth(std::min(320, m_button->sizeHint().width()));
    m_bar->addWidget(m_button, 1);
    m_hint = line(
        QStringLiteral("or press Ctrl ↵"), Vitrel::Typography::body(11.5), Vitrel::Palette::textQuaternary, page);
    m_hint->setObjectName(QStringLiteral("hint"));
    m_hint->setFixed(true);
    m_bar->addWidget(m_hint);
    m_bar->addStretch(1);
    column->addLayout(m_bar);
    // A page built after the last resize gets no resizeEvent of the pane, so the direction has to
    // be set here.
    arrangeBar(width());

    // Captures a copy, so the signal carries this page's conversation and not a reference into
    // m_conversation, which setConversation may replace.
    const auto analyze = [this, conversation] { Q_EMIT analyzeRequested(conversation); };
    connect(m_button, &QAbstractButton::clicked, this, analyze);
    // Qt tells the main Return key from the keypad's Enter, so each needs a shortcut. They belong
    // to the page: left alive after it, they would still emit the old conversation.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, page);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, analyze);
    }
    return page;
}

} // namespace qv
