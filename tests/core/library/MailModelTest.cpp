#include "TestRegistry.h"

#include "RunTask.h"
#include "ScratchHome.h"
#include "SourceFixtures.h"
#include "Unprivileged.h"

#include "core/library/MailModel.h"

#include <memory>
#include <optional>

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

using namespace qv;
using namespace qv::test;

namespace {

QDateTime at(int day, int hour = 9)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, 0), Qt::UTC);
}

MailStore::Correspondent correspondent(const QString& address, qint64 count, QDateTime first, QDateTime last)
{
    return {address, address, count, first, last};
}

MailStore::Correspondent named(const QString& name, const QString& address)
{
    return {address, name, 5, at(1), at(2)};
}

} // namespace

Q_DECLARE_METATYPE(QList<MailStore::Correspondent>)

class MailModelTest : public QObject
{
    Q_OBJECT

    std::optional<ScratchHome> m_home;
    int m_next = 0;

    QString inbox() const { return m_home->filePath(QStringLiteral("Library/Mail/V10/Account/INBOX.mbox/Messages")); }

    // One message file, written in whatever order the test gives.
    void mail(const QString& from, const QString& to, const QDateTime& date, const QByteArray& body = "Lunch soon?")
    {
        QDir().mkpath(inbox());
        const QByteArray message = "From: " + from.toUtf8() + "\nTo: " + to.toUtf8() + "\nSubject: hi\nDate: "
            + QLocale::c().toString(date, QStringLiteral("ddd, d MMM yyyy HH:mm:ss")).toUtf8() + " +0000\n\n" + body;
        QFile file(inbox() + QStringLiteral("/%1.emlx").arg(++m_next));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(emlx(message));
    }
    void mails(const QString& from, const QString& to, int count, int firstDay = 1)
    {
        for (int i = 0; i < count; ++i)
            mail(from, to, at(firstDay + i));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_home.emplace();
    }
    void cleanupTestCase() { m_home.reset(); }
    void cleanup() { m_home->clearLibrary(); }

    void startsEmpty()
    {
        MailModel model;
        QVERIFY(model.correspondents().isEmpty());
        QVERIFY(!model.isLoading());
        QCOMPARE(model.scanned(), 0);
        QVERIFY(model.myAddresses().isEmpty());
        QVERIFY(!model.failure());
    }

    void talliesCorrespondentsWithAtLeastFiveMessagesMostFirst()
    {
        // Files out of date order: the dates still give the first and last message.
        mail(QStringLiteral("Ana <ana@example.com>"), QStringLiteral("me@example.com"), at(20, 18));
        mails(QStringLiteral("Ana <ANA@example.com>"), QStringLiteral("me@example.com"), 4, 10);
        mail(QStringLiteral("ana@example.com"), QStringLiteral("me@example.com"), at(2, 7));
        mails(QStringLiteral("bo@example.com"), QStringLiteral("me@example.com"), 4);
        mails(QStringLiteral("Cy <cy@example.com>"), QStringLiteral("me@example.com"), 7);
        // Many senders of one message each are not people the user writes with.
        for (int i = 0; i < 30; ++i)
            mail(QStringLiteral("news%1@shop.example").arg(i), QStringLiteral("me@example.com"), at(3));

        MailModel model;
        QSignalSpy loading(&model, &MailModel::isLoadingChanged);
        runTask(model.load(std::nullopt));
        const QList<MailStore::Correspondent> expected {
            correspondent(QStringLiteral("cy@example.com"), 7, at(1), at(7)),
            correspondent(QStringLiteral("ana@example.com"), 6, at(2, 7), at(20, 18)),
        };
        QCOMPARE(model.correspondents(), expected);
        QCOMPARE(model.scanned(), 13);
        QVERIFY(!model.isLoading());
        QCOMPARE(loading.count(), 2);
        QVERIFY(!model.failure());
        QVERIFY(model.isAvailable());
    }

    void fiveMessagesIsTheBar_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("listed");
        QTest::newRow("four") << 4 << false;
        QTest::newRow("five") << 5 << true;
    }
    void fiveMessagesIsTheBar()
    {
        QFETCH(int, count);
        QFETCH(bool, listed);
        mails(QStringLiteral("dee@example.com"), QStringLiteral("me@example.com"), count);
        MailModel model;
        runTask(model.load(std::nullopt));
        QCOMPARE(model.correspondents().size(), listed ? 1 : 0);
        QCOMPARE(model.scanned(), listed ? count : 0);
    }

    void equalCountsKeepTheOrderTheyWereFirstSeenIn()
    {
        const MailModel::ScanResult empty = MailModel::scan({});
        QVERIFY(empty.correspondents.isEmpty());
        for (const char* address : {"e1@example.com", "e2@example.com", "e3@example.com"})
            mails(QString::fromLatin1(address), QStringLiteral("me@example.com"), 5);
        mails(QStringLiteral("big@example.com"), QStringLiteral("me@example.com"), 9);
        const QList<MailStore::Correspondent> found = MailModel::scan({}).correspondents;
        QCOMPARE(found.size(), 4);
        QCOMPARE(found.first().id, QStringLiteral("big@example.com"));
        for (const MailStore::Correspondent& c : found.mid(1))
            QCOMPARE(c.messageCount, 5);
    }

    void theSignedInAddressMakesSentMailTheUsers()
    {
        // Sent mail comes from the user's own address; the signed-in e-mail (any case) claims it.
        mails(QStringLiteral("Me <me@example.com>"), QStringLiteral("Fen <fen@example.com>"), 3);
        mails(QStringLiteral("fen@example.com"), QStringLiteral("me@example.com"), 2, 10);
        mails(QStringLiteral("Me <me@example.com>"), QStringLiteral("gus@example.com"), 3, 20);

        MailModel anonymous;
        runTask(anonymous.load(std::nullopt));
        // Unclaimed, the user's own address is the one they "exchanged" six messages with.
        QCOMPARE(anonymous.correspondents().size(), 1);
        QCOMPARE(anonymous.correspondents().first().id, QStringLiteral("me@example.com"));
        QCOMPARE(anonymous.correspondents().first().messageCount, 6);

        MailModel model;
        QSignalSpy addresses(&model, &MailModel::myAddressesChanged);
        runTask(model.load(QStringLiteral("Me@Example.COM")));
        QCOMPARE(model.myAddresses(), QSet<QString> {QStringLiteral("me@example.com")});
        QCOMPARE(addresses.count(), 1);
        QCOMPARE(model.correspondents().size(), 1);
        QCOMPARE(model.correspondents().first().id, QStringLiteral("fen@example.com"));
        QCOMPARE(model.correspondents().first().messageCount, 5);
        QCOMPARE(model.scanned(), 5);
    }

    void addressesOnlyGrow()
    {
        MailModel model;
        runTask(model.load(QStringLiteral("one@example.com")));
        runTask(model.load(std::nullopt));
        runTask(model.load(QString()));
        runTask(model.load(QStringLiteral("Two@example.com")));
        QCOMPARE(model.myAddresses(),
            (QSet<QString> {QStringLiteral("one@example.com"), QStringLiteral("two@example.com")}));
    }

    void noMailFolder()
    {
        QDir().mkpath(m_home->filePath(QStringLiteral("Library/Messages")));
        MailModel model;
        runTask(model.load(QStringLiteral("me@example.com")));
        QVERIFY(!model.isAvailable());
        QVERIFY(model.correspondents().isEmpty());
        QCOMPARE(model.scanned(), 0);
        QVERIFY(!model.failure());
        QVERIFY(!model.isLoading());
    }

    void aLoadDuringALoadReturnsAtOnceAndAddsNothing()
    {
        mails(QStringLiteral("hal@example.com"), QStringLiteral("me@example.com"), 5);
        // A scan this small can be over before load() returns on a busy machine (its result is then
        // stored at once); start again until the second call lands while the first still scans.
        std::unique_ptr<MailModel> owner;
        std::optional<QCoro::Task<void>> first;
        for (int attempt = 0; attempt < 50 && !(owner && owner->isLoading()); ++attempt) {
            if (first)
                runTask(std::move(*first));
            owner = std::make_unique<MailModel>();
            first.emplace(owner->load(QStringLiteral("me@example.com")));
        }
        MailModel& model = *owner;
        QVERIFY(model.isLoading());
        // The second call has finished by the time it returns, without waiting on the first.
        QCoro::Task<void> second = model.load(QStringLiteral("other@example.com"));
        QVERIFY(second.isReady());
        QCOMPARE(model.myAddresses(), QSet<QString> {QStringLiteral("me@example.com")});
        runTask(std::move(*first));
        QVERIFY(!model.isLoading());
        QCOMPARE(model.correspondents().size(), 1);

        // Idle again: a new scan replaces the list wholesale.
        mails(QStringLiteral("ivy@example.com"), QStringLiteral("me@example.com"), 6);
        runTask(model.load(std::nullopt));
        QCOMPARE(model.correspondents().size(), 2);
        QCOMPARE(model.correspondents().first().id, QStringLiteral("ivy@example.com"));
        QCOMPARE(model.scanned(), 11);
    }

    void theResultIsStoredWhenTheCallerGoesAway()
    {
        mails(QStringLiteral("jo@example.com"), QStringLiteral("me@example.com"), 5);
        MailModel model;
        {
            QCoro::Task<void> dropped = model.load(std::nullopt);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), stateTimeoutMs);
        QCOMPARE(model.correspondents().size(), 1);
    }

    // A model that goes away while its scan still runs (its window closed) is left alone: the scan
    // ends, nothing is stored anywhere, and the load it started finishes.
    void aModelGoneMidScanIsLeftAlone()
    {
        mails(QStringLiteral("lee@example.com"), QStringLiteral("me@example.com"), 5);
        // Every worker is held, so the scan waits in the queue until the model is gone.
        QThreadPool& pool = *QThreadPool::globalInstance();
        QSemaphore release;
        for (int i = 0; i < pool.maxThreadCount(); ++i)
            pool.start([&release] { release.acquire(); });
        auto model = std::make_unique<MailModel>();
        QCoro::Task<void> load = model->load(std::nullopt);
        QVERIFY(model->isLoading());
        model.reset();
        release.release(pool.maxThreadCount());
        QVERIFY(pool.waitForDone(stateTimeoutMs));
        QTRY_VERIFY_WITH_TIMEOUT(load.isReady(), stateTimeoutMs);
    }

    void anUnchangedScanTellsNoOne()
    {
        mails(QStringLiteral("kai@example.com"), QStringLiteral("me@example.com"), 5);
        MailModel model;
        runTask(model.load(std::nullopt));
        QSignalSpy correspondents(&model, &MailModel::correspondentsChanged);
        QSignalSpy scanned(&model, &MailModel::scannedChanged);
        QSignalSpy loading(&model, &MailModel::isLoadingChanged);
        runTask(model.load(std::nullopt));
        QCOMPARE(correspondents.count(), 0);
        QCOMPARE(scanned.count(), 0);
        QCOMPARE(loading.count(), 2);
    }

    void anUnreadableMailFolderIsAFailure()
    {
        mails(QStringLiteral("lee@example.com"), QStringLiteral("me@example.com"), 5);
        const QString root = m_home->filePath(QStringLiteral("Library/Mail/V10"));
        const auto traverse = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadOther | QFileDevice::ExeOther;
        for (const QString& path : {m_home->path(), m_home->filePath(QStringLiteral("Library")),
                 m_home->filePath(QStringLiteral("Library/Mail"))})
            QFile::setPermissions(path, traverse);
        QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const bool failed = runUnprivileged([] {
            const MailModel::ScanResult result = MailModel::scan({});
            return result.correspondents.isEmpty()
                && result.failure
                == QStringLiteral("Couldn't read your Mail: the folder ~/Library/Mail/V10 can't be opened. "
                                  "Check its permissions, then reload.");
        });
        QFile::setPermissions(root, traverse);
        QVERIFY(failed);
    }

    void matching_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty lists everyone")
            << "" << QStringList {"anna.k@example.com", "bo@annapolis.example", "cy@example.com", "dee@example.com"};
        QTest::newRow("spaces alone list everyone")
            << "   " << QStringList {"anna.k@example.com", "bo@annapolis.example", "cy@example.com", "dee@example.com"};
        QTest::newRow("trimmed, any case, in the address")
            << " \tAnNa  " << QStringList {"anna.k@example.com", "bo@annapolis.example"};
        QTest::newRow("in the name") << "dEE" << QStringList {"dee@example.com"};
        QTest::newRow("by name only") << "Zoë" << QStringList {"cy@example.com"};
        QTest::newRow("nothing") << "zzz" << QStringList {};
        QTest::newRow("a line break is not trimmed") << "anna\n" << QStringList {};
    }
    void matching()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        const QList<MailStore::Correspondent> all {
            named(QStringLiteral("anna.k@example.com"), QStringLiteral("anna.k@example.com")),
            named(QStringLiteral("bo@annapolis.example"), QStringLiteral("bo@annapolis.example")),
            named(QStringLiteral("ZOË"), QStringLiteral("cy@example.com")),
            named(QStringLiteral("dee@example.com"), QStringLiteral("dee@example.com"))};
        QStringList found;
        for (const MailStore::Correspondent& c : MailModel::matching(all, search))
            found.append(c.id);
        QCOMPARE(found, expected);
    }
};

QV_TEST_CLASS(MailModelTest)
#include "MailModelTest.moc"
