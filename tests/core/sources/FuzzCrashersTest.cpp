#include "Fixtures.h"
#include "TestRegistry.h"

#include "core/sources/KeyedArchive.h"
#include "core/sources/MailStore.h"
#include "core/sources/MessageBody.h"
#include "core/sources/MimeMessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace qv;

// Replays what the fuzz targets found (fixtures/crashers/<target>/) and their seed inputs
// (fuzz/corpus/<target>/) through the same readers, under the sanitizers of the normal tests.
class FuzzCrashersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replays_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        const QString crashers = QV_FIXTURE("fixtures/crashers");
        const QString seeds = QV_FIXTURE("../../../fuzz/corpus");
        QVERIFY(QFileInfo(crashers).isDir());
        QVERIFY(QFileInfo(seeds).isDir());
        for (const QString target : { "message_body", "keyed_archive", "emlx" }) {
            for (const QString& folder : { crashers, seeds }) {
                const QDir dir(folder + QLatin1Char('/') + target);
                for (const QString& name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
                    const QString row = target + QLatin1Char('/') + name;
                    QTest::newRow(qPrintable(row)) << target << dir.filePath(name);
                }
            }
        }
    }

    void replays()
    {
        QFETCH(QString, target);
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (target == QLatin1String("message_body")) {
            const std::optional<QString> text = MessageBody::textFromAttributedBody(bytes);
            QVERIFY(!text || !text->isEmpty());
            MessageBody::typedStreamString(bytes);
        } else if (target == QLatin1String("keyed_archive")) {
            KeyedArchive::attributedStringText(bytes);
        } else {
            const auto message = MailStore::parseData(bytes, { QStringLiteral("me@example.com") });
            QVERIFY(!message || (!message->counterpart.isEmpty() && message->text.size() >= 2));
            if (const std::optional<MimeMessage> mime = MimeMessage::parse(bytes)) {
                mime->header("From");
                mime->bodyText();
            }
        }
    }
};

QV_TEST_CLASS(FuzzCrashersTest)
#include "FuzzCrashersTest.moc"
