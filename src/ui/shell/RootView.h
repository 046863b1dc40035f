#pragma once

// The content of the main window. It owns the window's models (the session, the list of reads and
// the root model) and shows one of three screens by the sign-in state: a progress indicator while
// the session is restored, the sign-in form, or the signed-in screen with the sidebar and the
// selected tab's page.
//
// A tab's page is built afresh by that tab's factory each time the tab is selected, so what a page
// keeps for itself (a selection, a search text, a sheet's model) starts over after the user leaves
// the tab and comes back. The models the pages show (the session, the read history) live here.
//
// A page exists only while an account is signed in: when the account ends (signed out by any path,
// or by the service), the page goes with its sheets and dialogs, and so does the participant-resolve
// sheet; the next sign-in builds the selected tab's page anew.

#include "core/analysis/ParticipantResolveModel.h"
#include "core/shell/RootModel.h"
#include "ui/design/SheetHost.h"

#include <functional>
#include <memory>
#include <optional>

#include <QHash>
#include <QPointer>
#include <QWidget>

class QStackedWidget;

namespace qv {

class AccountView;
class HistoryModel;
class LibraryModel;
class MailModel;
class HistoryView;
class QuorvelAPI;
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

    // Builds one page of a tab; the view takes ownership of what it returns.
    using PageFactory = std::function<QWidget*()>;

    RootModel& model() const { return *m_model; }
    SessionStore& session() const { return *m_session; }
    HistoryModel& history() const { return *m_history; }
    LibraryModel& library() const { return *m_library; }
    MailModel& mail() const { return *m_mail; }
    QuorvelAPI& api() const { return *m_api; }

    // Sets how a tab's page is built; when the tab is shown, its page is rebuilt at once.
    void setTabPageFactory(RootModel::Tab tab, PageFactory factory);
    // The page on screen when `tab` is the selected tab, else null.
    QWidget* tabPage(RootModel::Tab tab) const;
    QWidget* currentScreen() const;

    // Whether the Messages library can be read; "Start a read" goes there when it can, else to the
    // file import. Nothing grants access until this is set.
    void setHasAccess(std::function<bool()> hasAccess) { m_hasAccess = std::move(hasAccess); }

    // Command Center over the read history, with the root view's actions; follows the history.
    HistoryView* makeHistoryView();
    // The participant-resolve sheet's model while that sheet is open.
    ParticipantResolveModel* resolving() const { return m_resolving; }
    VitrelUI::SheetHost* resolveSheet() const { return m_resolveHost; }
    // Opens the sheet in which the user says who is who for one read (replacing any open one).
    void resolveParticipants(const QString& jobId);
    void closeResolveSheet();
    SignInView* signInView() const { return m_signIn; }
    SidebarView* sidebar() const { return m_sidebar; }

    // Starts the start-up sequence once (called when the window first shows).
    void start();

Q_SIGNALS:
    void openReportWindow(const QString& jobId);
    void sampleWindowRequested();
    // The windows that show the last account's reads close (RootModel::accountEnded).
    void accountEnded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void route();
    void showSelectedTab();
    // Takes the page off screen; it goes once control is back in the event loop.
    void dropPage();
    // Gives the keyboard to where a user starts on the page shown.
    void focusPage(bool marked = false);
    void endAccount();
    QWidget* makeAccountView();
    QWidget* makeMessagesPage();
    QWidget* makeMailPage();
    QWidget* makeFileImportPage();
    // Builds the page of the selected tab again, when it is `tab`.
    void rebuildTab(RootModel::Tab tab);

    QuorvelAPI* m_api;
    // Shared with the start-up task, which may still be waiting on the service when the window goes.
    std::shared_ptr<SessionStore> m_session;
    std::shared_ptr<HistoryModel> m_history;
    std::shared_ptr<LibraryModel> m_library;
    std::shared_ptr<MailModel> m_mail;
    std::shared_ptr<RootModel> m_model;
    QStackedWidget* m_screens;
    QWidget* m_progress;
    SignInView* m_signIn;
    QWidget* m_signedIn;
    SidebarView* m_sidebar;
    QStackedWidget* m_detail;
    QHash<RootModel::Tab, PageFactory> m_factories;
    QPointer<QWidget> m_page;
    std::optional<RootModel::Tab> m_pageTab;
    std::function<bool()> m_hasAccess;
    QPointer<ParticipantResolveModel> m_resolving;
    QPointer<VitrelUI::SheetHost> m_resolveHost;
    bool m_started = false;
};

} // namespace qv
