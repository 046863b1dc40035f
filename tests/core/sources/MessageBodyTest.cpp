/*
 * Checks how message text is recovered from binary blobs. The first tables cover the typed-stream
 * reader alone, then the chain of readers behind textFromAttributedBody, which falls back from
 * typed stream or keyed archive to the longest readable run of bytes. The later tests call the
 * keyed-archive reader directly and damage a sound archive byte by byte. Throughout, an empty
 * optional means that nothing was found.
 */
#include "TestRegistry.h"

#include "core/sources/ChatDatabase.h"
#include "core/sources/KeyedArchive.h"
#include "core/sources/MessageBody.h"
#include "SourceFixtures.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

// Test columns are stored as QVariant, so the type has to be declared to Qt before a table uses
// it. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// Takes int because values from 0x80 up do not fit a signed char, and a braced list refuses such
// narrowing.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}
} // namespace

class MessageBodyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typedStreamString_data()
    {
        QTest::addColumn<QByteArray>("blob");
        QTest::addColumn<std::optional<QString>>("expected");
        // After the class name some bytes may follow, then a plus sign, then the length and that
        // many bytes of UTF-8. Here the length is the single byte 5.
        QTest::newRow("short prefix after five other bytes")
            << QByteArray("NSString\x01\x02\x03\x04\x05+\x05hello") << std::optional<QString>("hello");
        QTest::newRow("two-byte length") << BodyBlob::typedStream(QString(300, QLatin1Char('a')))
                                         << std::optional<QString>(QString(300, QLatin1Char('a')));
        // 65536 is the first length that no longer fits into two bytes; the 300 of the row above
        // no longer fits into one.
        QTest::newRow("four-byte length") << BodyBlob::typedStream(QString(65536, QLatin1Char('b')))
                                          << std::optional<QString>(QString(65536, QLatin1Char('b')));
        // Sixteen bytes stand between the class name and the plus, which makes it the seventeenth
        // and puts it out of reach. The next row has fifteen, so its plus is the sixteenth and is
        // still found.
        QTest::newRow("plus beyond the sixteen-byte window")
            << QByteArray("NSString0123456789abcdef+\x05hello") << std::optional<QString>();
        QTest::newRow("plus on the last byte of the window")
            << QByteArray("NSString0123456789abcde+\x05hello") << std::optional<QString>("hello");
        QTest::newRow("prefix 0x80") << BodyBlob::typedStreamRaw(bytes({ 0x80, 'a', 'b' })) << std::optional<QString>();
        QTest::newRow("prefix 0xFF") << BodyBlob::typedStreamRaw(bytes({ 0xFF, 'a', 'b' })) << std::optional<QString>();
        // A length of zero counts as no text, not as an empty string.
        QTest::newRow("zero length") << BodyBlob::typedStreamRaw(bytes({ 0x00 })) << std::optional<QString>();
        // The length says nine but five bytes are left; the reader must refuse it and not return
        // the shorter piece.
        QTest::newRow("length past the end") << QByteArray("NSString\x01+\x09hello") << std::optional<QString>();
        QTest::newRow("two-byte length cut off") << QByteArray("NSString\x01+\x81\x01") << std::optional<QString>();
        // The size is given because the literal contains zero bytes, at which a plain C string
        // would end. Of the 14 bytes, three follow 0x82, one short of a four-byte length.
        QTest::newRow("four-byte length cut off")
            << QByteArray("NSString\x01+\x82\x01\x00\x00", 14) << std::optional<QString>();
        // The byte C3 opens a two-byte sequence, but 28 cannot continue it.
        QTest::newRow("invalid UTF-8") << QByteArray("NSString\x01+\x02\xC3\x28") << std::optional<QString>();
        QTest::newRow("only the class name") << QByteArray("NSString") << std::optional<QString>();
        QTest::newRow("plus is the last byte") << QByteArray("NSString\x01+") << std::optional<QString>();
        // The second class name is followed by a readable string, yet the search does not move on
        // to it once the first one has no plus within its window.
        QTest::newRow("only the first class name counts")
            << QByteArray("NSString0123456789abcdefNSString+\x02hi") << std::optional<QString>();
    }

    void typedStreamString()
    {
        QFETCH(QByteArray, blob);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(ChatDatabase::typedStreamString(blob), expected);
    }

    void textFromAttributedBody_data()
    {
        QTest::addColumn<QByteArray>("blob");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("empty blob") << QByteArray() << std::optional<QString>();
        // Three clean-ups at once: CRLF becomes a line feed, the U+FFFC placeholder goes, and
        // white space at both ends is trimmed.
        QTest::newRow("typed stream, cleaned and trimmed") << BodyBlob::typedStream(
            QStringLiteral("  see you\r\nsoon \uFFFC ")) << std::optional<QString>("see you\nsoon");
        QTest::newRow("typed stream keeps tabs and inner line feeds")
            << BodyBlob::typedStream(QStringLiteral("a\tb\n\nc")) << std::optional<QString>("a\tb\n\nc");
        QTest::newRow("keyed archive") << BodyBlob::keyedArchive(QStringLiteral("Dinner at 8?"))
                                       << std::optional<QString>("Dinner at 8?");
        QTest::newRow("keyed archive with a mutable string record")
            << BodyBlob::keyedArchive(QStringLiteral("mutable words"), true) << std::optional<QString>("mutable words");
        QTest::newRow("keyed archive in UTF-16")
            << BodyBlob::keyedArchive(QStringLiteral("café ☕")) << std::optional<QString>("café ☕");
        // "streamtyped header" has 18 characters and "the actual words" 16, so length alone would
        // pick the wrong run; runs with words of the archive format are passed over.
        QTest::newRow("readable run, archive words skipped")
            << QByteArray("\x01NSAttributedString\x02streamtyped header\x03x\x04the actual words\x05")
            << std::optional<QString>("the actual words");
        // Both runs have four characters and the earlier one wins. The literal is split because
        // "abcd" would otherwise be read as further digits of the hex escape.
        QTest::newRow("longest run, first of equals wins") << QByteArray("\x01"
                                                                         "abcd\x02wxyz\x03")
                                                           << std::optional<QString>("abcd");
        // The damaged run is eight bytes long and would win by length. It is dropped for not being
        // UTF-8, and the two characters of "ok" are enough to count.
        QTest::newRow("invalid UTF-8 run dropped")
            << QByteArray("\x01\xC3\x28\xC3\x28\xC3\x28\xC3\x28\x02ok\x03") << std::optional<QString>("ok");
        QTest::newRow("nothing readable") << QByteArray("\x01x\x02\x03y") << std::optional<QString>();
    }

    void textFromAttributedBody()
    {
        QFETCH(QByteArray, blob);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(ChatDatabase::textFromAttributedBody(blob), expected);
    }

    void placeholderOnlyTypedStreamTriesTheNextReader()
    {
        // Reader 1 finds only U+FFFC and spaces; the readable-run reader still finds words later in the blob.
        QByteArray blob = BodyBlob::typedStream(QStringLiteral("\uFFFC \uFFFC"));
        // The appended words lie past the length given in the typed stream, so only the search for
        // readable runs can reach them.
        blob += QByteArray("\x01later words here\x02");
        QCOMPARE(ChatDatabase::textFromAttributedBody(blob), std::optional<QString>("later words here"));
    }

    void keyedArchiveRefusesOtherClassesAndCycles()
    {
        QCOMPARE(KeyedArchive::attributedStringText(BodyBlob::keyedArchive(QStringLiteral("x y"))),
            std::optional<QString>("x y"));
        // The text is in place and only the class name differs, so the refusal rests on the class.
        QCOMPARE(KeyedArchive::attributedStringText(
                     BodyBlob::keyedArchive(QStringLiteral("not me"), false, QStringLiteral("NSDictionary"))),
            std::optional<QString>());
        // References that lead in a circle must end in no text, not in an endless walk.
        QCOMPARE(KeyedArchive::attributedStringText(BodyBlob::keyedArchiveWithCycle()), std::optional<QString>());
    }

    // Every truncation and every single-byte change of a sound archive must read as text or
    // nothing, never past the buffer (the sanitizers watch).
    void keyedArchiveSurvivesDamage()
    {
        const QByteArray sound = BodyBlob::keyedArchive(QStringLiteral("hello there"), true);
        for (qsizetype length = 0; length < sound.size(); ++length) {
            const QByteArray cut = sound.left(length);
            // A heap copy of exactly this length, so reading one byte further is caught.
            std::unique_ptr<char[]> exact(new char[size_t(std::max<qsizetype>(length, 1))]);
            // A QByteArray keeps a zero byte behind its data, so reading one byte too far in the
            // cut copy itself would go unnoticed.
            std::memcpy(exact.get(), cut.constData(), size_t(length));
            KeyedArchive::attributedStringText(QByteArrayView(exact.get(), length));
        }
        for (qsizetype i = 0; i < sound.size(); ++i) {
            // Nine values are tried at every position.
            for (int value : { 0x00, 0x0F, 0x5F, 0x6F, 0x7F, 0x80, 0xAF, 0xDF, 0xFF }) {
                QByteArray damaged = sound;
                damaged[i] = char(value);
                // Goes through the whole chain of readers, so a broken archive may still yield
                // text from a later one. The check therefore asks only that any text is not empty.
                const std::optional<QString> text = ChatDatabase::textFromAttributedBody(damaged);
                QVERIFY(!text || !text->isEmpty());
            }
        }
    }
};

QV_TEST_CLASS(MessageBodyTest)
#include "MessageBodyTest.moc"
