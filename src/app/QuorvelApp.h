#pragma once

// The application object: the update service and the desktop notifications set up before any
// window opens, the main window, one report window per job id (raised when already open), the
// single "Sample report" window, the menus on every window, and the About box.

#include <QObject>

#include <memory>

namespace qv {

class AppCommands;
class DesktopNotificationBackend;
class MainWindow;
class ReportWindows;

class QuorvelApp : public QObject
{
    Q_OBJECT

public:
    QuorvelApp();
    ~QuorvelApp() override;

    void showMainWindow();
    void openReportWindow(const QString& jobId);
    void openSampleWindow();
    void showAbout();

private:
    void addMenus(QWidget* window);
    void setUpUpdates();
    void setUpNotifications();

    std::shared_ptr<DesktopNotificationBackend> m_notifications;
    AppCommands* m_commands;
    ReportWindows* m_windows;
    std::unique_ptr<MainWindow> m_main;
};

} // namespace qv
