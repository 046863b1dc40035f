/*
 * Shows a mail model's correspondents as a searchable list and opens an analysis sheet for a
 * chosen one. Changed correspondents and search edits lead to refilter, which rebuilds the rows,
 * and then to refresh, which picks the body page; refresh reads what refilter produced, so that
 * order matters. The highlight is remembered by address in m_current, not by row, so it outlives a
 * rebuild. Clicks, Return and the context menu end in analyze, which keeps one sheet open at a
 * time; closeSheet and finishRead take it down again.
 */
#include "ui/library/MailView.h"

#include "core/analysis/AnalyzeModel.h"
#include "core/library/MailModel.h"
#include "core/util/Broadcasts.h"
#include "ui/analysis/AnalyzeSheet.h"
#include "ui/design/Eyebrow.h"
#include "ui/design/FieldChrome.h"
#include "ui/design/FocusMark.h"
#include "ui/design/Hairline.h"
#include "ui/design/OverlayScrollBar.h"
#include "ui/design/PlainWidgets.h"
#include "ui/design/SheetHost.h"
#include "ui/design/Spinner.h"
#include "ui/design/TextLine.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"
#include "ui/library/LibraryGlyphs.h"
#include "ui/library/MailListModel.h"
#include "ui/library/MailRowDelegate.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedWidget>

namespace qv {

namespace {

namespace P = Vitrel::Palette;
namespace T = Vitrel::Typography;

using VitrelUI::fillBackground;
using VitrelUI::plainLabel;

} // namespace

// The model is held by reference and must outlive the view. Header and body are built before the
// first refilter and refresh, because those two touch widgets from both.
MailView::MailView(MailModel& model, FinishAction onFinished, Action onShowReads, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_onFinished(std::move(onFinished))
    , m_onShowReads(std::move(onShowReads))
    , m_analyze(new AnalyzeModel(this))
{
    fillBackground(this, P::background);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(new VitrelUI::Hairline(this));
    layout->addWidget(buildBody(), 1);

    connect(&m_model, &MailModel::correspondentsChanged, this, [this] {
        refilter();
        refresh();
    });
    connect(&m_model, &MailModel::isLoadingChanged, this, &MailView::refresh);
    connect(&m_model, &MailModel::scannedChanged, this, &MailView::refresh);
    connect(&m_model, &MailModel::failureChanged, this, &MailView::refresh);
    connect(&Broadcasts::instance(), &Broadcasts::commandFocusSearch, this, [this] {
        // Only while the field is on screen: a hidden tab or a short list has nothing to focus.
        if (m_searchBox->isVisible())
            m_searchEdit->setFocus(Qt::ShortcutFocusReason);
    });
    refilter();
    refresh();
}

// A host already gone leaves m_host null. Deleting it in the destructor's body, while the members
// still exist, matters because its destroyed signal runs a lambda that writes m_selection.
MailView::~MailView()
{
    // The sheet's actions point back here; end it with the view.
    if (m_host)
        delete m_host.data();
}

QWidget* MailView::buildHeader()
{
    auto* header = new QWidget(this);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(28, 26, 28, 16);
    column->setSpacing(10);
    column->addWidget(new VitrelUI::Eyebrow(QStringLiteral("Also on this computer"), P::cool, 12, 0.04, header));
    auto* title = new VitrelUI::TextLine(QStringLiteral("Email"), header);
    title->setTextFont(T::tracked(T::display(30), Vitrel::Typography::displayTracking(30)));
    title->setColor(P::textShell);
    column->addWidget(title);
    m_headerLine = new VitrelUI::WrappedText(QString(), T::body(13), P::readingCopy, 0, header);
    column->addWidget(m_headerLine);

    auto* row = new QWidget(header);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(8);
    rowLayout->addWidget(new LibraryGlyphs::GlyphLabel(LibraryGlyphs::Glyph::magnifier, 11, P::textQuaternary, row), 0,
        Qt::AlignVCenter);
    m_searchEdit = new QLineEdit(row);
    m_searchEdit->setPlaceholderText(QStringLiteral("Search people or addresses"));
    m_searchEdit->setFont(T::body(13));
    m_searchEdit->setFrame(false);
    QPalette palette = m_searchEdit->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, P::textShell);
    palette.setColor(QPalette::PlaceholderText, P::textQuaternary);
    m_searchEdit->setPalette(palette);
    rowLayout->addWidget(m_searchEdit, 1);
    m_clear = new LibraryGlyphs::GlyphButton(LibraryGlyphs::Glyph::clearCircle, 11, P::textQuaternary, row);
    m_clear->setToolTip(QStringLiteral("Clear"));
    m_clear->setAccessibleName(QStringLiteral("Clear"));
    rowLayout->addWidget(m_clear, 0, Qt::AlignVCenter);
    // The field sits 4 points lower than the column's spacing puts it; the wrapper is what hides.
    m_searchBox = new QWidget(header);
    auto* box = new QHBoxLayout(m_searchBox);
    box->setContentsMargins(0, 4, 0, 0);
    m_searchChrome = new VitrelUI::FieldChrome(row, m_searchBox);
    m_searchChrome->setMaximumWidth(360);
    // The field takes up to its maximum; only what is left goes to the stretch after it.
    box->addWidget(m_searchChrome, 1);
    box->addStretch(0);
    column->addWidget(m_searchBox);
    m_searchEdit->installEventFilter(this);

    // Typing, setSearch and the clear button all come through this signal. Setting the text the
    // field already has emits nothing, so no rebuild follows.
    connect(m_searchEdit, &QLineEdit::textChanged, this, [this] {
        refilter();
        refresh();
    });
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_searchEdit->clear(); });
    return header;
}

// Builds the four pages once; refresh later switches between them and fills in texts. The message
// page serves three states: not set up, nothing found and nothing matching.
QWidget* MailView::buildBody()
{
    m_stack = new QStackedWidget(this);

    m_messagePage = new QWidget(m_stack);
    auto* message = new QVBoxLayout(m_messagePage);
    message->setSpacing(9);
    message->addStretch(1);
    m_messageTitle = plainLabel(QString(), T::title(15), P::textSecondary, m_messagePage);
    message->addLayout(LibraryGlyphs::centredWrapping(m_messageTitle, 560));
    m_messageNote = plainLabel(QString(), T::body(12.5), P::textQuaternary, m_messagePage);
    message->addLayout(LibraryGlyphs::centredWrapping(m_messageNote, 340));
    message->addStretch(1);
    m_stack->addWidget(m_messagePage);

    m_scanningPage = new QWidget(m_stack);
    auto* scanning = new QVBoxLayout(m_scanningPage);
    scanning->setSpacing(12);
    scanning->addStretch(1);
    scanning->addWidget(new VitrelUI::Spinner(P::cool, m_scanningPage), 0, Qt::AlignHCenter);
    QLabel* scanningText = plainLabel(QString(), T::body(12.5), P::textTertiary, m_scanningPage);
    scanningText->setText(QStringLiteral("Scanning your mailboxes…"));
    scanning->addWidget(scanningText, 0, Qt::AlignHCenter);
    scanning->addStretch(1);
    m_stack->addWidget(m_scanningPage);

    m_failedPage = new QWidget(m_stack);
    auto* failed = new QVBoxLayout(m_failedPage);
    failed->addStretch(1);
    m_failedNote = plainLabel(QString(), T::body(12.5), P::textTertiary, m_failedPage);
    failed->addLayout(LibraryGlyphs::centredWrapping(m_failedNote, 340));
    failed->addStretch(1);
    m_stack->addWidget(m_failedPage);

    m_list = new QListView(m_stack);
    m_listModel = new MailListModel(m_list);
    m_delegate = new MailRowDelegate(m_list);
    m_list->setModel(m_listModel);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    // The view measures one row and takes it for all, which keeps long lists quick; this holds
    // because the delegate's sizeHint ignores the index.
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->verticalScrollBar()->setSingleStep(MailRowDelegate::rowHeight() / 2);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    VitrelUI::OverlayScrollBar::install(m_list);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, moves would arrive only while a mouse button is held, and the hover look
    // would not follow the pointer.
    m_list->setMouseTracking(true);
    m_list->setContextMenuPolicy(Qt::NoContextMenu);
    // Tab reaches the list and marks it, as the Messages list; Up, Down and Return act there too.
    VitrelUI::FocusMark::install(m_list, Vitrel::Radius::tick, m_list->viewport());
    QPalette listPalette = m_list->palette();
    listPalette.setColor(QPalette::Base, P::background);
    m_list->setPalette(listPalette);
    // Mouse events go to the viewport and keys to the list itself, so both need the filter.
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);
    // setModel installs a new selection model, so this connection has to come after it. An invalid
    // index is ignored: a highlight lost to a search or a reset must not erase the remembered
    // address.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        if (index.isValid())
            m_current = index.data(MailListModel::IdRole).toString();
    });
    m_stack->addWidget(m_list);
    return m_stack;
}

QString MailView::headerLine() const
{
    const QList<MailStore::Correspondent>& all = m_model.correspondents();
    if (all.isEmpty())
        return QStringLiteral("Mail is read from the Library folder copied into your home folder — no extra step.");
    return QString::number(all.size()) + QStringLiteral(" correspondents · ") + QLocale().toString(m_model.scanned())
        + QStringLiteral(" messages");
}

QString MailView::search() const
{
    return m_searchEdit->text();
}

void MailView::setSearch(const QString& text)
{
    m_searchEdit->setText(text);
}

bool MailView::isSearchShown() const
{
    // isHidden asks about the box's own flag, so the answer holds even while the whole tab is off
    // screen, when isVisible would be false.
    return !m_searchBox->isHidden();
}

// Setting the rows resets the list model, which drops the highlight; setCurrent then finds it
// again by address. An address at row 7 may now be at row 2, or not listed at all, in which case
// it stays remembered and is highlighted again once a later search lists it.
void MailView::refilter()
{
    m_shown = MailModel::matching(m_model.correspondents(), m_searchEdit->text());
    m_listModel->setCorrespondents(m_shown);
    setCurrent(m_current);
}

// Picks the first state that applies, so the order of the tests is part of the behaviour. Loading
// covers up rows or a failure the model still holds, and an empty model is tested before an empty
// m_shown, since the first causes the second too.
void MailView::refresh()
{
    m_headerLine->setText(headerLine());
    // Measured on the whole list, so narrowing the search can't hide the field being typed in: 8
    // correspondents hide it, 9 show it.
    m_searchBox->setVisible(m_model.correspondents().size() >= searchThreshold);
    m_clear->setVisible(!m_searchEdit->text().isEmpty());

    if (!m_model.isAvailable()) {
        m_body = Body::notSetUp;
        showMessage(QStringLiteral("Apple Mail isn't set up on this computer."),
            QStringLiteral("Quorvel reads the Mail folder of a Mac's Library copied into your home folder. Put it at "
                           "~/Library/Mail and it will appear here."));
    } else if (m_model.isLoading()) {
        m_body = Body::scanning;
        m_stack->setCurrentWidget(m_scanningPage);
    } else if (m_model.failure()) {
        m_body = Body::failed;
        m_failedNote->setText(*m_model.failure());
        m_stack->setCurrentWidget(m_failedPage);
    } else if (m_model.correspondents().isEmpty()) {
        m_body = Body::nothingFound;
        showMessage(QStringLiteral("No conversations found in Mail."),
            QStringLiteral("Quorvel looks for people you've exchanged at least five messages with, so receipts and "
                           "newsletters stay out of the way."));
    } else if (m_shown.isEmpty()) {
        m_body = Body::nothingMatches;
        showMessage(QStringLiteral("Nothing matches “") + m_searchEdit->text() + QStringLiteral("”."),
            QStringLiteral("Search looks at names and addresses."));
    } else {
        m_body = Body::list;
        m_stack->setCurrentWidget(m_list);
    }
}

void MailView::showMessage(const QString& title, const QString& note)
{
    m_messageTitle->setText(title);
    m_messageNote->setText(note);
    m_stack->setCurrentWidget(m_messagePage);
}

// Remembers the address even when it isn't listed, so m_current may name a row that isn't there;
// code that needs a row must ask rowOf, as step and the Return key do. An empty id clears the
// highlight. `id` may refer to m_current itself, as it does when refilter calls.
void MailView::setCurrent(const std::optional<QString>& id)
{
    m_current = id;
    const std::optional<int> row = id ? m_listModel->rowOf(*id) : std::nullopt;
    if (!row) {
        m_list->selectionModel()->clear();
        m_current = id;
        return;
    }
    const QModelIndex index = m_listModel->index(*row);
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_list->scrollTo(index, QAbstractItemView::EnsureVisible);
}

bool MailView::step(int delta)
{
    if (m_shown.isEmpty())
        return false;
    const std::optional<int> found = m_current ? m_listModel->rowOf(*m_current) : std::nullopt;
    const int last = int(m_shown.size()) - 1;
    // With five rows, step(1) from row 3 goes to row 4 and then stays there, as the result is
    // clamped to 0..4. A remembered address that is filtered out counts as no highlight: step(1)
    // then picks row 0 and step(-1) row 4.
    const int next = found ? std::clamp(*found + delta, 0, last) : (delta < 1 ? last : 0);
    setCurrent(m_shown.at(next).id);
    return true;
}

// While a sheet is open, further requests are dropped, with the host pointer as the guard. The
// analysis model is reset before the new sheet is made, so the sheet doesn't start on the last
// read's state.
void MailView::analyze(const MailStore::Correspondent& correspondent)
{
    if (m_host)
        return;
    m_analyze->reset();
    m_selection = correspondent;
    setCurrent(correspondent.id);

    QPointer<MailView> self(this);
    // The addresses are read when the run starts, so a scan in between that learnt the signed-in
    // address is taken into account.
    AnalyzeSheet::Run run = [self, correspondent]() -> QCoro::Task<void> {
        // The lambda is no coroutine itself: it hands copies to runRead, whose parameters live in
        // the coroutine's frame, so a suspended run doesn't depend on this closure. With the view
        // gone, the null model ends the run at once.
        if (!self)
            return runRead(nullptr, correspondent, {});
        return runRead(self->m_analyze, correspondent, self->m_model.myAddresses());
    };
    auto* sheet = new AnalyzeSheet(
        correspondent.displayName, correspondent.messageCount, std::move(run), *m_analyze, m_onShowReads, true,
        [self] {
            if (self)
                self->closeSheet();
        },
        [self](const QString& jobId) {
            if (self)
                self->finishRead(jobId);
        });
    m_host
        = VitrelUI::SheetHost::present(this, sheet, AnalyzeSheet::preferredSheetSize(), [sheet] { sheet->cancel(); });
    // Covers a host that goes by another way than closeSheet or finishRead, so selection() doesn't
    // name someone whose sheet is gone.
    connect(m_host, &QObject::destroyed, this, [this] { m_selection.reset(); });
}

// Arguments are taken by value because a reference could dangle once the coroutine suspends.
QCoro::Task<void> MailView::runRead(
    QPointer<AnalyzeModel> model, MailStore::Correspondent correspondent, QSet<QString> myAddresses)
{
    if (!model)
        co_return;
    co_await model->analyzeMail(std::move(correspondent), std::move(myAddresses));
}

// Clears the selection at once; the host goes later, through the event loop, and until then
// analyze still sees it and returns.
void MailView::closeSheet()
{
    m_selection.reset();
    endSheet();
}

void MailView::finishRead(const QString& jobId)
{
    m_selection.reset();
    endSheet();
    if (m_onFinished)
        m_onFinished(jobId);
}

void MailView::endSheet()
{
    if (!m_host)
        return;
    // The sheet's own button calls this, so its content is removed once that call has returned;
    // the host closes when its content goes.
    if (QWidget* content = m_host->content())
        content->deleteLater();
    else
        m_host->deleteLater();
}

bool MailView::eventFilter(QObject* watched, QEvent* event)
{
    // The chrome wraps the whole search row, so it learns the edit's focus from here.
    if (watched == m_searchEdit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_searchChrome->setFocused(event->type() == QEvent::FocusIn);
    if (event->type() == QEvent::KeyPress && (watched == m_searchEdit || watched == m_list)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The arrows move the list's highlight while the focus stays in the field. In the list
        // itself they are left to the view and reach m_current through currentChanged. With
        // nothing listed, step returns false and the field gets the key.
        if (watched == m_searchEdit && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up))
            return step(key->key() == Qt::Key_Down ? 1 : -1);
        // Return needs a highlight that is actually listed: a remembered address that the search
        // filters out finds no row, and the key goes on to the widget.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_body == Body::list && m_current) {
            if (const std::optional<int> row = m_listModel->rowOf(*m_current)) {
                analyze(m_listModel->at(*row));
                return true;
            }
        }
    }
    if (watched == m_list->viewport())
        return handleViewportEvent(event) || QWidget::eventFilter(watched, event);
    return QWidget::eventFilter(watched, event);
}

// Tracks hover and press for a button that is only painted. Returning true keeps the event from
// the list view: a press on the button is taken, so it doesn't select the row by itself, while
// moves and single presses elsewhere pass on so that ordinary selection works.
bool MailView::handleViewportEvent(QEvent* event)
{
    const auto setPressed = [this](const QModelIndex& index) {
        m_delegate->setPressed(index);
        m_list->viewport()->update();
    };
    switch (event->type()) {
    case QEvent::MouseMove: {
        const QPoint position = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = m_list->indexAt(position);
        const bool onButton
            = index.isValid() && MailRowDelegate::buttonRect(m_list->visualRect(index)).contains(position);
        m_delegate->setHovered(onButton ? index : QModelIndex());
        m_list->viewport()->update();
        return false;
    }
    case QEvent::Leave:
        m_delegate->setHovered(QModelIndex());
        m_list->viewport()->update();
        return false;
    // Qt sends the second of two quick presses as a double-click, so both types are handled
    // together; on the button it counts as another press.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint position = mouse->position().toPoint();
        const QModelIndex index = m_list->indexAt(position);
        if (!index.isValid() || mouse->button() != Qt::LeftButton)
            return false;
        if (MailRowDelegate::buttonRect(m_list->visualRect(index)).contains(position)) {
            setPressed(index);
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            // The first click of it has highlighted the row already.
            analyze(m_listModel->at(index.row()));
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        // Copied, since pressed() returns a reference to the member that the next call clears. A
        // model reset while the button is held invalidates the index, and the release then does
        // nothing here.
        const QPersistentModelIndex pressed = m_delegate->pressed();
        if (!pressed.isValid())
            return false;
        setPressed(QModelIndex());
        const QPoint position = static_cast<QMouseEvent*>(event)->position().toPoint();
        // Fires only if the pointer is still on the same row's button. Let go elsewhere, the press
        // is dropped, and the event is still consumed because the view didn't see the press that
        // began it.
        if (m_list->indexAt(position) == pressed
            && MailRowDelegate::buttonRect(m_list->visualRect(pressed)).contains(position))
            analyze(m_listModel->at(pressed.row()));
        return true;
    }
    case QEvent::ContextMenu:
        openContextMenu(static_cast<QContextMenuEvent*>(event)->pos());
        return true;
    default:
        return false;
    }
}

void MailView::openContextMenu(const QPoint& position)
{
    const QModelIndex index = m_list->indexAt(position);
    if (!index.isValid())
        return;
    // A copy, because menu.exec runs an event loop in which new rows may replace the one that at()
    // refers to.
    const MailStore::Correspondent correspondent = m_listModel->at(index.row());
    QMenu menu(this);
    menu.addAction(QStringLiteral("Analyze…"), this, [this, correspondent] {
        setCurrent(correspondent.id);
        analyze(correspondent);
    });
    menu.addAction(QStringLiteral("Copy Address"), this, [correspondent] {
        QApplication::clipboard()->clear();
        QApplication::clipboard()->setText(correspondent.id);
    });
    menu.exec(m_list->viewport()->mapToGlobal(position));
}

} // namespace qv
