#include "TestRegistry.h"

#include "RunTask.h"
#include "ScratchHome.h"
#include "SourceFixtures.h"
#include "core/library/LibraryModel.h"

#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

constexpr qint64 base = 700000000; // database seconds

const QString permissionSentence
    = QStringLiteral("Quorvel can't read Messages yet. Make ~/Library/Messages/chat.db readable by you to continue.");

// Holds the worker's read until the test opens it, so "a load is running" is a state the test
// controls rather than a race it hopes to win.
struct Gate
{
    QSemaphore open;
    std::function<QList<ChatDatabase::Conversation>(const ChatDatabase&)> read()
    {
        return [this](const ChatDatabase& db) {
            open.acquire();
            return db.conversations();
        };
    }
};

// A probe the test switches, and the database the model reads.
struct Fixture
{
    QTemporaryDir dir;
    bool granted = false;
    int primes = 0;
    Gate gate;
    bool gated = false;

    QString path() const { return dir.filePath(QStringLiteral("chat.db")); }

    LibraryModel::Sources sources()
    {
        return {ChatDatabase(QUrl::fromLocalFile(path())), [this] { return granted; }, [this] { ++primes; },
            gated ? gate.read() : nullptr};
    }

    // Two chats: Ann (2 messages) and a group (1 message, newest).
    void writeDatabase()
    {
        QFile::remove(path());
        ChatDbBuilder db(path());
        const qint64 ann = db.addHandle(QStringLiteral("+15551230001"));
        const qint64 bob = db.addHandle(QStringLiteral("bob@example.com"));
        const qint64 annChat = db.addChat(QStringLiteral("+15551230001"), QStringLiteral("Ann"), {ann});
        db.addMessage(annChat, QStringLiteral("hi"), base, 1);
        db.addMessage(annChat, QStringLiteral("hello"), base + 10, 0, ann);
        const qint64 group = db.addChat(QStringLiteral("chat9"), QStringLiteral("Family"), {ann, bob});
        db.addMessage(group, QStringLiteral("dinner?"), base + 100, 0, bob);
    }

    void writeGarbage()
    {
        QFile::remove(path());
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
};

void waitForLoad(LibraryModel& model)
{
    QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), stateTimeoutMs);
}

QStringList names(const QList<ChatDatabase::Conversation>& conversations)
{
    QStringList out;
    for (const auto& c : conversations)
        out << c.displayName;
    return out;
}

} // namespace

class LibraryModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsEmptyAndDoesNothingUntilProbed()
    {
        Fixture f;
        f.writeDatabase();
        LibraryModel model(f.sources());
        QVERIFY(!model.hasAccess());
        QVERIFY(model.conversations().isEmpty());
        QVERIFY(!model.isLoading());
        QVERIFY(!model.failure());
        QVERIFY(!model.justGranted());
        QCOMPARE(model.db().path(), f.path());
    }

    void defaultModelReadsTheUsersDatabase()
    {
        LibraryModel model;
        QCOMPARE(model.db().path(), FullDiskAccess::chatDatabaseUrl().toLocalFile());
    }

    void firstProbeWithAccessLoadsOnceWithoutBanner()
    {
        Fixture f;
        f.writeDatabase();
        f.granted = true;
        f.gated = true;
        LibraryModel model(f.sources());
        QSignalSpy loading(&model, &LibraryModel::isLoadingChanged);
        QSignalSpy lists(&model, &LibraryModel::conversationsChanged);
        QSignalSpy access(&model, &LibraryModel::hasAccessChanged);
        model.refreshAccess();
        QVERIFY(model.hasAccess());
        QVERIFY(model.isLoading()); // the load started before refreshAccess returned
        QCOMPARE(access.count(), 1);
        model.refreshAccess(); // still empty, but a load runs: none starts beside it
        f.gate.open.release(2);
        waitForLoad(model);
        QVERIFY(!model.justGranted());
        QCOMPARE(names(model.conversations()), (QStringList {QStringLiteral("Family"), QStringLiteral("Ann")}));
        // Two loads were asked for; one read ran: loading went on and off once, the list came once.
        QCOMPARE(loading.count(), 2);
        QCOMPARE(lists.count(), 1);
    }

    void grantAfterDenialRaisesTheBanner()
    {
        Fixture f;
        f.writeDatabase();
        LibraryModel model(f.sources());
        model.refreshAccess();
        QVERIFY(!model.hasAccess());
        QVERIFY(!model.isLoading());
        f.granted = true;
        QSignalSpy loading(&model, &LibraryModel::isLoadingChanged);
        model.refreshAccess();
        QVERIFY(model.hasAccess());
        QVERIFY(model.justGranted());
        waitForLoad(model);
        QCOMPARE(model.conversations().size(), 2);
        QCOMPARE(loading.count(), 2);

        // Acknowledged once, it stays down; a second acknowledgement notifies nobody.
        QSignalSpy flag(&model, &LibraryModel::justGrantedChanged);
        model.acknowledgeGrant();
        model.acknowledgeGrant();
        QCOMPARE(flag.count(), 1);
        QVERIFY(!model.justGranted());

        // Revoked, the list stays in memory; granted again, the banner comes back.
        f.granted = false;
        model.refreshAccess();
        QVERIFY(!model.hasAccess());
        QCOMPARE(model.conversations().size(), 2);
        f.granted = true;
        model.refreshAccess();
        QVERIFY(model.justGranted());
        waitForLoad(model);
    }

    void missingDatabaseIsNoAccess()
    {
        Fixture f;
        const ScratchHome home; // no Library/Messages/chat.db there
        LibraryModel model;
        model.refreshAccess();
        QVERIFY(!model.hasAccess());
        QVERIFY(!model.isLoading());
        // Found later, it counts as granted after a denial.
        QDir(home.path()).mkpath(QStringLiteral("Library/Messages"));
        f.writeDatabase();
        QVERIFY(QFile::rename(f.path(), home.filePath(QStringLiteral("Library/Messages/chat.db"))));
        model.refreshAccess();
        QVERIFY(model.hasAccess());
        QVERIFY(model.justGranted());
        waitForLoad(model);
        QCOMPARE(model.conversations().size(), 2);
    }

    void emptyLibraryLoadsOnEveryProbe()
    {
        Fixture f;
        {
            ChatDbBuilder db(f.path());
        }
        f.granted = true;
        LibraryModel model(f.sources());
        QSignalSpy loading(&model, &LibraryModel::isLoadingChanged);
        model.refreshAccess();
        waitForLoad(model);
        model.refreshAccess();
        waitForLoad(model);
        QVERIFY(model.conversations().isEmpty());
        QVERIFY(!model.failure());
        QCOMPARE(loading.count(), 4);
    }

    void failedLoadKeepsTheSentence_data()
    {
        QTest::addColumn<bool>("garbage");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("not a database") << true
                                        << QStringLiteral(
                                               "Couldn't open your Messages history. file is not a database");
        QTest::newRow("no file") << false << permissionSentence;
    }

    void failedLoadKeepsTheSentence()
    {
        QFETCH(bool, garbage);
        QFETCH(QString, sentence);
        Fixture f;
        if (garbage)
            f.writeGarbage();
        f.granted = true;
        LibraryModel model(f.sources());
        model.refreshAccess();
        waitForLoad(model);
        QCOMPARE(model.failure(), std::optional<QString>(sentence));
        QVERIFY(model.conversations().isEmpty());

        // The next activation tries again and clears the sentence as it starts.
        f.writeDatabase();
        QSignalSpy failures(&model, &LibraryModel::failureChanged);
        model.refreshAccess();
        QVERIFY(!model.failure());
        waitForLoad(model);
        QCOMPARE(failures.count(), 1);
        QCOMPARE(model.conversations().size(), 2);
    }

    void failureAfterSuccessKeepsTheList()
    {
        Fixture f;
        f.writeDatabase();
        f.granted = true;
        LibraryModel model(f.sources());
        runTask(model.load());
        QCOMPARE(model.conversations().size(), 2);
        f.writeGarbage();
        runTask(model.load());
        QVERIFY(model.failure());
        QCOMPARE(model.conversations().size(), 2);
    }

    void loadDuringALoadReturnsAtOnce()
    {
        Fixture f;
        f.writeDatabase();
        f.gated = true;
        LibraryModel model(f.sources());
        QSignalSpy lists(&model, &LibraryModel::conversationsChanged);
        QCoro::Task<void> first = model.load();
        QVERIFY(model.isLoading());
        QCoro::Task<void> second = model.load();
        QVERIFY(second.isReady());
        QVERIFY(model.isLoading());
        f.gate.open.release(2);
        runTask(std::move(first));
        QVERIFY(!model.isLoading());
        QCOMPARE(lists.count(), 1);
    }

    void equalListNotifiesNobody()
    {
        Fixture f;
        f.writeDatabase();
        LibraryModel model(f.sources());
        runTask(model.load());
        QSignalSpy lists(&model, &LibraryModel::conversationsChanged);
        runTask(model.load());
        QCOMPARE(lists.count(), 0);
    }

    void loadOutlivedByItsModelIsDropped()
    {
        Fixture f;
        f.writeDatabase();
        f.gated = true;
        auto* model = new LibraryModel(f.sources());
        QCoro::Task<void> load = model->load();
        delete model;
        f.gate.open.release();
        runTask(std::move(load));
    }

    void previewingHoldsTheListWithAccess()
    {
        ChatDatabase::Conversation one;
        one.id = 7;
        one.displayName = QStringLiteral("Ann");
        std::unique_ptr<LibraryModel> model(LibraryModel::previewing({one}));
        QVERIFY(model->hasAccess());
        QCOMPARE(model->conversations().size(), 1);
        QVERIFY(!model->justGranted());
        QVERIFY(!model->isLoading());
    }

    void openingSettingsPrimesAndOpensTheFolder()
    {
        Fixture f;
        const ScratchHome home;
        LibraryModel model(f.sources());
        QList<QUrl> opened;
        const FullDiskAccess::Opener opener = [&](const QUrl& url) {
            opened << url;
            return true;
        };
        QSignalSpy access(&model, &LibraryModel::hasAccessChanged);
        QVERIFY(model.openPermissionSettings(opener));
        QVERIFY(model.openPermissionSettings(opener));
        QCOMPARE(f.primes, 2);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.first(), QUrl::fromLocalFile(home.filePath(QStringLiteral("Library/Messages"))));
        QCOMPARE(access.count(), 0);
    }
};

QV_TEST_CLASS(LibraryModelTest)
#include "LibraryModelTest.moc"
