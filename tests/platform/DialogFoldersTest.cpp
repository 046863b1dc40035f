/*
 * Checks which folder a file dialog opens in, given what was remembered for its purpose. Each test
 * creates a scratch home, remembers a file there, and asks for the start folder. The answer must
 * be that file's folder, or the home folder when nothing was remembered or the folder is gone.
 */
#include "TestRegistry.h"

#include "ScratchHome.h"
#include "platform/DialogFolders.h"

#include <QDir>
#include <QTest>

using namespace qv;
using namespace qv::test;

class DialogFoldersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startFolder_data()
    {
        QTest::addColumn<QString>("remembered"); // a file under the scratch home, or nothing
        QTest::addColumn<bool>("folderKept");
        QTest::addColumn<QString>("expected"); // under the scratch home
        QTest::newRow("nothing chosen yet starts at home") << QString() << true << QString();
        QTest::newRow("the last file's folder")
            << QStringLiteral("Downloads/chat.zip") << true << QStringLiteral("Downloads");
        QTest::newRow("a folder since removed starts at home") << QStringLiteral("Gone/chat.zip") << false << QString();
    }
    void startFolder()
    {
        QFETCH(QString, remembered);
        QFETCH(bool, folderKept);
        QFETCH(QString, expected);
        const ScratchHome home;
        // The row's name serves as the purpose, so no row can see a folder remembered by another.
        const QString purpose = QString::fromLatin1(QTest::currentDataTag());
        if (!remembered.isEmpty()) {
            // Creates just the first path part, "Downloads" for "Downloads/chat.zip". The file
            // itself is never made, so remembering must not depend on it.
            QDir(home.path()).mkpath(remembered.section(QLatin1Char('/'), 0, 0));
            DialogFolders::remember(purpose, home.filePath(remembered));
            // Removed after remembering, so the stored folder is stale by the time it is asked
            // for.
            if (!folderKept)
                QDir(home.filePath(remembered.section(QLatin1Char('/'), 0, 0))).removeRecursively();
        }
        // An empty expectation stands for the home folder.
        const QString want = expected.isEmpty() ? QDir::homePath() : home.filePath(expected);
        QCOMPARE(QDir(DialogFolders::start(purpose)).absolutePath(), QDir(want).absolutePath());
    }

    void purposesKeepTheirOwnFolders()
    {
        const ScratchHome home;
        QDir(home.path()).mkpath(QStringLiteral("Exports"));
        DialogFolders::remember(QStringLiteral("save here"), home.filePath(QStringLiteral("Exports/a.json")));
        QCOMPARE(DialogFolders::start(QStringLiteral("save here")), home.filePath(QStringLiteral("Exports")));
        // This purpose has nothing remembered, so the folder stored for "save here" must not leak
        // into it.
        QCOMPARE(DialogFolders::start(QStringLiteral("open there")), QDir::homePath());
    }
};

QV_TEST_CLASS(DialogFoldersTest)
#include "DialogFoldersTest.moc"
