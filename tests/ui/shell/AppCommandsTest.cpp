/*
 * Drives an AppCommands object through its actions, looked up by title, and checks what each
 * trigger sets off. Navigation, reload and search items are observed as signals on the shared
 * Broadcasts instance, while page opening, closing and quitting go through a Handlers struct whose
 * callbacks the tests replace with recorders. One test fills a real menu bar and reads it back to
 * check wording and order. Another has the opener report failure and follows the result into an
 * alert and on to the clipboard.
 */
#include "TestRegistry.h"

#include "core/util/Broadcasts.h"
#include "ui/design/Alert.h"
#include "ui/shell/AppCommands.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace qv;

class AppCommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void goMenuPostsTheTabTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QKeySequence>("shortcut");
        // The row name gives the expected digit: the "sixth" title must answer to Ctrl+6.
        QTest::newRow("first") << QStringLiteral("Messages") << QKeySequence(Qt::CTRL | Qt::Key_1);
        QTest::newRow("third") << QStringLiteral("Upload a file") << QKeySequence(Qt::CTRL | Qt::Key_3);
        QTest::newRow("sixth") << QStringLiteral("Account") << QKeySequence(Qt::CTRL | Qt::Key_6);
    }

    void goMenuPostsTheTabTitles()
    {
        QFETCH(QString, title);
        QFETCH(QKeySequence, shortcut);
        // No handlers are supplied, so the item has to report through Broadcasts alone.
        AppCommands commands({});
        QAction* action = commands.action(title);
        // QVERIFY returns from the test on failure, so an unknown title stops here instead of
        // being dereferenced below.
        QVERIFY(action);
        QCOMPARE(action->shortcut(), shortcut);
        // A spy records only what is emitted after its construction, so it has to exist before the
        // trigger.
        QSignalSpy posted(&Broadcasts::instance(), &Broadcasts::commandShowTab);
        action->trigger();
        QCOMPARE(posted.count(), 1);
        // The first argument of the first emission is the title itself, which makes the title both
        // the lookup key and the payload.
        QCOMPARE(posted.first().first().toString(), title);
    }

    void reloadAndFindArePosted()
    {
        AppCommands commands({});
        QSignalSpy reload(&Broadcasts::instance(), &Broadcasts::commandReload);
        QSignalSpy find(&Broadcasts::instance(), &Broadcasts::commandFocusSearch);
        commands.action(QStringLiteral("Reload"))->trigger();
        commands.action(QStringLiteral("Find a Conversation"))->trigger();
        // Counted after both triggers, so a command that also posted the other's signal would show
        // up as 2 here.
        QCOMPARE(reload.count(), 1);
        QCOMPARE(find.count(), 1);
        QCOMPARE(commands.action(QStringLiteral("Reload"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    }

    void helpItemsOpenTheSitePages()
    {
        // Declared before the commands object and so destroyed after it, which keeps the opener's
        // captured reference valid.
        QList<QUrl> opened;
        AppCommands::Handlers handlers;
        handlers.opener = [&](const QUrl& url) {
            opened << url;
            return true;
        };
        AppCommands commands(handlers);
        commands.action(QStringLiteral("How Quorvel Reads a Conversation"))->trigger();
        commands.action(QStringLiteral("Methodology and Limits"))->trigger();
        commands.action(QStringLiteral("Contact Support"))->trigger();
        // Checked before the indexing below, which needs all three entries.
        QCOMPARE(opened.size(), 3);
        QCOMPARE(opened[0].toString(), QStringLiteral("https://quorvel.example/quorvel/how-to-analyze-text-messages"));
        QCOMPARE(opened[1].path(), QStringLiteral("/quorvel/methodology"));
        QCOMPARE(opened[2].path(), QStringLiteral("/contact"));
    }

    void menusFollowTheDesktopsLayout()
    {
        AppCommands commands({});
        QMenuBar bar;
        commands.populate(&bar);
        QStringList titles;
        QMap<QString, QStringList> items;
        for (QAction* menu : bar.actions()) {
            // Drops the mnemonic marker, so "&File" compares as "File"; text() returns a copy, and
            // the action keeps its marker.
            const QString title = menu->text().remove(QLatin1Char('&'));
            titles << title;
            // Every action on the bar has to carry a submenu, because its items are read through
            // menu().
            for (QAction* item : menu->menu()->actions()) {
                // No item opens a second main window.
                QVERIFY(!item->text().contains(QStringLiteral("New"), Qt::CaseInsensitive));
                // A separator is recorded as "-", so its position takes part in the comparison
                // with the expected File list.
                items[title] << (item->isSeparator() ? QStringLiteral("-") : item->text());
            }
        }
        QCOMPARE(titles,
            (QStringList {
                QStringLiteral("File"), QStringLiteral("Go"), QStringLiteral("Quorvel"), QStringLiteral("Help")}));
        QCOMPARE(items[QStringLiteral("File")],
            (QStringList {QStringLiteral("Close Window"), QStringLiteral("-"), QStringLiteral("Quit")}));
        QCOMPARE(items[QStringLiteral("Quorvel")].constFirst(), QStringLiteral("Reload"));
        QVERIFY(items[QStringLiteral("Quorvel")].contains(QStringLiteral("Open Messages Folder")));
        // Takes the last two entries: with five items, mid(3) yields those at 3 and 4. Items ahead
        // of them may change freely.
        QCOMPARE(items[QStringLiteral("Help")].mid(items[QStringLiteral("Help")].size() - 2),
            (QStringList {QStringLiteral("Check for Updates\u2026"), QStringLiteral("About Quorvel")}));
    }

    void fileCommandsCloseTheWindowAndQuit_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<QString>("handler");
        QTest::newRow("close window") << QStringLiteral("Close Window") << QKeySequence(Qt::CTRL | Qt::Key_W)
                                      << QStringLiteral("close");
        QTest::newRow("quit") << QStringLiteral("Quit") << QKeySequence(Qt::CTRL | Qt::Key_Q) << QStringLiteral("quit");
    }
    void fileCommandsCloseTheWindowAndQuit()
    {
        QFETCH(QString, title);
        QFETCH(QKeySequence, shortcut);
        QFETCH(QString, handler);
        // Both handlers write to one list, so a wrong handler, or one called twice, makes it
        // differ from the single expected entry.
        QStringList called;
        AppCommands::Handlers handlers;
        handlers.closeWindow = [&] { called << QStringLiteral("close"); };
        handlers.quit = [&] { called << QStringLiteral("quit"); };
        AppCommands commands(handlers);
        QAction* action = commands.action(title);
        QVERIFY(action);
        QCOMPARE(action->shortcut(), shortcut);
        action->trigger();
        QCOMPARE(called, QStringList {handler});
    }

    void aRefusedPageIsNamedInAnAlert()
    {
        QWidget window;
        window.show();
        // AppCommands is never handed this window, yet the alert is looked for among its children,
        // so the window must be active before the command runs.
        QVERIFY(QTest::qWaitForWindowActive(&window, qv::test::stateTimeoutMs));
        AppCommands::Handlers handlers;
        // Returning false reports that the page could not be opened, which is what brings up the
        // alert.
        handlers.opener = [](const QUrl&) { return false; };
        AppCommands commands(handlers);
        commands.action(QStringLiteral("Methodology and Limits"))->trigger();
        // QPointer becomes null when the alert is deleted, so the last check can accept a deleted
        // alert as well as a hidden one.
        QPointer<VitrelUI::Alert> alert = window.findChild<VitrelUI::Alert*>();
        QVERIFY(alert);
        QVERIFY(alert->isVisible());
        QCOMPARE(alert->detail(), QStringLiteral("https://quorvel.example/quorvel/methodology"));
        QVERIFY(alert->message().contains(alert->detail()));
        // The button is found by its label; if none matches, nothing is copied and the clipboard
        // comparison fails.
        for (QAbstractButton* button : alert->buttons()) {
            if (button->text() == QStringLiteral("Copy Address"))
                button->click();
        }
        QCOMPARE(QGuiApplication::clipboard()->text(), alert->detail());
        // Polled, because the alert may close only after further events have been processed.
        QTRY_VERIFY(!alert || !alert->isVisible());
    }
};

QV_TEST_CLASS(AppCommandsTest)
#include "AppCommandsTest.moc"
