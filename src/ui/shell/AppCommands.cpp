/*
 * Creates the application's menu actions once, so that several windows' menu bars can share them.
 * The constructor ties each action to a handler, a web page or a broadcast, and populate() later
 * finds the actions by title and arranges them in menus. A title is therefore both label and
 * lookup key, and has to read the same in both places. Broadcast commands go through post(), which
 * emits the matching signal on the shared Broadcasts object.
 */
#include "ui/shell/AppCommands.h"

#include "core/shell/RootModel.h"
#include "core/util/Broadcasts.h"
#include "core/util/BundleInfo.h"
#include "ui/design/LegalLinks.h"
#include "ui/design/OpenOrExplain.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace qv {

AppCommands::AppCommands(Handlers handlers, QObject* parent)
    : QObject(parent)
    , m_handlers(std::move(handlers))
{
    // Copies the handler into the action's callback, so a later change to m_handlers would not
    // reach it. An empty handler leaves an item that does nothing.
    const auto call = [](const std::function<void()>& f) {
        return [f] {
            if (f)
                f();
        };
    };
    // The opener and the active window are read when the item is chosen, not when the action is
    // made.
    const auto open = [this](QUrl url) {
        return [this, url] { VitrelUI::openOrExplain(m_handlers.opener, url, QApplication::activeWindow()); };
    };
    add(QStringLiteral("About Quorvel"), call(m_handlers.showAbout));
    add(QStringLiteral("Check for Updates\u2026"), call(m_handlers.checkForUpdates));
    add(
        QStringLiteral("Reload"), [] { post(Verb::reload); }, QKeySequence(Qt::CTRL | Qt::Key_R));
    add(QStringLiteral("Open ") + BundleInfo::siteBaseUrl().host(), open(sitePage(QStringLiteral("/"))));
    add(QStringLiteral("Open Messages Folder"), call(m_handlers.openFullDiskAccess));
    add(QStringLiteral("Close Window"), call(m_handlers.closeWindow), QKeySequence(Qt::CTRL | Qt::Key_W));
    add(QStringLiteral("Quit"), call(m_handlers.quit), QKeySequence(Qt::CTRL | Qt::Key_Q));
    for (RootModel::Tab tab : RootModel::allTabs()) {
        const QString title = RootModel::title(tab);
        // Digit key codes are consecutive: shortcut number 3 gives Key_0 + 3 = Key_3, so Ctrl+3.
        // This holds only for numbers 0 to 9.
        add(
            title, [title] { post(Verb::showTab, title); },
            QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + RootModel::shortcutNumber(tab))));
    }
    add(
        QStringLiteral("Find a Conversation"), [] { post(Verb::focusSearch); }, QKeySequence(Qt::CTRL | Qt::Key_F));
    add(QStringLiteral("How Quorvel Reads a Conversation"),
        open(sitePage(QStringLiteral("/quorvel/how-to-analyze-text-messages"))));
    add(QStringLiteral("Methodology and Limits"), open(sitePage(QStringLiteral("/quorvel/methodology"))));
    add(QStringLiteral("Privacy and Data Handling"), open(Legal::dataHandling()));
    add(QStringLiteral("Contact Support"), open(Legal::support()));
}

QString AppCommands::name(Verb verb)
{
    switch (verb) {
    case Verb::reload:
        return QString::fromLatin1(Broadcasts::kCommandReload);
    case Verb::showTab:
        return QString::fromLatin1(Broadcasts::kCommandShowTab);
    case Verb::focusSearch:
        return QString::fromLatin1(Broadcasts::kCommandFocusSearch);
    }
    // Reached only by a value outside the enum.
    return {};
}

// Only showTab passes the object on; the other verbs drop it.
void AppCommands::post(Verb verb, const QString& object)
{
    Broadcasts& broadcasts = Broadcasts::instance();
    switch (verb) {
    case Verb::reload:
        Q_EMIT broadcasts.commandReload();
        break;
    case Verb::showTab:
        Q_EMIT broadcasts.commandShowTab(object);
        break;
    case Verb::focusSearch:
        Q_EMIT broadcasts.commandFocusSearch();
        break;
    }
}

QUrl AppCommands::sitePage(const QString& path)
{
    QUrl url = BundleInfo::siteBaseUrl();
    // Replaces whatever path the base address has, so the path is given from the root, with its
    // leading slash.
    url.setPath(path);
    return url;
}

QAction* AppCommands::add(const QString& title, std::function<void()> run, const QKeySequence& shortcut)
{
    // Owned by this object and not by a menu, so a window that goes leaves the action to the
    // others.
    auto* action = new QAction(title, this);
    action->setShortcut(shortcut);
    // With one action in several menu bars, the shortcut answers for the active window that holds
    // it.
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    m_actions.append(action);
    return action;
}

// Compares the exact text, ellipsis included. The first action added wins among equal titles, and
// null means that none matches.
QAction* AppCommands::action(const QString& title) const
{
    for (QAction* action : m_actions) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

void AppCommands::populate(QMenuBar* bar) const
{
    // No item opens a second main window.
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->addAction(action(QStringLiteral("Close Window")));
    file->addSeparator();
    file->addAction(action(QStringLiteral("Quit")));

    QMenu* go = bar->addMenu(QStringLiteral("&Go"));
    for (RootModel::Tab tab : RootModel::allTabs())
        go->addAction(action(RootModel::title(tab)));
    go->addSeparator();
    go->addAction(action(QStringLiteral("Find a Conversation")));

    QMenu* app = bar->addMenu(QStringLiteral("&Quorvel"));
    app->addAction(action(QStringLiteral("Reload")));
    app->addSeparator();
    // The same expression as in the constructor, so the lookup matches whatever the host is.
    app->addAction(action(QStringLiteral("Open ") + BundleInfo::siteBaseUrl().host()));
    app->addAction(action(QStringLiteral("Open Messages Folder")));

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->addAction(action(QStringLiteral("How Quorvel Reads a Conversation")));
    help->addAction(action(QStringLiteral("Methodology and Limits")));
    help->addAction(action(QStringLiteral("Privacy and Data Handling")));
    help->addSeparator();
    help->addAction(action(QStringLiteral("Contact Support")));
    help->addSeparator();
    help->addAction(action(QStringLiteral("Check for Updates\u2026")));
    help->addAction(action(QStringLiteral("About Quorvel")));
}

} // namespace qv
