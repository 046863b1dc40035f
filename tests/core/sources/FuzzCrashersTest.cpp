/*
 * Feeds stored byte files to three readers and checks the little that must hold for arbitrary
 * input. Each table row gives a target and a path; the target picks the reader. Where a result is
 * thrown away, the row can only fail through a crash or a sanitizer report.
 */
#include "Fixtures.h"
#include "FuzzReplays.h"
#include "TestRegistry.h"

#include "core/sources/KeyedArchive.h"
#include "core/sources/MailStore.h"
#include "core/sources/MessageBody.h"
#include "core/sources/MimeMessage.h"

#include <QFile>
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
        test::addFuzzReplayRows(QV_FIXTURE("fixtures/crashers"), QV_FIXTURE("../../../fuzz/corpus"),
            {"message_body", "keyed_archive", "emlx"});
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
            // Damaged input may give no text, but an empty string must not stand for that: nothing
            // readable is reported as an empty optional.
            QVERIFY(!text || !text->isEmpty());
            MessageBody::typedStreamString(bytes);
        } else if (target == QLatin1String("keyed_archive")) {
            KeyedArchive::attributedStringText(bytes);
        } else {
            // This branch takes every target not named above, so another entry in the list needs a
            // branch of its own.
            const auto message = MailStore::parseData(bytes, {QStringLiteral("me@example.com")});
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
