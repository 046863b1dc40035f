/*
 * Exercises a handle that owns a file on disk, from creation to removal. The tests follow the file
 * through scope exit, a move and an explicit remove, checking on disk each time whether it is
 * still there. A data-driven test covers the names that creation must refuse by throwing
 * FileError.
 */
#include "TestRegistry.h"

#include "core/util/FileError.h"
#include "core/util/OwnedTempFile.h"

#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

namespace {
// Keeps just the nine permission bits, so a regular file's 0100600 becomes 0600. The struct starts
// zeroed, so a failed stat gives 0 and cannot pass for 0600.
mode_t modeOf(const QString& path)
{
    struct stat info
    {
    };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}
} // namespace

class OwnedTempFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void createsOwnerOnlyFileAndRemovesIt()
    {
        QTemporaryDir dir;
        // Declared outside the block so that the path can still be checked after the handle is
        // destroyed.
        QString path;
        {
            OwnedTempFile file = OwnedTempFile::create(QStringLiteral("quorvel-test.txt"), dir.path());
            path = file.path();
            QVERIFY(QFile::exists(path));
            QCOMPARE(modeOf(path), mode_t(0600));
        }
        QVERIFY(!QFile::exists(path));
    }

    void defaultsToTheTemporaryFolder()
    {
        // The process id keeps test runs in the shared folder apart; a name already taken would
        // make create throw.
        OwnedTempFile file
            = OwnedTempFile::create(QStringLiteral("quorvel-%1.txt").arg(QCoreApplication::applicationPid()));
        QVERIFY(file.path().startsWith(QDir::tempPath()));
    }

    void moveHandsOverOwnership()
    {
        QTemporaryDir dir;
        OwnedTempFile first = OwnedTempFile::create(QStringLiteral("a.txt"), dir.path());
        const QString path = first.path();
        OwnedTempFile second = std::move(first);
        QVERIFY(first.isNull());
        QCOMPARE(second.path(), path);
        QVERIFY(QFile::exists(path));
        second.remove();
        QVERIFY(!QFile::exists(path));
        // Removing a second time must do no harm, since the handle no longer has a file.
        second.remove();
    }

    void refusesBadNamesAndExistingFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("precreate");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("separator") << "../escape.txt" << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("existing file") << "taken.txt" << true;
    }

    void refusesBadNamesAndExistingFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, precreate);
        QTemporaryDir dir;
        if (precreate) {
            QFile existing(dir.filePath(name));
            QVERIFY(existing.open(QIODevice::WriteOnly));
            existing.write("keep me");
        }
        QVERIFY_THROWS_EXCEPTION(FileError, OwnedTempFile::create(name, dir.path()));
        if (precreate) {
            QFile existing(dir.filePath(name));
            QVERIFY(existing.open(QIODevice::ReadOnly));
            // The refusal must come before the file is opened for writing, or the old content
            // would be truncated.
            QCOMPARE(existing.readAll(), QByteArray("keep me"));
        }
    }
};

QV_TEST_CLASS(OwnedTempFileTest)
#include "OwnedTempFileTest.moc"
