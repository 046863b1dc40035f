/*
 * Checks the sentences shown for upload failures and the SHA-256 helpers used on uploads. The
 * error rows pair a value from an UploadError factory with its exact text, so a change of wording
 * has to be made here too. The digest tests first compare the in-memory helper with known results,
 * then use it as the reference for the helper that reads a file.
 */
#include "TestRegistry.h"

#include "core/jobs/Sha256.h"
#include "core/jobs/UploadError.h"
#include "core/util/FileError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

Q_DECLARE_METATYPE(qv::UploadError)

class UploadErrorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sentences_data()
    {
        QTest::addColumn<UploadError>("error");
        QTest::addColumn<QString>("sentence");
        // The sizes are in bytes, while the sentence gives the limit in units of 1048576:
        // 524288000 / 1048576 = 500.
        QTest::newRow("too large") << UploadError::fileTooLarge(600000000, 524288000)
                                   << QStringLiteral("That export is larger than the 500MB limit.");
        QTest::newRow("server text") << UploadError::analysisFailed(QStringLiteral("No messages found."))
                                     << QStringLiteral("No messages found.");
        QTest::newRow("no server text") << UploadError::analysisFailed(std::nullopt)
                                        << QStringLiteral("The analysis failed. Please try again.");
        // Text made up of spaces counts as no text, so the general sentence is shown in place of
        // an empty-looking message.
        QTest::newRow("blank server text") << UploadError::analysisFailed(QStringLiteral("  "))
                                           << QStringLiteral("The analysis failed. Please try again.");
        QTest::newRow("empty") << UploadError::emptyFile() << QStringLiteral("That file is empty.");
        QTest::newRow("plan") << UploadError::malformedPlan()
                              << QStringLiteral("The server didn't return an upload plan this version understands.");
        QTest::newRow("changed") << UploadError::fileChanged()
                                 << QStringLiteral(
                                        "The file changed while uploading. Choose the finished export and try again.");
        QTest::newRow("timed out") << UploadError::timedOutWaiting()
                                   << QStringLiteral("This is taking longer than usual. The read keeps going without "
                                                     "this window \u2014 it will be in Command Center when it lands.");
    }

    void sentences()
    {
        QFETCH(UploadError, error);
        QFETCH(QString, sentence);
        QCOMPARE(error.errorDescription(), sentence);
        // what() must carry the same sentence as UTF-8. The row with the em dash would fail if it
        // were converted to a narrower encoding.
        QCOMPARE(QString::fromUtf8(error.what()), sentence);
    }

    void digests()
    {
        // These are the published SHA-256 results for empty input and for "abc", so the helper is
        // measured against the standard and not against itself.
        QCOMPARE(sha256Hex(QByteArrayView()),
            QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
        QCOMPARE(sha256Hex(QByteArrayView("abc")),
            QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    }

    void fileDigestMatchesAcrossBlocks()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chat.txt"));
        QByteArray data;
        // Counting lines keep the content from repeating, so a block that is skipped, doubled or
        // read out of order would change the digest. The loop stops at the first line that reaches
        // 3 MiB + 17 bytes.
        for (int i = 0; data.size() < 3 * 1048576 + 17; ++i)
            data.append(QByteArray::number(i)).append('\n');
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
        // Closing flushes what QFile still holds in its buffer. Without it the digest below could
        // be taken from a shorter file.
        file.close();
        QCOMPARE(sha256HexOfFile(path), sha256Hex(data));
        // A file that cannot be opened must throw; returning the digest of empty input would look
        // like a valid result.
        QVERIFY_THROWS_EXCEPTION(FileError, sha256HexOfFile(dir.filePath(QStringLiteral("missing.txt"))));
    }
};

QV_TEST_CLASS(UploadErrorTest)
#include "UploadErrorTest.moc"
