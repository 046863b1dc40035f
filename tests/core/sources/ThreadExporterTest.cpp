/*
 * Writes small hand-made conversations to disk through ThreadExporter, then reads back the file,
 * its permissions and the counts in the returned Output. An Output owns its transcript, so a test
 * keeps it in a local variable for as long as it needs the file. Tests that name a folder share
 * m_dir, which cleanup() expects to find without files afterwards. Tests of the default folder
 * instead point environment variables at a temporary root of their own through ScopedVariable.
 * Time zone and locale are fixed once in initTestCase(), before a stamp is formatted.
 */
#include "TestRegistry.h"

#include "FailingDevice.h"
#include "core/sources/ThreadExporter.h"
#include "core/util/FileError.h"

#include <ctime>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

namespace {

QDateTime local(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

// Incoming messages carry the same handle that ann() lists, so the sender belongs to that
// conversation.
ChatDatabase::Message message(const QString& text, const QDateTime& date, bool fromMe)
{
    return {text, date, fromMe, fromMe ? QStringLiteral("Me") : QStringLiteral("+15550001")};
}

// A file that cannot be opened reads as empty, so comparing with non-empty content also fails when
// the file is missing.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ChatDatabase::Conversation ann()
{
    ChatDatabase::Conversation conversation;
    conversation.id = 7;
    conversation.displayName = QStringLiteral("Ann");
    conversation.handles = {QStringLiteral("+15550001")};
    return conversation;
}

// Gives 0 when stat fails, which can never equal the 0700 or 0600 the tests expect, so a missing
// path fails the comparison.
mode_t modeOf(const QString& path)
{
    // The struct keyword is needed because a function has the same name.
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 0777) : mode_t(0);
}

// An environment variable set (or, when empty, unset) for as long as this lives.
class ScopedVariable
{
public:
    // The old value is captured in the initialiser list, before the body changes the variable. The
    // name is kept as a bare pointer and must outlive this object; string literals do.
    ScopedVariable(const char* name, const QString& value)
        : m_name(name)
        , m_previous(qgetenv(name))
        , m_wasSet(qEnvironmentVariableIsSet(name))
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    ~ScopedVariable()
    {
        if (m_wasSet)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }
    // A copy would restore the variable a second time, perhaps over a value set in between.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    QByteArray m_previous;
    // qgetenv gives an empty array both for an unset variable and for an empty one; this flag
    // tells the two apart on restore.
    bool m_wasSet;
};

} // namespace

class ThreadExporterTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        // TZ has to be in place before tzset() reads it. New York is behind UTC, so a UTC date can
        // fall on the previous local day.
        qputenv("TZ", "America/New_York");
        ::tzset();
        qputenv("LC_ALL", "C.UTF-8");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Qt Test runs this after each test function and each data row, when the test's local Outputs
    // are already destroyed. A file still listed here means that a transcript outlived its owners
    // or that a failed export left one behind.
    void cleanup() { QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList()); }

    void stamps_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("expected");
        QTest::newRow("evening") << local(2024, 3, 7, 21, 5, 3) << "3/7/24, 9:05:03 PM";
        // Midnight and noon both show as 12 on this clock, told apart by AM and PM.
        QTest::newRow("midnight") << local(2024, 12, 25, 0, 0, 0) << "12/25/24, 12:00:00 AM";
        QTest::newRow("noon") << local(2009, 1, 2, 12, 30, 59) << "1/2/09, 12:30:59 PM";
        // New York is four hours behind UTC in July, so 03:04:05 on 1 July becomes 11:04:05 PM on
        // 30 June.
        QTest::newRow("UTC shown in local time")
            << QDateTime(QDate(2024, 7, 1), QTime(3, 4, 5), Qt::UTC) << "6/30/24, 11:04:05 PM";
    }

    void stamps()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, expected);
        QCOMPARE(ThreadExporter::stamp(date), expected);
    }

    void writesOneLinePerMessage()
    {
        // The second message is only white space and must be dropped, which leaves 3 of the 4. The
        // last one mixes the kinds of line break that could split a transcript line.
        const QList<ChatDatabase::Message> messages {
            message(QStringLiteral("Hi\nthere"), local(2024, 3, 7, 21, 5, 3), false),
            message(QStringLiteral(" \n "), local(2024, 3, 7, 21, 6, 0), true),
            message(QStringLiteral("  On my way  "), local(2024, 3, 7, 21, 7, 0), true),
            message(QStringLiteral("one\r\ntwo\rthree\u2028four\u2029five"), local(2024, 3, 7, 21, 8, 0), false),
        };
        ThreadExporter::Output output = ThreadExporter::exportConversation(ann(), messages, {}, m_dir.path());
        QCOMPARE(output.messageCount, 3);
        QCOMPARE(output.participants, (QStringList {"Me", "Ann"}));
        QVERIFY(output.redactions.empty());
        QCOMPARE(output.redactionTotal(), 0);
        QVERIFY(QRegularExpression(
            QStringLiteral("^quorvel-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.txt$"))
                    .match(QFileInfo(output.filePath()).fileName())
                    .hasMatch());
        QCOMPARE(QFileInfo(output.filePath()).absolutePath(), QFileInfo(m_dir.path()).absoluteFilePath());
        QCOMPARE(output.fileUrl(), QUrl::fromLocalFile(output.filePath()));
        // Outer spaces are trimmed and each break becomes one space; "\r\n" counts as a single
        // break, so "one\r\ntwo" gives "one two" with no double space.
        QCOMPARE(contentOf(output.filePath()),
            QByteArray("[3/7/24, 9:05:03 PM] Ann: Hi there\n"
                       "[3/7/24, 9:07:00 PM] Me: On my way\n"
                       "[3/7/24, 9:08:00 PM] Ann: one two three four five\n"));
        struct stat info
        {
        };
        QCOMPARE(::stat(QFile::encodeName(output.filePath()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0600));

        // The file lives as long as an Output that owns it.
        const QString path = output.filePath();
        // Both objects now own the same file. Resetting the first must leave it in place, and
        // resetting the second, the last owner, must delete it.
        ThreadExporter::Output copy = output;
        output = {};
        QVERIFY(QFile::exists(path));
        copy = {};
        QVERIFY(!QFile::exists(path));
    }

    void redactsWhenAsked_data()
    {
        QTest::addColumn<VitrelVeil::Options>("veil");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("phones");
        QTest::addColumn<int>("names");

        // The first message holds one name and one phone, the second holds "ann" in lower case:
        // names 2, phones 1. With names masked, the sender label changes to "Counterparty" too.
        QTest::newRow("everything") << VitrelVeil::Options::everything() << "Ann"
                                    << QByteArray("[3/7/24, 9:05:03 PM] Counterparty: [name], call [phone]\n"
                                                  "[3/7/24, 9:06:03 PM] Me: ok [name]\n")
                                    << "Counterparty" << 1 << 2;
        // With name masking off, both the label and the names in the text stay readable.
        QTest::newRow("phones only") <<
            [] {
                VitrelVeil::Options o;
                o.phones = true;
                return o;
            }() << "Ann" << QByteArray("[3/7/24, 9:05:03 PM] Ann: Ann, call [phone]\n[3/7/24, 9:06:03 PM] Me: ok ann\n")
                                     << "Ann" << 1 << 0;
        // "An" is not a whole word in either message, so the name count stays 0, yet the label is
        // still replaced.
        QTest::newRow("short name is a label but never masked")
            << VitrelVeil::Options::everything() << "An"
            << QByteArray("[3/7/24, 9:05:03 PM] Counterparty: Ann, call [phone]\n[3/7/24, 9:06:03 PM] Me: ok ann\n")
            << "Counterparty" << 1 << 0;
    }

    void redactsWhenAsked()
    {
        QFETCH(VitrelVeil::Options, veil);
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, label);
        QFETCH(int, phones);
        QFETCH(int, names);
        // Only the correspondent's name varies by row; the message texts below always spell out
        // "Ann".
        MailStore::Correspondent correspondent {QStringLiteral("ann@example.com"), name, 2, {}, {}};
        const QList<MailStore::MailMessage> messages {
            {QStringLiteral("Ann, call 555 123 4567"), local(2024, 3, 7, 21, 5, 3), false,
                QStringLiteral("ann@example.com")},
            {QStringLiteral("ok ann"), local(2024, 3, 7, 21, 6, 3), true, QStringLiteral("ann@example.com")},
        };
        const ThreadExporter::Output output
            = ThreadExporter::exportCorrespondent(correspondent, messages, veil, m_dir.path());
        QCOMPARE(contentOf(output.filePath()), content);
        QCOMPARE(output.participants, (QStringList {"Me", label}));
        // A kind without matches must be absent from the map, not present with a count of 0, so
        // zero counts add no entry here.
        std::map<QString, int> expected;
        if (phones)
            expected[QStringLiteral("phones")] = phones;
        if (names)
            expected[QStringLiteral("names")] = names;
        QCOMPARE(output.redactions, expected);
        QCOMPARE(output.redactionTotal(), phones + names);
    }

    // Each message takes one line of the transcript, so a break in the label would split it just
    // as one in the text would.
    void aLineBreakInTheNameStaysOnOneLine()
    {
        ChatDatabase::Conversation conversation = ann();
        conversation.displayName = QStringLiteral("Ann\nLee");
        const ThreadExporter::Output output = ThreadExporter::exportConversation(
            conversation, {message(QStringLiteral("hi"), local(2024, 3, 7, 21, 5, 3), false)}, {}, m_dir.path());
        QCOMPARE(contentOf(output.filePath()), QByteArray("[3/7/24, 9:05:03 PM] Ann Lee: hi\n"));
    }

    void nothingToExportWritesNoFile()
    {
        const QList<ChatDatabase::Message> messages {
            message(QStringLiteral(" \n\t"), local(2024, 3, 7, 21, 5, 3), false),
            message(QString(), local(2024, 3, 7, 21, 6, 3), true)};
        // The exception is caught by hand because its kind and its wording are checked, not just
        // its type.
        try {
            ThreadExporter::exportConversation(ann(), messages, VitrelVeil::Options::everything(), m_dir.path());
            QFAIL("the export should fail");
        } catch (const ThreadExporter::ExportError& error) {
            QCOMPARE(error.kind(), ThreadExporter::ExportError::Kind::nothingToExport);
            QCOMPARE(error.errorDescription(),
                QStringLiteral("That conversation has no text messages to analyse — only attachments or reactions."));
        }
    }

    void reportsAFullDisk()
    {
        // The line is 22 characters long, more than the 10 given to the device, and the short
        // write must surface as an exception instead of a truncated transcript.
        test::FailingDevice device(10);
        QVERIFY(device.open(QIODevice::WriteOnly));
        QVERIFY_THROWS_EXCEPTION(
            FileError, ThreadExporter::writeLines(device, {QStringLiteral("a line longer than ten")}, "x"));
    }

    void unwritableFolderIsAFileError()
    {
        // filePath() only builds the path, so "missing" does not exist and the exporter has to
        // fail instead of creating it.
        QVERIFY_THROWS_EXCEPTION(FileError,
            ThreadExporter::exportConversation(ann(),
                {message(QStringLiteral("hi"), local(2024, 3, 7, 21, 5, 3), false)}, {},
                m_dir.filePath(QStringLiteral("missing"))));
    }

    void transcriptsGoToAPrivateFolder_data()
    {
        QTest::addColumn<bool>("runtimeFolder");
        QTest::newRow("the session's runtime folder") << true;
        QTest::newRow("else the cache folder") << false;
    }

    void transcriptsGoToAPrivateFolder()
    {
        QFETCH(bool, runtimeFolder);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("runtime")));
        // The guards need names: an unnamed temporary would restore its variable at the end of the
        // statement. They are declared after root and before the Output, so the transcript goes
        // first and the folder last.
        const ScopedVariable home("HOME", root.filePath(QStringLiteral("home")));
        // An empty value unsets the variable, so Qt derives the cache folder from the redirected
        // HOME.
        const ScopedVariable cache("XDG_CACHE_HOME", {});
        const ScopedVariable runtime(
            "XDG_RUNTIME_DIR", runtimeFolder ? root.filePath(QStringLiteral("runtime")) : QString());
        const ThreadExporter::Output output = ThreadExporter::exportConversation(
            ann(), {message(QStringLiteral("hi"), local(2024, 3, 7, 21, 5, 3), false)});
        const QString folder = runtimeFolder
            ? root.filePath(QStringLiteral("runtime/quorvel/transcripts"))
            : QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/transcripts");
        // Makes sure the redirection worked and the real home folder was not used.
        QVERIFY(folder.startsWith(root.path()));
        QCOMPARE(QFileInfo(output.filePath()).absolutePath(), folder);
        QCOMPARE(modeOf(folder), mode_t(0700));
        QCOMPARE(modeOf(output.filePath()), mode_t(0600));
    }

    void aFolderThatIsNotTheUsersOwnIsRefused()
    {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("runtime/elsewhere")));
        const ScopedVariable runtime("XDG_RUNTIME_DIR", root.filePath(QStringLiteral("runtime")));
        // A link planted where the folder belongs would send the transcript wherever it points.
        QVERIFY(QFile::link(
            root.filePath(QStringLiteral("runtime/elsewhere")), root.filePath(QStringLiteral("runtime/quorvel"))));
        QVERIFY_THROWS_EXCEPTION(FileError, ThreadExporter::transcriptFolder());
        // The refusal must come before anything is created through the link; a subfolder would
        // count as content too.
        QVERIFY(QDir(root.filePath(QStringLiteral("runtime/elsewhere"))).isEmpty());
    }

    void aTranscriptInUseSurvivesTheStartUpSweep()
    {
        QTemporaryDir root;
        const ScopedVariable runtime("XDG_RUNTIME_DIR", root.path());
        ThreadExporter::Output output = ThreadExporter::exportConversation(
            ann(), {message(QStringLiteral("hi"), local(2024, 3, 7, 21, 5, 3), false)});
        // Named like a transcript but owned by no Output, so it is the one file the sweep should
        // count and remove.
        QFile stray(QDir(ThreadExporter::transcriptFolder()).filePath(QStringLiteral("quorvel-LEFT-BEHIND.txt")));
        QVERIFY(stray.open(QIODevice::WriteOnly));
        stray.close();
        QCOMPARE(ThreadExporter::removeUnusedTranscripts(), 1);
        QVERIFY(!stray.exists());
        QVERIFY(QFile::exists(output.filePath()));
    }

    void aReadKilledMidwayLeavesNoTranscriptAfterTheNextStart()
    {
        QTemporaryDir root;
        const ScopedVariable runtime("XDG_RUNTIME_DIR", root.path());
        QProcess app;
        // The child program sits beside the test binary and inherits XDG_RUNTIME_DIR, so the
        // variable must be set before the start for both to use one folder.
        app.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qv_transcript_child")));
        QVERIFY(app.waitForStarted(30000));
        QVERIFY(app.waitForReadyRead(60000));
        // The child prints the path of its transcript as its first line; trimming drops the line
        // end.
        const QString transcript = QString::fromLocal8Bit(app.readLine()).trimmed();
        QCOMPARE(QFileInfo(transcript).absolutePath(), ThreadExporter::transcriptFolder());
        QVERIFY(QFile::exists(transcript));

        // While the read runs, another start of the application leaves its transcript alone.
        QCOMPARE(ThreadExporter::removeUnusedTranscripts(), 0);
        QVERIFY(QFile::exists(transcript));

        // On Unix this sends SIGKILL, so no destructor runs in the child and its Output cannot
        // delete the file.
        app.kill();
        // The sweep may only treat the transcript as abandoned once the process has really ended,
        // so wait for that first.
        QVERIFY(app.waitForFinished(30000));
        QVERIFY(QFile::exists(transcript)); // a killed process removes nothing itself
        // The same call returned 0 above; the only change since is that the owning process is
        // gone.
        QCOMPARE(ThreadExporter::removeUnusedTranscripts(), 1);
        QVERIFY(!QFile::exists(transcript));
    }
};

QV_TEST_CLASS(ThreadExporterTest)
#include "ThreadExporterTest.moc"
