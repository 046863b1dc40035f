#pragma once

// The content of the main window. It owns the window's models (the session, the list of reads and
// the root model) and shows one of three screens by the sign-in state: a progress indicator while
// the session is restored, the sign-in form, or the signed-in screen with the sidebar and the
// selected tab's page. Later parts of the application plug their pages in with setTabPage().

#include "core/shell/RootModel.h"

#include <QHash>
#include <QWidget>

class QStackedWidget;

namespace qv {

class AccountView;
class QuorvelAPI;
class ReadHistory;
class SessionStore;
class SidebarView;
class SignInView;

class RootView : public QWidget
{
    Q_OBJECT

public:
    struct Environment
    {
        QuorvelAPI* api = nullptr; // the shared client when null
        RootModel::Hooks hooks;
        Clock* clock = nullptr;
        Sleeper* sleeper = nullptr;
    };

    explicit RootView(QWidget* parent = nullptr);
    explicit RootView(Environment environment, QWidget* parent = nullptr);
    ~RootView() override;

    RootModel& model() const { return *m_model; }
    SessionStore& session() const { return *m_session; }
    ReadHistory& history() const { return *m_history; }

    // Replaces the page of a tab; the view takes ownership.
    void setTabPage(RootModel::Tab tab, QWidget* page);
    QWidget* tabPage(RootModel::Tab tab) const { return m_pages.value(tab); }
    QWidget* currentScreen() const;
    SignInView* signInView() const { return m_signIn; }
    SidebarView* sidebar() const { return m_sidebar; }

    // Starts the start-up sequence once (called when the window first shows).
    void start();

Q_SIGNALS:
    void openReportWindow(const QString& jobId);
    void sampleWindowRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void route();
    void showSelectedTab();

    // Shared with the start-up task, which may still be waiting on the service when the window goes.
    std::shared_ptr<SessionStore> m_session;
    std::shared_ptr<ReadHistory> m_history;
    std::shared_ptr<RootModel> m_model;
    QStackedWidget* m_screens;
    QWidget* m_progress;
    SignInView* m_signIn;
    QWidget* m_signedIn;
    SidebarView* m_sidebar;
    QStackedWidget* m_detail;
    QHash<RootModel::Tab, QWidget*> m_pages;
    bool m_started = false;
};

} // namespace qv
