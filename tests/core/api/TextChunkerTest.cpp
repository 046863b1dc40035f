/*
 * Checks that TextChunker turns a UTF-8 byte stream, fed in pieces, into text chunks that end at a
 * flush byte or at a size threshold. Bytes with no cut after them stay in the chunker until a
 * later feed brings one or finish hands them out, so a test feeds its pieces in order to one
 * chunker and calls finish last. Several inputs break a character between two pieces or hold bytes
 * that are not UTF-8. A slot ending in _data fills the table from which the slot of the same name
 * fetches its columns by name.
 */
#include "TestRegistry.h"

#include "core/api/TextChunker.h"

#include <QTest>

using namespace qv;

class TextChunkerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chunks_data()
    {
        QTest::addColumn<QByteArray>("flush");
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::addColumn<QStringList>("chunks");
        const QByteArray defaults = TextChunker::defaultFlushBytes;
        const QString replacement(QChar(0xFFFD));

        QTest::newRow("two words") << defaults << QByteArrayList {"hello world\n"} << QStringList {"hello ", "world\n"};
        // "hel" has no flush byte and is kept back. The space in "lo wo" releases "hello ", and
        // "wo" waits, joined by "rld", until finish.
        QTest::newRow("word split across pieces")
            << defaults << QByteArrayList {"hel", "lo wo", "rld"} << QStringList {"hello ", "world"};
        QTest::newRow("character split across pieces")
            << defaults << QByteArrayList {"caf\xC3", "\xA9 ok"} << QStringList {QString::fromUtf8("café "), "ok"};
        QTest::newRow("empty flush set cuts only at the end")
            << QByteArray() << QByteArrayList {"a b\nc", " d"} << QStringList {"a b\nc d"};
        // The literal is split after \xFF because a hex escape takes in every hex digit that
        // follows, and the "cd" of the next word would be read as part of it.
        QTest::newRow("invalid byte becomes a replacement and does not stall")
            << defaults
            << QByteArrayList {"ab\xFF"
                               "cd ef\n"}
            << QStringList {"ab" + replacement + "cd ", "ef\n"};
        QTest::newRow("lone continuation bytes are replaced")
            << defaults << QByteArrayList {"x\x80\x80 y"} << QStringList {"x" + replacement + replacement + " ", "y"};
        // A space cannot continue E2 82, so the two bytes stop waiting and become one replacement
        // each.
        QTest::newRow("truncated sequence before a space is replaced")
            << defaults << QByteArrayList {"a\xE2\x82 b"} << QStringList {"a" + replacement + replacement + " ", "b"};
        // Nothing follows to prove these bytes wrong, so finish drops them instead of replacing
        // them.
        QTest::newRow("incomplete tail at the end is dropped")
            << defaults << QByteArrayList {"ok \xE2\x82"} << QStringList {"ok "};
        QTest::newRow("only an incomplete tail gives nothing")
            << defaults << QByteArrayList {"\xF0\x9F\x98"} << QStringList {};
        QTest::newRow("nothing") << defaults << QByteArrayList {} << QStringList {};
    }

    void chunks()
    {
        QFETCH(QByteArray, flush);
        QFETCH(QByteArrayList, pieces);
        QFETCH(QStringList, chunks);
        TextChunker chunker(flush);
        QStringList out;
        for (const QByteArray& piece : pieces)
            out += chunker.feed(piece);
        if (const QString last = chunker.finish(); !last.isEmpty())
            out.append(last);
        QCOMPARE(out, chunks);
    }

    void feedTextIsTheChunksJoined_data()
    {
        QTest::addColumn<QByteArray>("flush");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("piece");
        const QByteArray defaults = TextChunker::defaultFlushBytes;
        QByteArray mixed;
        for (int i = 0; i < 2'000; ++i) {
            mixed += "word ";
            if (i % 7 == 0)
                mixed += "caf\xC3\xA9\n";
            if (i % 11 == 0)
                mixed += "\xFF\x80";
            // 17,000 bytes without a space or line feed exceed the threshold of 16,384, so this
            // run forces a cut that no flush byte asks for.
            if (i % 501 == 0)
                mixed += QByteArray(17'000, 'z') + "\xE2\x82";
            if (i % 13 == 0)
                mixed += "\xF0\x9F\x98\x80";
        }
        // In pieces of 4,096 the byte C3 ends the fourth piece (4 × 4,096 = 16,384) and A9 opens
        // the fifth, so the piece border and the threshold fall inside the same character.
        QByteArray atThreshold(16'383, 'a');
        atThreshold += "\xC3\xA9" + QByteArray(20'000, 'b') + "\xE0\x80\x80 x";
        for (const int piece : {3, 4'096, 65'536}) {
            QTest::addRow("mixed in pieces of %d", piece) << defaults << mixed << piece;
            QTest::addRow("threshold in pieces of %d", piece) << defaults << atThreshold << piece;
            QTest::addRow("line feeds only, pieces of %d", piece) << QByteArray("\n") << mixed << piece;
            QTest::addRow("no flush bytes, pieces of %d", piece) << QByteArray() << mixed << piece;
        }
    }

    void feedTextIsTheChunksJoined()
    {
        QFETCH(QByteArray, flush);
        QFETCH(QByteArray, body);
        QFETCH(int, piece);
        TextChunker chunks(flush);
        TextChunker joined(flush);
        for (qsizetype at = 0; at < body.size(); at += piece) {
            // The last slice is shorter, since sliced must stay inside the view: the 36,390 bytes
            // of the threshold body end with 3,622 after eight pieces of 4,096.
            const QByteArrayView bytes = QByteArrayView(body).sliced(at, std::min<qsizetype>(piece, body.size() - at));
            // Compared after each piece, so both ways must release the same text at the same
            // moment and not merely the same total.
            QCOMPARE(joined.feedText(bytes), chunks.feed(bytes).join(QString()));
        }
        QCOMPARE(joined.finish(), chunks.finish());
    }

    void thresholdCutsLongRuns()
    {
        TextChunker chunker;
        // With no flush byte in the run the threshold makes the one cut, and finish returns the
        // other 20,000 − 16,384 = 3,616 characters.
        QStringList out = chunker.feed(QByteArray(20000, 'a'));
        out.append(chunker.finish());
        QCOMPARE(out.size(), 2);
        QCOMPARE(out[0].size(), 16384);
        QCOMPARE(out[1].size(), 3616);
    }

    void thresholdNeverSplitsACharacter()
    {
        // The 16384th byte is the first of a two-byte character.
        QByteArray body(16383, 'a');
        body += "\xC3\xA9";
        body += QByteArray(10, 'b');
        TextChunker chunker;
        QStringList out = chunker.feed(body);
        out.append(chunker.finish());
        QCOMPARE(out.join(QString()), QString::fromUtf8(body));
        for (const QString& chunk : out)
            QVERIFY(!chunk.contains(QChar(0xFFFD)));
        QCOMPARE(out.size(), 2);
        // Measured as UTF-8 because the threshold counts bytes, while QString::size counts UTF-16
        // units and sees "é" as one.
        QVERIFY(out[0].toUtf8().size() <= TextChunker::threshold);
    }

    void incompleteTails_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("tail");
        QTest::newRow("ascii") << QByteArray("abc") << 0;
        QTest::newRow("two-byte lead") << QByteArray("a\xC3") << 1;
        QTest::newRow("three-byte, one missing") << QByteArray("a\xE2\x82") << 2;
        QTest::newRow("four-byte, one missing") << QByteArray("\xF0\x9F\x98") << 3;
        QTest::newRow("complete four-byte") << QByteArray("\xF0\x9F\x98\x80") << 0;
        // After E0 the next byte must be A0 to BF, so 80 already settles the matter. Counting
        // these bytes as a tail would hold them for a completion that cannot come.
        QTest::newRow("overlong start is invalid, not pending") << QByteArray("\xE0\x80") << 0;
        QTest::newRow("surrogate start is invalid") << QByteArray("\xED\xA0") << 0;
        QTest::newRow("lead that can never start") << QByteArray("\xFF") << 0;
    }

    void incompleteTails()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, tail);
        QCOMPARE(TextChunker::incompleteTail(bytes), qsizetype(tail));
    }
};

QV_TEST_CLASS(TextChunkerTest)
#include "TextChunkerTest.moc"
