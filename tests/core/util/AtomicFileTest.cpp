/*
 * Checks that writeFileAtomically() either puts the whole new content in place or leaves the old
 * file as it was, and reports failure as a FileError. Each test works in its own QTemporaryDir,
 * which is removed when the slot ends.
 */
#include "TestRegistry.h"

#include "core/util/AtomicFile.h"
#include "core/util/FileError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

namespace {
// A file that cannot be opened reads as empty, so the tests compare with text that is not empty.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class AtomicFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesAndReplaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("export.json"));
        writeFileAtomically(path, "first");
        QCOMPARE(contents(path), QByteArray("first"));
        writeFileAtomically(path, "second, longer");
        QCOMPARE(contents(path), QByteArray("second, longer"));
        // One entry means that no temporary file stays behind next to the target.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }

    void failedWriterLeavesTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cookies"));
        writeFileAtomically(path, "good");
        // Returning false is how a writer reports failure; the bytes already written must then
        // never reach the target.
        const auto halfWritten = [](QIODevice& device) {
            device.write("partial");
            return false;
        };
        QVERIFY_THROWS_EXCEPTION(FileError, writeFileAtomically(path, halfWritten));
        QCOMPARE(contents(path), QByteArray("good"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }

    void missingFolderIsAFileError()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("no/such/folder/file"));
        try {
            writeFileAtomically(path, "x");
            QFAIL("expected a FileError");
        } catch (const FileError& error) {
            // The error names the path the caller asked for.
            QCOMPARE(error.path(), path);
            QVERIFY(!error.message().isEmpty());
        }
    }

    void ownerOnlyPermissions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("secret"));
        writeFileAtomically(path, "token", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // On Unix, Qt also reports the current user's rights as ReadUser and WriteUser, so these
        // are masked out. A right for group or others would remain and fail the comparison.
        QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
};

QV_TEST_CLASS(AtomicFileTest)
#include "AtomicFileTest.moc"
