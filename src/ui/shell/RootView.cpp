#include "ui/shell/RootView.h"

#include "core/analysis/ParticipantResolveModel.h"
#include "core/api/AuthAPI.h"
#include "core/api/QuorvelAPI.h"
#include "core/api/SessionStore.h"
#include "core/library/HistoryModel.h"
#include "core/library/LibraryModel.h"
#include "core/library/MailModel.h"
#include "core/shell/AppAnalytics.h"
#include "core/shell/AutoUpdate.h"
#include "ui/analysis/FileImportView.h"
#include "ui/analysis/ParticipantResolveSheet.h"
#include "ui/design/FocusMark.h"
#include "ui/design/SheetHost.h"
#include "ui/design/Vitrel.h"
#include "ui/library/HistoryView.h"
#include "ui/library/LibraryView.h"
#include "ui/library/MailView.h"
#include "ui/library/PermissionView.h"
#include "ui/shell/AccountView.h"
#include "ui/shell/ReportWindow.h"
#include "ui/shell/ShellStyle.h"
#include "ui/shell/SidebarView.h"
#include "ui/shell/SignInView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QStackedWidget>

namespace qv {

namespace {

// Keeps the models alive until the start-up sequence has finished with them.
QCoro::Task<void> startKeepingAlive(
    std::shared_ptr<SessionStore> session, std::shared_ptr<HistoryModel> history, std::shared_ptr<RootModel> model)
{
    try {
        QCoro::Task<void> start = model->start();
        co_await start;
    } catch (...) {
    }
    Q_UNUSED(session);
    Q_UNUSED(history);
}

// Where the keyboard starts on a page: its first list that takes the keyboard, else the field that
// searches and steers a list, else the page itself, where no key acts.
QWidget* startOf(QWidget* page)
{
    QWidget* field = nullptr;
    for (QWidget* widget = page->nextInFocusChain(); widget && widget != page; widget = widget->nextInFocusChain()) {
        if (!page->isAncestorOf(widget) || !widget->isVisibleTo(page) || !widget->isEnabled())
            continue;
        if (qobject_cast<QAbstractItemView*>(widget) && (widget->focusPolicy() & Qt::TabFocus))
            return widget;
        if (!field && qobject_cast<QLineEdit*>(widget))
            field = widget;
    }
    return field ? field : page;
}

QWidget* makeProgress(QWidget* parent)
{
    auto* page = new QWidget(parent);
    ShellStyle::fillBackground(page, Vitrel::Palette::background);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QProgressBar(page);
    bar->setRange(0, 0); // indeterminate
    bar->setTextVisible(false);
    bar->setFixedSize(160, 4);
    layout->addWidget(bar, 0, Qt::AlignCenter);
    return page;
}

} // namespace

RootView::RootView(QWidget* parent)
    : RootView(Environment(), parent)
{
}

RootView::RootView(Environment environment, QWidget* parent)
    : QWidget(parent)
    , m_api(environment.api ? environment.api : &QuorvelAPI::shared())
{
    m_session = std::make_shared<SessionStore>(AuthAPI(*m_api));
    m_history = std::make_shared<HistoryModel>(m_api, environment.clock ? *environment.clock : Clock::system());
    m_library = std::make_shared<LibraryModel>();
    m_mail = std::make_shared<MailModel>();
    // The library lists are this view's own unless a test stands in for them.
    RootModel::Hooks hooks = environment.hooks;
    if (!hooks.refreshAccess)
        hooks.refreshAccess = [library = m_library] { library->refreshAccess(); };
    if (!hooks.loadLibrary)
        hooks.loadLibrary = [library = m_library] { library->load(); };
    if (!hooks.loadMail)
        hooks.loadMail = [mail = m_mail](std::optional<QString> email) { mail->load(std::move(email)); };
    m_model = std::make_shared<RootModel>(*m_session, *m_history, hooks,
        environment.clock ? *environment.clock : Clock::system(),
        environment.sleeper ? *environment.sleeper : Sleeper::system());

    ShellStyle::fillBackground(this, Vitrel::Palette::background);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_screens = new QStackedWidget(this);
    layout->addWidget(m_screens);

    m_progress = makeProgress(m_screens);
    m_screens->addWidget(m_progress);

    // The form stays alive while signed in, so a sign-in that finishes after the switch still
    // completes its steps.
    m_signIn = new SignInView(*m_session, SignInView::Mode::signIn, {}, {}, systemUrlOpener(), m_screens);
    m_screens->addWidget(m_signIn);
    connect(m_signIn, &SignInView::signedIn, m_model.get(), &RootModel::signedIn);
    connect(m_signIn, &SignInView::sampleRequested, this, &RootView::sampleWindowRequested);

    m_signedIn = new QWidget(m_screens);
    auto* split = new QHBoxLayout(m_signedIn);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);
    m_sidebar = new SidebarView(*m_model, m_signedIn);
    split->addWidget(m_sidebar);
    m_detail = new QStackedWidget(m_signedIn);
    split->addWidget(m_detail, 1);
    m_screens->addWidget(m_signedIn);

    m_factories.insert(RootModel::Tab::conversations, [this] { return makeMessagesPage(); });
    m_factories.insert(RootModel::Tab::mail, [this] { return makeMailPage(); });
    m_factories.insert(RootModel::Tab::file, [this] { return makeFileImportPage(); });
    m_factories.insert(RootModel::Tab::reads, [this] { return makeHistoryView(); });
    m_factories.insert(
        RootModel::Tab::sample, [] { return new ReportWindow(QString::fromLatin1(ReportWindow::sampleJobId)); });
    m_factories.insert(RootModel::Tab::account, [this] { return makeAccountView(); });

    m_hasAccess = [library = m_library] { return library->hasAccess(); };
    // A permission granted in the system settings swaps the access page for the library at once.
    connect(
        m_library.get(), &LibraryModel::hasAccessChanged, this, [this] { rebuildTab(RootModel::Tab::conversations); });
    connect(m_model.get(), &RootModel::screenChanged, this, &RootView::route);
    connect(m_model.get(), &RootModel::tabChanged, this, &RootView::showSelectedTab);
    connect(m_model.get(), &RootModel::openReportWindow, this, &RootView::openReportWindow);
    connect(m_model.get(), &RootModel::accountEnded, this, &RootView::endAccount);
    route();
}

RootView::~RootView()
{
    closeResolveSheet();
}

void RootView::setTabPageFactory(RootModel::Tab tab, PageFactory factory)
{
    m_factories.insert(tab, std::move(factory));
    if (m_model->tab() == tab) {
        m_pageTab.reset();
        showSelectedTab();
    }
}

QWidget* RootView::tabPage(RootModel::Tab tab) const
{
    return m_pageTab == tab ? m_page.data() : nullptr;
}

QWidget* RootView::makeAccountView()
{
    AccountView::Environment accountEnvironment;
    accountEnvironment.api = m_api;
    auto* account = new AccountView(*m_session, *m_history, AutoUpdate::shared(), true, accountEnvironment);
    connect(account, &AccountView::signOutRequested, m_model.get(), &RootModel::signOut);
    return account;
}

QWidget* RootView::makeMessagesPage()
{
    if (!m_library->hasAccess())
        return new PermissionView(*m_library);
    RootModel* model = m_model.get();
    return new LibraryView(
        *m_library, [model](const QString& jobId) { model->readFinished(jobId, false); },
        [model] { model->showReads(); });
}

QWidget* RootView::makeMailPage()
{
    RootModel* model = m_model.get();
    auto* view = new MailView(
        *m_mail, [model](const QString& jobId) { model->readFinished(jobId, false); }, [model] { model->showReads(); });
    // The first look at the tab scans Mail; a list already scanned stays until Reload.
    if (m_mail->correspondents().isEmpty() && m_model->screen() == RootModel::Screen::signedIn)
        m_mail->load(m_session->email());
    return view;
}

QWidget* RootView::makeFileImportPage()
{
    RootModel* model = m_model.get();
    return new FileImportView(
        model->startOverNote(), [model](const QString& jobId) { model->readFinished(jobId, true); },
        [model] { model->showReads(); }, false, std::nullopt);
}

void RootView::rebuildTab(RootModel::Tab tab)
{
    if (m_model->tab() != tab)
        return;
    m_pageTab.reset();
    showSelectedTab();
}

HistoryView* RootView::makeHistoryView()
{
    HistoryModel& history = *m_history;
    const auto content = [&history] {
        return HistoryView::Content {
            .jobs = history.jobs(),
            .isLoading = history.isLoading(),
            .failure = history.failure(),
            .loadedAt = history.loadedAt(),
            .now = QDateTime::currentDateTime(),
        };
    };
    RootModel* model = m_model.get();
    HistoryView::Actions actions;
    actions.onOpen = [this](const JobSummary& job) { Q_EMIT openReportWindow(job.jobId); };
    actions.onResolveParticipants = [this](const JobSummary& job) { resolveParticipants(job.jobId); };
    actions.onStartOver = [model](const JobSummary& job) { model->startOverWith(job); };
    actions.onDelete = [model](const JobSummary& job) { model->deleteRead(job.jobId); };
    actions.onReload = [model] { model->reloadHistory(); };
    actions.onStartFirstRead = [this, model] { model->startFirstRead(m_hasAccess && m_hasAccess()); };
    auto* view = new HistoryView(content(), std::move(actions), true);
    connect(&history, &HistoryModel::changed, view, [view, content] { view->setContent(content()); });
    return view;
}

void RootView::resolveParticipants(const QString& jobId)
{
    closeResolveSheet();
    const ParticipantResolveModel::TrackEvent track = [](const QString& event) {
        if (const std::optional<AppAnalytics::Milestone> milestone = AppAnalytics::milestoneFromName(event))
            AppAnalytics::track(*milestone);
    };
    auto* model = new ParticipantResolveModel(jobId, *m_api, track, this);
    m_resolving = model;
    RootModel* root = m_model.get();
    auto* sheet = new ParticipantResolveSheet(
        *model, [this] { closeResolveSheet(); }, [root] { root->reloadHistory(); });
    m_resolveHost = VitrelUI::SheetHost::present(this, sheet,
        QSize(ParticipantResolveSheet::sheetWidth, ParticipantResolveSheet::sheetHeight),
        [this] { closeResolveSheet(); });
}

void RootView::closeResolveSheet()
{
    // Both go later: this may run inside one of the sheet's own buttons. The sheet goes first, as it
    // shows the model.
    if (m_resolveHost) {
        m_resolveHost->close();
        m_resolveHost = nullptr;
    }
    if (m_resolving) {
        m_resolving->deleteLater();
        m_resolving = nullptr;
    }
}

QWidget* RootView::currentScreen() const
{
    return m_screens->currentWidget();
}

void RootView::start()
{
    if (m_started)
        return;
    m_started = true;
    startKeepingAlive(m_session, m_history, m_model);
}

void RootView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    start();
}

void RootView::endAccount()
{
    closeResolveSheet();
    Q_EMIT accountEnded();
}

void RootView::route()
{
    const RootModel::Screen screen = m_model->screen();
    if (screen != RootModel::Screen::signedIn) {
        // A page and whatever it has open (an analysis sheet, a question) show the account: they
        // exist only while it is signed in.
        closeResolveSheet();
        dropPage();
    }
    switch (screen) {
    case RootModel::Screen::progress:
        m_screens->setCurrentWidget(m_progress);
        break;
    case RootModel::Screen::signIn:
        // The form is kept while signed in; once signed out it starts afresh, whatever was last typed.
        if (m_screens->currentWidget() == m_signedIn)
            m_signIn->reset();
        m_screens->setCurrentWidget(m_signIn);
        break;
    case RootModel::Screen::signedIn: {
        // Signed in from a field of the form: the keyboard was in use, and a list or field starting the
        // page shows that it has it.
        const QWidget* focus = QApplication::focusWidget();
        const bool typed = focus && m_screens->currentWidget() != m_signedIn && qobject_cast<const QLineEdit*>(focus);
        showSelectedTab();
        m_screens->setCurrentWidget(m_signedIn);
        // The form that had the keyboard went: it starts on the page, not on whatever the window
        // would pass it to next (the sidebar's Sign out, which one Space would press).
        if (m_page) {
            QWidget* start = startOf(m_page);
            VitrelUI::FocusMark::giveFocus(start, typed && start != m_page);
        }
        break;
    }
    }
}

void RootView::focusPage(bool marked)
{
    if (!m_page || m_screens->currentWidget() != m_signedIn)
        return;
    QWidget* start = startOf(m_page);
    // Where no list or field starts the page, a keyboard user is shown its first control rather than
    // left on the page itself, which no key acts on and nothing marks.
    if (marked && start == m_page && VitrelUI::FocusMark::focusFirst(m_page, true))
        return;
    VitrelUI::FocusMark::giveFocus(start, marked);
}

void RootView::dropPage()
{
    if (m_page) {
        // A question the page has up (a deletion, a save dialog) ends unanswered first, so that
        // whatever waits on it returns before the page goes.
        for (QDialog* dialog : m_page->findChildren<QDialog*>()) {
            if (dialog->isVisible())
                dialog->reject();
        }
        // Later: the click that asked may still be running inside the page.
        m_detail->removeWidget(m_page);
        m_page->hide();
        m_page->deleteLater();
    }
    m_page = nullptr;
    m_pageTab.reset();
}

void RootView::showSelectedTab()
{
    // The tab chosen meanwhile is shown once signed in.
    if (m_model->screen() != RootModel::Screen::signedIn)
        return;
    const RootModel::Tab tab = m_model->tab();
    if (m_page && m_pageTab == tab)
        return;
    // The keyboard goes to the new page's start marked when it was marked where it was (a row of the
    // sidebar reached by Tab, a control of the last page): a keyboard user sees where it went.
    const QWidget* focus = QApplication::focusWidget();
    const bool marked = focus && VitrelUI::FocusMark::shows(focus);
    dropPage();
    m_pageTab = tab;
    const PageFactory factory = m_factories.value(tab);
    if (!factory)
        return;
    m_page = factory();
    m_detail->addWidget(m_page);
    m_detail->setCurrentWidget(m_page);
    // The last page had the keyboard, and it went with it.
    focusPage(marked);
}

} // namespace qv
