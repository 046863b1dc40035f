#include "QuorvelApp.h"

#include "core/shell/AutoUpdate.h"
#include "core/shell/ReadNotifier.h"
#include "core/sources/FullDiskAccess.h"
#include "platform/DesktopNotificationBackend.h"
#include "platform/MediaIntroPlayer.h"
#include "platform/SiteUpdateBackend.h"
#include "ui/design/Alert.h"
#include "ui/design/OpenOrExplain.h"
#include "ui/shell/AboutDialog.h"
#include "ui/shell/AppCommands.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ReportWindows.h"
#include "ui/shell/UpdatePrompt.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QVBoxLayout>

namespace qv {

namespace {

// The folder where the Messages copy belongs, in the file manager; a refusal names the folder.
void openMessagesFolder()
{
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(FullDiskAccess::chatDatabaseUrl().toLocalFile()).absolutePath());
    if (!FullDiskAccess::openSettings(systemUrlOpener()))
        VitrelUI::explainRefusal(folder, QApplication::activeWindow());
}

void raise(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

QuorvelApp::QuorvelApp()
{
    // The media stack starts on a worker now, so the first report window's intro clip finds it ready
    // instead of starting it on the window thread.
    MediaIntroPlayer::warmUp();
    // The updater runs, and checks in the background when that is on, before any window opens.
    setUpUpdates();
    setUpNotifications();
    // An address the desktop took and then could not open is named over the window the user is in.
    setLateRefusalHandler([](const QUrl& url) { VitrelUI::explainRefusal(url, QApplication::activeWindow()); });
    m_commands = new AppCommands({
                                     .showAbout = [this] { showAbout(); },
                                     .checkForUpdates = [] { AutoUpdate::shared().checkNow(); },
                                     .openFullDiskAccess = [] { openMessagesFolder(); },
                                     .closeWindow =
                                         [] {
                                             if (QWidget* window = QApplication::activeWindow())
                                                 window->close();
                                         },
                                     .quit = [] { QApplication::quit(); },
                                 },
        this);
    m_windows = new ReportWindows([this](QWidget* window) { addMenus(window); }, {}, this);
}

QuorvelApp::~QuorvelApp()
{
    delete m_windows;
    m_main.reset();
    ReadNotifier::shared().setBackend(nullptr);
}

void QuorvelApp::setUpUpdates()
{
    auto backend = std::make_unique<SiteUpdateBackend>();
    connect(backend.get(), &SiteUpdateBackend::userCheckFinished, this, [](const QString& sentence) {
        auto* box = new VitrelUI::Alert(QStringLiteral("Check for Updates"), sentence, QApplication::activeWindow());
        box->setDefaultButton(box->addButton(QStringLiteral("OK"), VitrelUI::Alert::Role::accept));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
    connect(backend.get(), &SiteUpdateBackend::downloadPageRefused, this,
        [](const QUrl& page) { VitrelUI::explainRefusal(page, QApplication::activeWindow()); });
    AutoUpdate& updates = AutoUpdate::shared();
    updates.setPrompter(
        [](const QString& version) { return UpdatePrompt::ask(version, QApplication::activeWindow()); });
    updates.setBackend(std::move(backend));
}

void QuorvelApp::setUpNotifications()
{
    m_notifications = std::make_shared<DesktopNotificationBackend>();
    // A click shows the main window; a read's window opens over it when the read is the signed-in
    // account's.
    m_notifications->setActivation([this] { showMainWindow(); });
    connect(m_notifications.get(), &DesktopNotificationBackend::clicked, &ReadNotifier::shared(),
        &ReadNotifier::notificationClicked);
    ReadNotifier::shared().setBackend(m_notifications);
}

void QuorvelApp::addMenus(QWidget* window)
{
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        m_commands->populate(main->menuBar());
        return;
    }
    auto* bar = new QMenuBar(window);
    m_commands->populate(bar);
    if (auto* layout = window->layout())
        layout->setMenuBar(bar);
}

void QuorvelApp::showMainWindow()
{
    if (!m_main) {
        m_main = std::make_unique<MainWindow>();
        addMenus(m_main.get());
        RootView* root = m_main->rootView();
        // The reads' windows open from the main window and close with its account.
        m_windows->follow(*root);
        connect(qApp, &QGuiApplication::applicationStateChanged, root, [root](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                root->model().applicationActivated();
        });
    }
    raise(m_main.get());
}

void QuorvelApp::openReportWindow(const QString& jobId)
{
    m_windows->open(jobId);
}

void QuorvelApp::openSampleWindow()
{
    m_windows->openSample();
}

void QuorvelApp::showAbout()
{
    auto* about = new AboutDialog(QApplication::activeWindow());
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
    raise(about);
}

} // namespace qv
