/*
 * Checks the wording shown when an address can't be opened, and how the system opener follows an
 * `xdg-open` process after handing it an address. The process cases put a small shell script named
 * `xdg-open` in a temporary folder at the front of PATH, so no real application is launched. An
 * opener that returns true has only started the process; a refusal comes later through the
 * handler. The QProcess children of the application object serve as the sign that a watch is
 * running or over.
 */
#include "TestRegistry.h"

#include "platform/UrlOpener.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

class UrlOpenerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aRefusalNamesWhatWasRefused_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("kind");
        // The space in the query is shown as %20, while a local folder below is shown as a plain
        // path without its file scheme.
        QTest::newRow("web page") << QUrl(QStringLiteral("https://quorvel.example/privacy?a=b c"))
                                  << QStringLiteral("https://quorvel.example/privacy?a=b%20c")
                                  << QStringLiteral("browser");
        QTest::newRow("folder") << QUrl::fromLocalFile(QStringLiteral("/home/sam/Library/Messages"))
                                << QStringLiteral("/home/sam/Library/Messages") << QStringLiteral("file manager");
    }
    void aRefusalNamesWhatWasRefused()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, shown);
        QFETCH(QString, kind);
        QCOMPARE(shownAddress(url), shown);
        const QString sentence = refusedSentence(url);
        QVERIFY2(sentence.contains(shown), qPrintable(sentence));
        QVERIFY2(sentence.contains(kind), qPrintable(sentence));
        QVERIFY(sentence.endsWith(QLatin1Char('.')));
    }

    void aLateRefusalOfXdgOpenIsReported_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("refused");
        // Only exit code 0 counts as taken; the other two codes must each lead to a report.
        QTest::newRow("an application took it") << 0 << false;
        QTest::newRow("no application for it") << 3 << true;
        QTest::newRow("the action failed") << 4 << true;
    }
    void aLateRefusalOfXdgOpenIsReported()
    {
        QFETCH(int, exitCode);
        QFETCH(bool, refused);
        // A stand-in xdg-open that notes the address it was given and ends as told.
        QTemporaryDir bin;
        const QString script = bin.filePath(QStringLiteral("xdg-open"));
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // `arg` fills %1 with the path of the note file and %2 with the exit code; the shell's own
        // "$1" is not a marker to it and stays as the script's first argument.
        file.write(QStringLiteral("#!/bin/sh\necho \"$1\" > \"%1\"\nexit %2\n")
                       .arg(bin.filePath(QStringLiteral("asked")))
                       .arg(exitCode)
                       .toUtf8());
        // Closing flushes the script to disk and ends write access, since Linux refuses to execute
        // a file that is still open for writing.
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8() + ":" + path);
        QList<QUrl> late;
        setLateRefusalHandler([&](const QUrl& url) { late << url; });

        const QUrl page(QStringLiteral("https://quorvel.example/quorvel/methodology"));
        const bool taken = systemUrlOpener()(page);
        // Put back before the next check, because a failing QVERIFY leaves the function at once
        // and would carry the changed PATH into later cases.
        qputenv("PATH", path);
        // True in every row, even for exit codes 3 and 4: the refusal is known only once the
        // process has ended.
        QVERIFY(taken);
        // The watch goes once xdg-open has ended: by then the address is written and a refusal is told.
        QTRY_VERIFY(QCoreApplication::instance()->findChildren<QProcess*>().isEmpty());
        // Comparing whole lists also catches a refusal that is reported twice or with another
        // address.
        QCOMPARE(late, refused ? QList<QUrl> {page} : QList<QUrl> {});
        QFile asked(bin.filePath(QStringLiteral("asked")));
        QVERIFY(asked.open(QIODevice::ReadOnly));
        // `echo` ends its output with a newline, which is trimmed before comparing.
        QCOMPARE(asked.readAll().trimmed(), page.toString(QUrl::FullyEncoded).toUtf8());
        // The handler refers to the local list `late`, so it is removed before that list goes.
        setLateRefusalHandler(nullptr);
    }

    // An xdg-open still at work when the application ends is the application's to end: its watch is
    // not left behind, unowned, when the application quits within the watch's time.
    void aWatchStillRunningBelongsToTheApplication()
    {
        QTemporaryDir bin;
        QFile file(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Five seconds keep the process alive well past the checks below.
        file.write("#!/bin/sh\nsleep 5\n");
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8() + ":" + path);
        const bool taken = systemUrlOpener()(QUrl(QStringLiteral("https://quorvel.example/contact")));
        qputenv("PATH", path);
        QVERIFY(taken);
        // Searching below the application object is the ownership check itself: a watch without
        // that parent would not be found.
        const QList<QProcess*> watches = QCoreApplication::instance()->findChildren<QProcess*>();
        QCOMPARE(watches.size(), 1);
        QCOMPARE(watches.first()->state(), QProcess::Running);
        // Destroying a running QProcess kills its process, so the case neither waits out the sleep
        // nor leaves a watch for others to find.
        delete watches.first();
    }
};

QV_TEST_CLASS(UrlOpenerTest)
#include "UrlOpenerTest.moc"
