/*
 * Checks how access to the Messages database is judged and how the folder for granting it is
 * opened, all inside a scratch home folder. initTestCase() creates that home once, and cleanup()
 * clears its library after each test, so every test starts without a database and sets up the
 * state it needs. The tests tell three states apart: no file, a readable file and a file that
 * exists but cannot be read.
 */
#include "TestRegistry.h"

#include "ScratchHome.h"
#include "Unprivileged.h"
#include "core/sources/FullDiskAccess.h"

#include <sys/stat.h>

#include <optional>

#include <QDir>
#include <QFile>
#include <QTest>

using namespace qv;

class FullDiskAccessTest : public QObject
{
    Q_OBJECT

    std::optional<test::ScratchHome> m_home;

    // Valid only between initTestCase() and cleanupTestCase(), while m_home holds a value.
    QString databasePath() const { return m_home->filePath(QStringLiteral("Library/Messages/chat.db")); }

private Q_SLOTS:
    void initTestCase()
    {
        m_home.emplace();
        QFile::setPermissions(m_home->path(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ExeOther
                | QFileDevice::ReadOther);
    }

    void cleanupTestCase() { m_home.reset(); }

    void cleanup() { m_home->clearLibrary(); }

    void locatesTheDatabaseInTheHomeFolder()
    {
        QCOMPARE(FullDiskAccess::chatDatabaseUrl(), QUrl::fromLocalFile(databasePath()));
    }

    void noDatabase()
    {
        // A missing file is neither granted nor in need of permission. The priming call must not
        // create it.
        QVERIFY(!FullDiskAccess::isGranted());
        QVERIFY(!FullDiskAccess::needsPermission());
        FullDiskAccess::primeAppearanceInSettingsList();
        QVERIFY(!QFile::exists(databasePath()));
    }

    void readableDatabase_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("database") << QByteArray("SQLite format 3");
        QTest::newRow("empty file") << QByteArray();
    }

    void readableDatabase()
    {
        QFETCH(QByteArray, content);
        QDir().mkpath(QFileInfo(databasePath()).absolutePath());
        QFile file(databasePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the content to disk before the checks. An empty file counts as granted
        // too, so being readable is what matters, not the content.
        file.close();
        QVERIFY(FullDiskAccess::isGranted());
        QVERIFY(!FullDiskAccess::needsPermission());
    }

    void unreadableDatabaseNeedsPermission()
    {
        const QString folder = QFileInfo(databasePath()).absolutePath();
        QDir().mkpath(folder);
        // Others get the execute bit on both folders so that the unprivileged check can reach the
        // file and fails on the file's own permissions, not on the path.
        for (const QString& path : {m_home->filePath(QStringLiteral("Library")), folder})
            QFile::setPermissions(
                path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ExeOther);
        QFile file(databasePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("SQLite format 3");
        file.close();
        QFile::setPermissions(databasePath(), QFileDevice::WriteOwner);
        QVERIFY(test::runUnprivileged([] {
            // Priming runs first and has to cope with a file it may not read.
            FullDiskAccess::primeAppearanceInSettingsList();
            return !FullDiskAccess::isGranted() && FullDiskAccess::needsPermission();
        }));
    }

    void settingsOpenTheExpectedFolder()
    {
        QList<QUrl> opened;
        const bool accepted = FullDiskAccess::openSettings([&](const QUrl& url) {
            opened << url;
            return true;
        });
        // The result is the callback's own answer: true here, false in the last check.
        QVERIFY(accepted);
        const QString folder = m_home->filePath(QStringLiteral("Library/Messages"));
        QCOMPARE(opened, QList<QUrl> {QUrl::fromLocalFile(folder)});
        QVERIFY(QFileInfo(folder).isDir());
        struct stat info
        {
        };
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
        // The mask drops the file type bits. 0700 leaves the folder open to its owner alone.
        QCOMPARE(info.st_mode & 0777, mode_t(0700));
        QVERIFY(!FullDiskAccess::openSettings([](const QUrl&) { return false; }));
    }
};

QV_TEST_CLASS(FullDiskAccessTest)
#include "FullDiskAccessTest.moc"
