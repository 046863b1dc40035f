#include "ui/shell/RootView.h"

#include "core/api/AuthAPI.h"
#include "core/api/QuorvelAPI.h"
#include "core/api/SessionStore.h"
#include "core/shell/AutoUpdate.h"
#include "core/shell/ReadHistory.h"
#include "ui/design/Vitrel.h"
#include "ui/shell/AccountView.h"
#include "ui/shell/PlaceholderPage.h"
#include "ui/shell/ReportWindow.h"
#include "ui/shell/ShellStyle.h"
#include "ui/shell/SidebarView.h"
#include "ui/shell/SignInView.h"

#include <QBoxLayout>
#include <QProgressBar>
#include <QStackedWidget>

namespace qv {

namespace {

// Keeps the models alive until the start-up sequence has finished with them.
QCoro::Task<void> startKeepingAlive(
    std::shared_ptr<SessionStore> session, std::shared_ptr<ReadHistory> history, std::shared_ptr<RootModel> model)
{
    try {
        QCoro::Task<void> start = model->start();
        co_await start;
    } catch (...) {
    }
    Q_UNUSED(session);
    Q_UNUSED(history);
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
{
    QuorvelAPI& api = environment.api ? *environment.api : QuorvelAPI::shared();
    m_session = std::make_shared<SessionStore>(AuthAPI(api));
    m_history = std::make_shared<ReadHistory>(&api);
    m_model = std::make_shared<RootModel>(*m_session, *m_history, environment.hooks,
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

    setTabPage(RootModel::Tab::conversations,
        new PlaceholderPage(
            QStringLiteral("Messages"), QStringLiteral("Your Messages conversations will be listed here.")));
    setTabPage(RootModel::Tab::mail,
        new PlaceholderPage(
            QStringLiteral("Email"), QStringLiteral("The people you write to in Mail will be listed here.")));
    setTabPage(RootModel::Tab::file,
        new PlaceholderPage(QStringLiteral("Upload a file"),
            QStringLiteral("Export files from other messaging apps will be read from here.")));
    setTabPage(RootModel::Tab::reads,
        new PlaceholderPage(
            QStringLiteral("Command Center"), QStringLiteral("Your running and finished reads will be listed here.")));
    setTabPage(RootModel::Tab::sample, new ReportWindow(QString::fromLatin1(ReportWindow::sampleJobId)));
    AccountView::Environment accountEnvironment;
    accountEnvironment.api = &api;
    auto* account = new AccountView(*m_session, *m_history, AutoUpdate::shared(), true, accountEnvironment);
    connect(account, &AccountView::signOutRequested, m_model.get(), &RootModel::signOut);
    setTabPage(RootModel::Tab::account, account);

    connect(m_model.get(), &RootModel::screenChanged, this, &RootView::route);
    connect(m_model.get(), &RootModel::tabChanged, this, &RootView::showSelectedTab);
    connect(m_model.get(), &RootModel::openReportWindow, this, &RootView::openReportWindow);
    route();
    showSelectedTab();
}

RootView::~RootView() = default;

void RootView::setTabPage(RootModel::Tab tab, QWidget* page)
{
    if (QWidget* old = m_pages.value(tab)) {
        m_detail->removeWidget(old);
        old->deleteLater();
    }
    m_pages.insert(tab, page);
    m_detail->addWidget(page);
    showSelectedTab();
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

void RootView::route()
{
    switch (m_model->screen()) {
    case RootModel::Screen::progress:
        m_screens->setCurrentWidget(m_progress);
        break;
    case RootModel::Screen::signIn:
        m_screens->setCurrentWidget(m_signIn);
        break;
    case RootModel::Screen::signedIn:
        m_screens->setCurrentWidget(m_signedIn);
        break;
    }
}

void RootView::showSelectedTab()
{
    if (QWidget* page = m_pages.value(m_model->tab()))
        m_detail->setCurrentWidget(page);
}

} // namespace qv
