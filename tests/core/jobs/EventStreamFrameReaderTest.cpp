/*
 * Feeds event-stream text to the reader in differently cut chunks and checks which job snapshots
 * come out. `append` returns the snapshots of the frames a chunk closes and keeps the open rest
 * for the next call; `finish` reads what is left once the body ends. Two tests skip that buffering
 * and call the static `decodeFrame` on a single frame. The later tests drive the limit on held
 * text, after which `hasOverflowed` is true and the reader gives out nothing more.
 */
#include "TestRegistry.h"

#include "core/jobs/EventStreamFrameReader.h"

#include <QTest>

using namespace qv;

namespace {

const QString processing = QStringLiteral(R"({"status":"processing","progress":42})");
const QString completed = QStringLiteral(R"({"status":"completed"})");

// The statuses read from the chunks, in order, with "|" marking the end of the body.
QStringList statuses(const QStringList& chunks, bool finish = true)
{
    // One reader takes all the chunks, so a frame cut between two of them can only be read if the
    // reader carries the open part over.
    EventStreamFrameReader reader;
    QList<JobSnapshot> all;
    for (const QString& chunk : chunks)
        all.append(reader.append(chunk));
    if (finish)
        all.append(reader.finish());
    QStringList result;
    for (const JobSnapshot& snapshot : all)
        result.append(jobStatusRawValue(snapshot.status));
    return result;
}

} // namespace

// QTest runs each private slot as a test and pairs `frames` with `frames_data` by name, so the two
// must be renamed together.
class EventStreamFrameReaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the chunks as they arrive and the statuses expected from them. Rows that
    // expect nothing from a frame mostly add a good frame after it, which shows that reading goes
    // on.
    void frames_data()
    {
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<QStringList>("read");
        const QStringList one {"processing"};
        QTest::newRow("data line closed by LF LF") << QStringList {"data: " + processing + "\n\n"} << one;
        QTest::newRow("data line closed by CRLF CRLF") << QStringList {"data: " + processing + "\r\n\r\n"} << one;
        QTest::newRow("no space after the colon") << QStringList {"data:" + processing + "\n\n"} << one;
        QTest::newRow("comment-only frame then a frame")
            << QStringList {": keep-alive\n\n", "data: " + completed + "\n\n"} << QStringList {"completed"};
        // The data is a valid snapshot, so the empty result can only come from the event name.
        QTest::newRow("ping with data") << QStringList {"event: ping\ndata: " + processing + "\n\n"} << QStringList();
        QTest::newRow("error event, reading goes on") << QStringList {"event: error\ndata: " + processing + "\n\n",
            "data: " + completed + "\n\n"} << QStringList {"completed"};
        QTest::newRow("named event") << QStringList {"event: status\nid: 7\nretry: 10\ndata: " + processing + "\n\n"}
                                     << one;
        // "Ping" is not "ping", so the frame counts as an ordinary one and its data is read.
        QTest::newRow("event name compared exactly")
            << QStringList {"event: Ping\ndata: " + processing + "\n\n"} << one;
        // Neither half is JSON by itself. The status is found only if the data lines of a frame
        // are joined before parsing.
        QTest::newRow("object split over two data lines")
            << QStringList {"data: {\"status\":\n", "data: \"completed\"}\n\n"} << QStringList {"completed"};
        QTest::newRow("data that is not JSON, then a frame")
            << QStringList {"data: not json\n\ndata: [1]\n\ndata: " + completed + "\n\n"} << QStringList {"completed"};
        QTest::newRow("two frames in one chunk")
            << QStringList {"data: " + processing + "\n\ndata: " + completed + "\n\n"}
            << QStringList {"processing", "completed"};
        QTest::newRow("one frame over three chunks") << QStringList {"da", "ta: " + processing + "\n", "\n"} << one;
        // The first chunk stops inside the CRLF CRLF, after its second CR. The frame closes when
        // the next chunk brings the LF, and that LF must not be taken as the start of the next
        // frame.
        QTest::newRow("separator split between chunks") << QStringList {"data: " + processing + "\r\n\r",
            "\ndata: " + completed + "\r\n", "\r\n"} << QStringList {"processing", "completed"};
        // No blank line ever comes, so `append` returns nothing here and the snapshot comes from
        // `finish`.
        QTest::newRow("unterminated last frame") << QStringList {"data: " + completed} << QStringList {"completed"};
        // Were LF CR LF taken as a blank line, the object would be cut into two broken halves and
        // no status would be read. Getting "failed" proves that both data lines stayed in one
        // frame.
        QTest::newRow("LF CR LF closes nothing")
            << QStringList {"data: {\"status\":\n\r\ndata: \"failed\"}\n\n"} << QStringList {"failed"};
        QTest::newRow("bare word data adds nothing")
            << QStringList {"data\ndata: " + completed + "\n\n"} << QStringList {"completed"};
        QTest::newRow("CRLF and LF frames mixed")
            << QStringList {"data: " + processing + "\r\n\r\ndata: " + completed + "\n\n"}
            << QStringList {"processing", "completed"};
        QTest::newRow("empty data adds nothing")
            << QStringList {"data:\ndata: " + completed + "\n\n"} << QStringList {"completed"};
        // A line is split at its first colon only. Cutting at a later one would leave text that
        // does not parse.
        QTest::newRow("colon in the value stays")
            << QStringList {"data: {\"status\":\"failed\",\"error\":\"a:b\"}\n\n"} << QStringList {"failed"};
    }

    void frames()
    {
        QFETCH(QStringList, chunks);
        QFETCH(QStringList, read);
        QCOMPARE(statuses(chunks), read);
    }

    // A single LF ends the line but leaves the frame open; the second LF closes it and yields the
    // snapshot at once. `finish` then has nothing left, so no frame is read twice.
    void frameIsReadOnceItsBlankLineIsIn()
    {
        EventStreamFrameReader reader;
        QVERIFY(reader.append("data: " + processing + "\n").isEmpty());
        QCOMPARE(reader.append("\n").size(), 1);
        QVERIFY(reader.finish().isEmpty());
    }

    void unicodeLineBreaksSplitLines()
    {
        // U+2028 and U+0085 must end a line as LF does. The text then holds three lines, and the
        // later "event: status" replaces "ping", so the frame is read. Left unsplit, it would be
        // one event line without data.
        const auto snapshot = EventStreamFrameReader::decodeFrame(
            QStringLiteral("event: ping\u2028event: status\u0085data: ") + completed);
        QVERIFY(snapshot);
        QCOMPARE(snapshot->status, JobStatus::completed);
    }

    void laterDataKeepsItsOwnSpaces()
    {
        // The spaces before the object are no part of the snapshot, but the one inside the error
        // string is and must survive.
        const auto snapshot
            = EventStreamFrameReader::decodeFrame(QStringLiteral("data:  {\"status\":\"failed\",\"error\":\" x\"}"));
        QVERIFY(snapshot);
        QCOMPARE(snapshot->error, QStringLiteral(" x"));
    }

    void unterminatedFrameIsCapped()
    {
        EventStreamFrameReader reader;
        // A line has 6 + 1023 + 1 = 1030 characters, so 1024 of them make 1,054,720, just over 1
        // MiB (1,048,576). With no blank line among them they all belong to one open frame, and
        // the loop stops at the append that overflows.
        const QString line = "data: " + QString(1023, QLatin1Char('x')) + "\n";
        for (int i = 0; i < 1024 && !reader.hasOverflowed(); ++i)
            QVERIFY(reader.append(line).isEmpty());
        QVERIFY(reader.hasOverflowed());
        // Nothing more is read, also not a frame that would close now.
        QVERIFY(reader.append("\n\ndata: " + completed + "\n\n").isEmpty());
        QVERIFY(reader.finish().isEmpty());
    }

    void theCapHoldsWithinOneLargeChunk()
    {
        // However the text is cut, nothing past the cap is held: a frame that closes only after
        // 3 MiB is never read.
        EventStreamFrameReader reader;
        // Both frames are well formed, so an empty result shows two things: the oversized frame is
        // dropped, and the good one behind it in the same chunk is not read either.
        const QString text = "data: {\"status\":\"processing\",\"x\":\"" + QString(3 << 20, QLatin1Char('x'))
            + "\"}\n\n" + "data: " + completed + "\n\n";
        QVERIFY(reader.append(text).isEmpty());
        QVERIFY(reader.hasOverflowed());
    }

    void aBurstOfFramesInOneChunk()
    {
        EventStreamFrameReader reader;
        QString burst;
        // Each round adds a 45-character data frame and a 13-character comment frame, 1,160,000
        // characters in all. That is more than 1 MiB, yet no frame comes near it: the limit
        // applies to a frame still open, not to the size of a chunk.
        for (int i = 0; i < 20000; ++i)
            burst += "data: " + processing + "\n\n: comment\r\n\r\n";
        QCOMPARE(reader.append(burst).size(), 20000);
        QVERIFY(!reader.hasOverflowed());
    }

    void manyFramesStayUnderTheCap()
    {
        EventStreamFrameReader reader;
        qsizetype read = 0;
        for (int i = 0; i < 5000; ++i)
            read += reader.append("data: " + processing + "\n\n").size();
        QCOMPARE(read, 5000);
        QVERIFY(!reader.hasOverflowed());
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output must be included after it.
QV_TEST_CLASS(EventStreamFrameReaderTest)
#include "EventStreamFrameReaderTest.moc"
