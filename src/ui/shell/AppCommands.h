#pragma once

// The menu bar's commands. Commands for the main window's content are posted as broadcasts
// ("qv.command.reload", "qv.command.showTab" with the tab's title, "qv.command.focusSearch");
// the rest call the application through Handlers. The actions are shared by every window's menu
// bar, so Ctrl+1 to Ctrl+6, Ctrl+F, Ctrl+R, Ctrl+W and Ctrl+Q work from each of them.
//
// The menus follow the Linux desktop's layout: File (Close Window, Quit), Go (the tabs, Find a
// Conversation), Quorvel (Reload and the product's places) and Help (the product's pages, Check for
// Updates…, About Quorvel).

#include "platform/UrlOpener.h"

#include <functional>

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenuBar;

namespace qv {

class AppCommands : public QObject
{
    Q_OBJECT

public:
    enum class Verb { reload, showTab, focusSearch };

    struct Handlers
    {
        std::function<void()> showAbout;
        std::function<void()> checkForUpdates;
        std::function<void()> openFullDiskAccess;
        // Closes the window the user is in (a report window, the sample, the main window).
        std::function<void()> closeWindow;
        std::function<void()> quit;
        UrlOpener opener = systemUrlOpener();
    };

    explicit AppCommands(Handlers handlers, QObject* parent = nullptr);

    static QString name(Verb verb);
    // Posts a verb with an optional object (the tab's title for showTab).
    static void post(Verb verb, const QString& object = {});

    // Builds the menus into a window's menu bar from the shared actions.
    void populate(QMenuBar* bar) const;
    // Every action, by its menu title, for tests and for windows that need the shortcuts.
    QAction* action(const QString& title) const;
    const QList<QAction*>& actions() const { return m_actions; }

    // Product pages on the site.
    static QUrl sitePage(const QString& path);

private:
    QAction* add(const QString& title, std::function<void()> run, const QKeySequence& shortcut = {});

    Handlers m_handlers;
    QList<QAction*> m_actions;
};

} // namespace qv
