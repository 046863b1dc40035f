/*
 * Shows the conversations of a filter model under a search field, and lets the user select one or
 * ask for its analysis. Typing and the clear button both go through setSearch, which brings field,
 * button and model into line. The selection lives in the model behind the filter, not in the view,
 * and changes through setSelection whether by click, arrow key or menu. refreshContent picks
 * spinner, note or list from the loading flag, the failure and the row count, and is called when
 * one of them changes. The model is held by reference and has to outlive the widget.
 */
#include "ui/library/ConversationList.h"

#include "core/util/Broadcasts.h"
#include "ui/design/Eyebrow.h"
#include "ui/design/FieldChrome.h"
#include "ui/design/FocusMark.h"
#include "ui/design/Hairline.h"
#include "ui/design/OverlayScrollBar.h"
#include "ui/design/PlainWidgets.h"
#include "ui/design/Spinner.h"
#include "ui/design/Vitrel.h"
#include "ui/library/ConversationRowDelegate.h"
#include "ui/library/LibraryGlyphs.h"

#include <algorithm>

#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QStackedWidget>

namespace qv {

namespace {

using VitrelUI::fillBackground;
using VitrelUI::plainLabel;

// The search row: symbol, field and clear button in one chrome. The chrome follows the field's
// focus, since the field is not the chrome's direct content.
class SearchRow : public QWidget
{
public:
    // The field and the button come with another parent; adding them to the layout makes them
    // children of this row.
    SearchRow(QLineEdit* field, QWidget* clear, QWidget* parent)
        : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(
            new LibraryGlyphs::GlyphLabel(LibraryGlyphs::Glyph::magnifier, 11, Vitrel::Palette::textQuaternary, this));
        row->addWidget(field, 1);
        row->addWidget(clear);
    }
};

} // namespace

ConversationList::ConversationList(ConversationFilterModel& rows, QWidget* parent)
    : QWidget(parent)
    , m_rows(rows)
{
    fillBackground(this, Vitrel::Palette::shell);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(18, 18, 18, 12);
    headerColumn->setSpacing(10);
    headerColumn->addWidget(
        new VitrelUI::Eyebrow(QStringLiteral("On this computer"), Vitrel::Palette::cool, 12, 0.04, header));
    m_counts = plainLabel(QString(), Vitrel::Typography::body(12.5), Vitrel::Palette::textTertiary, header);
    headerColumn->addWidget(m_counts);

    m_field = new QLineEdit(header);
    m_field->setPlaceholderText(QStringLiteral("Search conversations"));
    m_field->setFont(Vitrel::Typography::body(13));
    m_field->setFrame(false);
    QPalette fieldPalette = m_field->palette();
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    fieldPalette.setColor(QPalette::Text, Vitrel::Palette::textShell);
    fieldPalette.setColor(QPalette::PlaceholderText, Vitrel::Palette::textQuaternary);
    m_field->setPalette(fieldPalette);
    m_clear = new LibraryGlyphs::GlyphButton(
        LibraryGlyphs::Glyph::clearCircle, 11, Vitrel::Palette::textQuaternary, header);
    m_clear->setToolTip(QStringLiteral("Clear"));
    m_clear->hide();
    m_chrome = new VitrelUI::FieldChrome(new SearchRow(m_field, m_clear, header), header);
    headerColumn->addWidget(m_chrome);
    column->addWidget(header);
    column->addWidget(new VitrelUI::Hairline(this));

    // The order of adding fixes the page numbers that refreshContent uses: 0 spinner, 1 note, 2
    // list.
    m_stack = new QStackedWidget(this);
    auto* spinnerPage = new QWidget(m_stack);
    auto* spinnerColumn = new QVBoxLayout(spinnerPage);
    spinnerColumn->addStretch(1);
    spinnerColumn->addWidget(new VitrelUI::Spinner(Vitrel::Palette::cool, spinnerPage), 0, Qt::AlignCenter);
    spinnerColumn->addStretch(1);
    m_stack->addWidget(spinnerPage);

    auto* notePage = new QWidget(m_stack);
    auto* noteColumn = new QVBoxLayout(notePage);
    noteColumn->setContentsMargins(18, 0, 18, 0);
    auto* note = plainLabel(QString(), Vitrel::Typography::body(12.5), Vitrel::Palette::textTertiary, notePage);
    // refreshContent finds the label by this name, so the two strings have to stay equal.
    note->setObjectName(QStringLiteral("note"));
    noteColumn->addStretch(1);
    noteColumn->addLayout(LibraryGlyphs::centredWrapping(note, 260));
    noteColumn->addStretch(1);
    m_stack->addWidget(notePage);

    m_list = new QListView(m_stack);
    m_list->setModel(&m_rows);
    m_delegate = new ConversationRowDelegate(m_list);
    m_list->setItemDelegate(m_delegate);
    // Rows are all one height: the view can lay out thousands without measuring each.
    m_list->setUniformItemSizes(true);
    // The view's own selection is off because the selected id is kept in the model, where it can
    // also name a conversation the filter leaves out.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFrameShape(QFrame::NoFrame);
    VitrelUI::OverlayScrollBar::install(m_list);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Tab reaches the list and marks it; a click on a row leaves the keyboard in the search field. Up
    // and Down step the selection from either, Return analyses the selected conversation.
    VitrelUI::FocusMark::install(m_list, Vitrel::Radius::tick, m_list->viewport());
    m_list->setFocusPolicy(Qt::TabFocus);
    m_list->installEventFilter(this);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    QPalette listPalette = m_list->palette();
    listPalette.setColor(QPalette::Base, Vitrel::Palette::shell);
    m_list->setPalette(listPalette);
    m_list->viewport()->setAutoFillBackground(true);
    m_list->viewport()->setPalette(listPalette);
    m_stack->addWidget(m_list);
    column->addWidget(m_stack, 1);

    // textEdited reports only the user's typing, so the setText inside setSearch does not come
    // back here.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) { setSearch(text); });
    connect(m_clear, &QAbstractButton::clicked, this, [this] { setSearch({}); });
    m_field->installEventFilter(this);

    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { select(m_rows.at(index.row()).id); });
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        // The copy is taken before select, whose listeners run first, so the row clicked is the
        // one analysed.
        const ChatDatabase::Conversation conversation = m_rows.at(index.row());
        select(conversation.id);
        Q_EMIT analyzeRequested(conversation);
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = m_list->indexAt(at);
        if (!index.isValid())
            return;
        // popup returns at once, so the menu lives on the heap and deletes itself on closing;
        // otherwise each right click would leave one behind as a child of the list.
        QMenu* menu = menuFor(index.row(), this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_list->viewport()->mapToGlobal(at));
    });
    // A filter change or newly read conversations can empty or fill the list, and with it change
    // the page to show.
    connect(&m_rows, &QAbstractItemModel::modelReset, this, &ConversationList::refreshContent);
    connect(&m_rows, &QAbstractItemModel::rowsInserted, this, &ConversationList::refreshContent);
    connect(&m_rows, &QAbstractItemModel::rowsRemoved, this, &ConversationList::refreshContent);
    connect(&m_rows, &QAbstractItemModel::layoutChanged, this, &ConversationList::refreshContent);

    // Find a Conversation reaches the list only while it is on screen.
    connect(&Broadcasts::instance(), &Broadcasts::commandFocusSearch, this, [this] {
        if (isVisible())
            focusSearch();
    });

    setSearch(m_rows.search());
    refreshContent();
}

void ConversationList::setTotals(qint64 total, qint64 totalMessages)
{
    m_total = total;
    m_totalMessages = totalMessages;
    m_counts->setText(countsText());
}

void ConversationList::setLoading(bool loading)
{
    m_loading = loading;
    refreshContent();
}

void ConversationList::setFailure(const std::optional<QString>& failure)
{
    m_failure = failure;
    refreshContent();
}

QString ConversationList::search() const
{
    return m_rows.search();
}

void ConversationList::setSearch(const QString& search)
{
    // Compared before the model is updated, as afterwards the two would be equal and searchChanged
    // would not be sent.
    const bool changed = search != m_rows.search();
    // Setting equal text again would move the cursor to the end while the user types in the
    // middle.
    if (m_field->text() != search)
        m_field->setText(search);
    m_clear->setVisible(!search.isEmpty());
    m_rows.setSearch(search);
    refreshContent();
    if (changed)
        Q_EMIT searchChanged(search);
}

void ConversationList::setSelection(std::optional<qint64> id)
{
    // Stops repeated signals, for example on the second click of a double click.
    if (id == selection())
        return;
    m_rows.conversations().setSelection(id);
    if (id) {
        // A conversation the filter hides has no row; it is selected all the same, but nothing is
        // scrolled.
        const int row = m_rows.rowOf(*id);
        if (row >= 0)
            m_list->scrollTo(m_rows.index(row, 0), QAbstractItemView::EnsureVisible);
    }
    Q_EMIT selectionChanged();
}

void ConversationList::select(qint64 id)
{
    setSelection(id);
}

// Moves the selection by delta rows and stops at the ends: with 5 rows and the last one selected,
// step(1) stays on row 4 and still returns true. With nothing selected, or a selection the filter
// hides, down starts at row 0 and up at row 4. False means there are no rows, and eventFilter then
// lets the key through.
bool ConversationList::step(int delta)
{
    const int count = m_rows.rowCount();
    if (count == 0)
        return false;
    const int current = selection() ? m_rows.rowOf(*selection()) : -1;
    int next;
    if (current >= 0)
        next = std::clamp(current + delta, 0, count - 1);
    else
        next = delta < 1 ? count - 1 : 0;
    select(m_rows.at(next).id);
    return true;
}

void ConversationList::focusSearch()
{
    m_field->setFocus(Qt::ShortcutFocusReason);
    // Needed when the field already has the focus, as then no FocusIn arrives for eventFilter to
    // act on.
    m_chrome->setFocused(true);
}

bool ConversationList::isSearchFocused() const
{
    return m_field->hasFocus();
}

bool ConversationList::isClearShown() const
{
    // Asks for the button's own flag, as isVisible would be false while the window is not shown.
    return !m_clear->isHidden();
}

QMenu* ConversationList::menuFor(int row, QWidget* parent)
{
    // The actions keep this copy, so they act on the conversation the menu was opened for even if
    // the rows change meanwhile.
    const ChatDatabase::Conversation conversation = m_rows.at(row);
    auto* menu = new QMenu(parent);
    connect(menu->addAction(QStringLiteral("Analyze…")), &QAction::triggered, this, [this, conversation] {
        select(conversation.id);
        Q_EMIT analyzeRequested(conversation);
    });
    connect(menu->addAction(QStringLiteral("Copy Name")), &QAction::triggered, this, [conversation] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(conversation.displayName);
    });
    return menu;
}

QString ConversationList::countsText() const
{
    if (m_total <= 0)
        return QStringLiteral("Reading…");
    // Only the message count is grouped by locale: 1200 and 45000 read as 1200 threads and, in
    // English, 45,000 messages.
    return QString::number(m_total) + QStringLiteral(" threads · ") + QLocale().toString(m_totalMessages)
        + QStringLiteral(" messages");
}

QString ConversationList::noteText() const
{
    switch (m_content) {
    case Content::failed:
        return m_failure.value_or(QString());
    case Content::empty:
        return m_rows.search().isEmpty() ? QStringLiteral("No conversations found.")
                                         : QStringLiteral("Nothing matches “") + m_rows.search() + QStringLiteral("”.");
    default:
        return {};
    }
}

void ConversationList::refreshContent()
{
    // The order of the tests decides: loading counts only while there are no rows, so a reload
    // leaves the list on screen, and a failure goes before any rows still held.
    const bool empty = m_rows.rowCount() == 0;
    if (m_loading && empty)
        m_content = Content::loading;
    else if (m_failure)
        m_content = Content::failed;
    else if (!empty)
        m_content = Content::rows;
    else
        m_content = Content::empty;

    switch (m_content) {
    case Content::loading:
        m_stack->setCurrentIndex(0);
        break;
    case Content::failed:
    case Content::empty:
        m_stack->widget(1)->findChild<QLabel*>(QStringLiteral("note"))->setText(noteText());
        m_stack->setCurrentIndex(1);
        break;
    case Content::rows:
        m_stack->setCurrentIndex(2);
        break;
    }
    m_counts->setText(countsText());
}

bool ConversationList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_chrome->setFocused(event->type() == QEvent::FocusIn);
    // Up and Down step the selection from the field and from the list; Return in the list analyses it.
    if ((watched == m_field || watched == m_list) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // A step that worked consumes the key, so the watched widget's own arrow handling does not
        // run; with no rows the key passes on to it.
        if (key == Qt::Key_Down || key == Qt::Key_Up)
            return step(key == Qt::Key_Down ? 1 : -1);
        // Return is consumed whenever there is a selection, but a selection the filter hides has
        // no row and sends no request.
        if (watched == m_list && (key == Qt::Key_Return || key == Qt::Key_Enter) && selection()) {
            if (const int row = m_rows.rowOf(*selection()); row >= 0)
                Q_EMIT analyzeRequested(m_rows.at(row));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qv
