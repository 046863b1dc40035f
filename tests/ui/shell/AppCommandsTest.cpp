#include "TestRegistry.h"

#include "core/util/Broadcasts.h"
#include "ui/shell/AppCommands.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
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
        QTest::newRow("first") << QStringLiteral("Messages") << QKeySequence(Qt::CTRL | Qt::Key_1);
        QTest::newRow("third") << QStringLiteral("Upload a file") << QKeySequence(Qt::CTRL | Qt::Key_3);
        QTest::newRow("sixth") << QStringLiteral("Account") << QKeySequence(Qt::CTRL | Qt::Key_6);
    }

    void goMenuPostsTheTabTitles()
    {
        QFETCH(QString, title);
        QFETCH(QKeySequence, shortcut);
        AppCommands commands({});
        QAction* action = commands.action(title);
        QVERIFY(action);
        QCOMPARE(action->shortcut(), shortcut);
        QSignalSpy posted(&Broadcasts::instance(), &Broadcasts::commandShowTab);
        action->trigger();
        QCOMPARE(posted.count(), 1);
        QCOMPARE(posted.first().first().toString(), title);
    }

    void reloadAndFindArePosted()
    {
        AppCommands commands({});
        QSignalSpy reload(&Broadcasts::instance(), &Broadcasts::commandReload);
        QSignalSpy find(&Broadcasts::instance(), &Broadcasts::commandFocusSearch);
        commands.action(QStringLiteral("Reload"))->trigger();
        commands.action(QStringLiteral("Find a Conversation"))->trigger();
        QCOMPARE(reload.count(), 1);
        QCOMPARE(find.count(), 1);
        QCOMPARE(commands.action(QStringLiteral("Reload"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    }

    void helpItemsOpenTheSitePages()
    {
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
        QCOMPARE(opened.size(), 3);
        QCOMPARE(opened[0].toString(), QStringLiteral("https://quorvel.example/quorvel/how-to-analyze-text-messages"));
        QCOMPARE(opened[1].path(), QStringLiteral("/quorvel/methodology"));
        QCOMPARE(opened[2].path(), QStringLiteral("/contact"));
    }

    void menusOfferNoNewWindow()
    {
        AppCommands commands({});
        QMenuBar bar;
        commands.populate(&bar);
        QStringList titles;
        for (QAction* menu : bar.actions()) {
            titles << menu->text();
            for (QAction* item : menu->menu()->actions())
                QVERIFY(!item->text().contains(QStringLiteral("New"), Qt::CaseInsensitive));
        }
        QCOMPARE(titles, (QStringList {QStringLiteral("Quorvel"), QStringLiteral("Go"), QStringLiteral("Help")}));
    }
};

QV_TEST_CLASS(AppCommandsTest)
#include "AppCommandsTest.moc"
