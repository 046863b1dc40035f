#include "TestRegistry.h"

#include "core/library/ReadTitles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(qv::AccountIdentity)

namespace {

JobSummary read(const QString& jobId, std::optional<QString> fileName)
{
    JobSummary job;
    job.jobId = jobId;
    job.fileName = std::move(fileName);
    return job;
}

AccountIdentity account(std::optional<QString> id, std::optional<QString> email)
{
    return AccountIdentity::of(AuthAPI::User {std::move(id), std::move(email), std::nullopt});
}

QJsonObject fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

const QString transcript = QStringLiteral("quorvel-29368C39-5D0B-4A8E-9C3A-0F7A1B2C3D4E.txt");

} // namespace

class ReadTitlesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void transcriptNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("transcript");
        QTest::newRow("as written") << transcript << true;
        QTest::newRow("lower case") << transcript.toLower() << true;
        QTest::newRow("an export") << QStringLiteral("WhatsApp Chat with Sam.zip") << false;
        QTest::newRow("a prefix alone") << QStringLiteral("quorvel-notes.txt") << false;
        QTest::newRow("another extension")
            << QString(transcript).replace(QStringLiteral(".txt"), QStringLiteral(".csv")) << false;
        QTest::newRow("inside a longer name") << QStringLiteral("copy of ") + transcript << false;
    }
    void transcriptNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, transcript);
        QCOMPARE(ReadTitles::isTranscriptName(name), transcript);
    }

    void theNameAReadIsShownBy_data()
    {
        QTest::addColumn<std::optional<QString>>("serviceName");
        QTest::addColumn<bool>("remembered");
        QTest::addColumn<std::optional<QString>>("shown");
        QTest::newRow("transcript with a title")
            << std::optional(transcript) << true << std::optional(QStringLiteral("Sam Rivera"));
        QTest::newRow("transcript without one") << std::optional(transcript) << false << std::optional(transcript);
        QTest::newRow("a file keeps its own name")
            << std::optional(QStringLiteral("chat.txt")) << true << std::optional(QStringLiteral("chat.txt"));
        QTest::newRow("no name at all") << std::optional<QString>() << true << std::optional<QString>();
    }
    void theNameAReadIsShownBy()
    {
        QFETCH(std::optional<QString>, serviceName);
        QFETCH(bool, remembered);
        QFETCH(std::optional<QString>, shown);
        ReadTitles titles;
        if (remembered)
            titles.remember(QStringLiteral("j1"), QStringLiteral("Sam Rivera"));
        QCOMPARE(titles.nameOf(read(QStringLiteral("j1"), serviceName)), shown);
        QCOMPARE(titles.nameOf(read(QStringLiteral("j2"), serviceName)), serviceName);
    }

    void keptOwnerOnlyAcrossRuns()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data/read-titles.json"));
        {
            ReadTitles titles;
            titles.setPath(path);
            titles.remember(QStringLiteral("j1"), QStringLiteral("Sam Rivera"));
            titles.remember(QStringLiteral("j2"), QStringLiteral("Mum \u2764\uFE0F"));
            titles.remember(QStringLiteral("j3"), QString()); // nothing to keep
        }
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(QFileInfo(path).absolutePath()) & others, QFileDevice::Permissions());
        QCOMPARE(QDir(dir.filePath(QStringLiteral("data"))).entryList(QDir::Files), QStringList {"read-titles.json"});

        ReadTitles again;
        again.setPath(path);
        QCOMPARE(again.title(QStringLiteral("j1")), std::optional(QStringLiteral("Sam Rivera")));
        QCOMPARE(again.title(QStringLiteral("j2")), std::optional(QStringLiteral("Mum \u2764\uFE0F")));
        QCOMPARE(again.title(QStringLiteral("j3")), std::nullopt);

        again.forget(QStringLiteral("j1"));
        ReadTitles third;
        third.setPath(path);
        QCOMPARE(third.title(QStringLiteral("j1")), std::nullopt);
        QVERIFY(third.title(QStringLiteral("j2")));
        third.forgetAll();
        ReadTitles fourth;
        fourth.setPath(path);
        QCOMPARE(fourth.title(QStringLiteral("j2")), std::nullopt);
    }

    // The titles stay with the account that started those reads, on this run and the next; another
    // account signing in clears them, on disk too.
    void titlesAreKeptForTheirAccountAlone_data()
    {
        QTest::addColumn<AccountIdentity>("next");
        QTest::addColumn<bool>("kept");
        const std::optional<QString> none;
        QTest::newRow("the same account") << account(QStringLiteral("7"), QStringLiteral("a@example.com")) << true;
        QTest::newRow("the same id under a new address")
            << account(QStringLiteral("7"), QStringLiteral("new@example.com")) << true;
        QTest::newRow("another account") << account(QStringLiteral("8"), QStringLiteral("b@example.com")) << false;
        QTest::newRow("another address, no id") << account(none, QStringLiteral("b@example.com")) << false;
        QTest::newRow("an account that names nobody") << account(none, none) << false;
    }
    void titlesAreKeptForTheirAccountAlone()
    {
        QFETCH(AccountIdentity, next);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("read-titles.json"));
        {
            ReadTitles titles;
            titles.setPath(path);
            titles.setAccount(account(QStringLiteral("7"), QStringLiteral("a@example.com")));
            titles.remember(QStringLiteral("j1"), QStringLiteral("Sam Rivera"));
        }
        ReadTitles again;
        again.setPath(path);
        QCOMPARE(again.setAccount(next), !kept);
        const std::optional<QString> shown = kept ? std::optional(QStringLiteral("Sam Rivera")) : std::nullopt;
        QCOMPARE(again.title(QStringLiteral("j1")), shown);
        ReadTitles third;
        third.setPath(path);
        QCOMPARE(third.title(QStringLiteral("j1")), shown);

        // The file keeps its titles as before; the account is named only by digests.
        const QJsonObject stored = fileContent(path);
        QCOMPARE(stored.value(QStringLiteral("titles")).toObject().size(), kept ? 1 : 0);
        const QByteArray bytes = QJsonDocument(stored).toJson();
        QVERIFY(!bytes.contains("example.com"));
        QVERIFY(stored.value(QStringLiteral("account")).isObject());
    }

    // Titles kept before the file named an account go to the first account that signs in, and
    // from then on are that account's alone.
    void titlesFromBeforeAnAccountWasNamedGoToTheFirst()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("read-titles.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"titles":{"j1":"Sam Rivera"}})");
        file.close();
        ReadTitles titles;
        titles.setPath(path);
        QVERIFY(!titles.setAccount(account(QStringLiteral("7"), QStringLiteral("a@example.com"))));
        QCOMPARE(titles.title(QStringLiteral("j1")), std::optional(QStringLiteral("Sam Rivera")));
        QVERIFY(titles.setAccount(account(QStringLiteral("8"), QStringLiteral("b@example.com"))));
        QCOMPARE(titles.title(QStringLiteral("j1")), std::nullopt);
        // Back to the first: what it had went when the other signed in.
        QVERIFY(!titles.setAccount(account(QStringLiteral("7"), QStringLiteral("a@example.com"))));
        QCOMPARE(titles.title(QStringLiteral("j1")), std::nullopt);
    }

    void aFileThatCannotBeReadCountsAsEmpty_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{{{");
        QTest::newRow("titles of the wrong kind") << QByteArray(R"({"titles":{"j1":12,"":"x"}})");
    }
    void aFileThatCannotBeReadCountsAsEmpty()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("read-titles.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        ReadTitles titles;
        titles.setPath(path);
        QCOMPARE(titles.title(QStringLiteral("j1")), std::nullopt);
        titles.remember(QStringLiteral("j1"), QStringLiteral("Sam"));
        ReadTitles again;
        again.setPath(path);
        QCOMPARE(again.title(QStringLiteral("j1")), std::optional(QStringLiteral("Sam")));
    }

    void aFileThatCannotBeWrittenKeepsTheTitlesInMemory()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ReadTitles titles;
        titles.setPath(dir.filePath(QStringLiteral("not-a-folder/read-titles.json")));
        titles.remember(QStringLiteral("j1"), QStringLiteral("Sam"));
        QCOMPARE(titles.title(QStringLiteral("j1")), std::optional(QStringLiteral("Sam")));
    }
};

QV_TEST_CLASS(ReadTitlesTest)
#include "ReadTitlesTest.moc"
