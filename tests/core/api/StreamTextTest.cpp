#include "HeldPool.h"
#include "RunTask.h"
#include "StandInService.h"
#include "TestRegistry.h"

#include "core/api/QuorvelAPI.h"
#include "core/util/Broadcasts.h"

#include <functional>

#include <QNetworkAccessManager>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;

namespace {

// Collects chunks into `out` (kept when the stream fails), stopping after `limit` chunks; `taken`
// runs after each batch is collected.
QCoro::Task<void> collect(QCoro::AsyncGenerator<QStringList> stream, std::shared_ptr<QStringList> out, int limit = -1,
    std::function<void()> taken = {})
{
    // Both begin() and ++ are awaited, and an error of the stream comes out at one of them. Chunks
    // collected before it are already in the list.
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
        for (const QString& chunk : *it) {
            out->append(chunk);
            // Compared after the append, when the size is at least 1, so the default of -1 never
            // matches and means no limit. Returning here destroys the stream before its end and
            // skips `taken` for this batch.
            if (out->size() == limit)
                co_return;
        }
        if (taken)
            taken();
    }
}

} // namespace

class StreamTextTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StandInService> service;
    std::unique_ptr<QuorvelAPI> api;

    // Reads the whole stream in the default batches and returns the chunks with the batch borders
    // lost. It replaces the reply set for /stream, so a test that streams again afterwards sets
    // its own.
    QStringList chunksOf(const StandInReply& reply, QByteArray flush = TextChunker::defaultFlushBytes)
    {
        service->on("GET", "/stream", reply);
        auto out = std::make_shared<QStringList>();
        runTask(collect(api->streamText(Endpoint {.path = "stream"}, flush), out));
        return *out;
    }

private Q_SLOTS:
    void init()
    {
        service = std::make_unique<StandInService>();
        api = std::make_unique<QuorvelAPI>(service->baseUrl());
        service->on("GET", "/csrf-token", StandInReply::json(200, R"({"csrfToken":"t1"})"));
    }

    void cleanup()
    {
        api.reset();
        service.reset();
    }

    // The cuts come after a space or a line break, not where the network parts end: "wor" is held
    // until "ld\n" completes it.
    void wordsArriveAsChunks()
    {
        QCOMPARE(chunksOf(StandInReply::stream({"hello wor", "ld\n"}, 20ms)), (QStringList {"hello ", "world\n"}));
    }

    // Without a space or line break a run would be held for as long as the body lasts, so it is
    // cut at 16384 bytes. 20000 bytes give one full piece and a rest of 3616.
    void longRunsAreCutAtTheThreshold()
    {
        const QStringList chunks
            = chunksOf(StandInReply::text(200, QByteArray(20000, 'x'), "application/octet-stream"));
        QCOMPARE(chunks.size(), 2);
        QCOMPARE(chunks[0].size(), 16384);
        QCOMPARE(chunks[1].size(), 3616);
    }

    // With no flush bytes, neither the space nor the line break cuts, and the seven characters
    // come as one chunk when the body ends.
    void emptyFlushSetCutsOnlyAtTheEnd()
    {
        QCOMPARE(chunksOf(StandInReply::stream({"a b\n", "c d"}), QByteArray()), QStringList {"a b\nc d"});
    }

    // E2 82 begins a three-byte character whose last byte never comes. It is left out at the end,
    // with no replacement character in its place.
    void incompleteLastCharacterIsDropped()
    {
        QCOMPARE(chunksOf(StandInReply::stream({"done \xE2\x82"})), QStringList {"done "});
    }

    void invalidBytesDoNotStallTheStream()
    {
        // FF cannot occur in UTF-8, so it turns into U+FFFD and the text after it goes on. The
        // literal is split because the b would otherwise be read as part of the hex escape.
        QCOMPARE(chunksOf(StandInReply::stream({"a\xFF"
                                                "b c\n"})),
            (QStringList {"a" + QString(QChar(0xFFFD)) + "b ", "c\n"}));
    }

    void emptyBodyEndsAtOnce() { QCOMPARE(chunksOf(StandInReply::text(200, "")), QStringList {}); }

    void joinedBatchesHoldOnePieceEach_data()
    {
        QTest::addColumn<QByteArrayList>("parts");
        // How many chunks a batch holds at the least, on average. How the bytes are split between
        // reads depends on the machine's load, so a long body gives only a loose bound.
        QTest::addColumn<int>("chunksPerBatch");
        QByteArray words;
        for (int i = 0; i < 50'000; ++i)
            words += "word" + QByteArray::number(i % 10) + (i % 13 == 12 ? "\n" : " ");
        QByteArrayList many;
        // Each word takes six bytes and 70,001 is not a multiple of six, so the parts break inside
        // words. The 300,000 bytes make five parts.
        for (qsizetype at = 0; at < words.size(); at += 70'001)
            many.append(words.mid(at, 70'001));
        QTest::newRow("fifty thousand words in parts") << many << 100;
        QTest::newRow("one long run") << QByteArrayList {QByteArray(40'000, 'x'), QByteArray(3, 'y')} << 1;
        // The é is split after C3 and the emoji after its first two bytes, so decoding has to
        // carry the unfinished bytes over to the next part.
        QTest::newRow("characters split between parts")
            << QByteArrayList {"caf\xC3", "\xA9 na\xC3\xAF", "ve\n\xF0\x9F", "\x98\x80 end"} << 1;
        QTest::newRow("bad bytes and an incomplete end") << QByteArrayList {"a\xFF b\x80\x80 c", " \xE2\x82"} << 1;
    }

    void joinedBatchesHoldOnePieceEach()
    {
        // Joined, a batch is one piece, and the pieces read as the chunks do.
        QFETCH(QByteArrayList, parts);
        QFETCH(int, chunksPerBatch);
        // The same bytes are streamed twice: first as chunks, for reference, then joined.
        const QStringList chunks = chunksOf(StandInReply::stream(parts));
        service->on("GET", "/stream", StandInReply::stream(parts));
        auto batches = std::make_shared<QList<QStringList>>();
        // Keeps the batches apart, which collect does not. The lambda captures nothing and takes
        // all it needs as parameters, since those are kept in the coroutine's frame while captures
        // are not.
        const auto gather = [](QCoro::AsyncGenerator<QStringList> stream,
                                std::shared_ptr<QList<QStringList>> out) -> QCoro::Task<void> {
            for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it)
                out->append(*it);
        };
        runTask(gather(api->streamText(Endpoint {.path = "stream"}, TextChunker::defaultFlushBytes, {},
                           QuorvelAPI::StreamBatch::joined),
            batches));
        QString joined;
        for (const QStringList& batch : *batches) {
            QCOMPARE(batch.size(), 1);
            QVERIFY(!batch.first().isEmpty());
            joined += batch.first();
        }
        QCOMPARE(joined, chunks.join(QString()));
        // With 50,000 chunks and a factor of 100, at most 500 batches pass. A factor of 1 asks
        // only that there be no more batches than chunks.
        QVERIFY(batches->size() * chunksPerBatch <= chunks.size());
    }

    void longBatchKeepsItsPlace_data()
    {
        QTest::addColumn<bool>("joined");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("chunks, to the end") << false << false;
        QTest::newRow("joined, to the end") << true << false;
        QTest::newRow("chunks, cancelled") << false << true;
        QTest::newRow("joined, cancelled") << true << true;
    }

    // A short batch, a long one, then short ones. The long one is cut on the pool, which is held busy
    // until the whole body is in: the short ones after it wait for it rather than overtake it. Then
    // the stream either ends with every piece in the order of the bytes (its unflushed end
    // included), or is cancelled and hands over nothing more.
    void longBatchKeepsItsPlace()
    {
        QFETCH(bool, joined);
        QFETCH(bool, cancelled);
        QByteArray longPart;
        // Five-digit numbers with a space each make 30,000 bytes.
        for (int i = 0; i < 5'000; ++i)
            longPart += QByteArray::number(10'000 + i) + ' ';
        // A condition of the test itself: if the limit for cutting in place grew past this part,
        // the pool would not be used and the test would prove nothing.
        QVERIFY(longPart.size() > QuorvelAPI::streamCutInPlaceBytes);
        const QByteArrayList parts {"one two ", longPart, "three ", "four\n", "fi", "ve"};
        // The long part goes out once the short one before it was handed over: sent 40 ms apart
        // alone, the two may reach a busy client in one read, and so in one batch.
        auto firstTaken = std::make_shared<QSemaphore>();
        // Shared so that copies of the handler count on together. Running past the last part
        // returns nothing, which ends the body.
        auto next = std::make_shared<qsizetype>(0);
        service->on("GET", "/stream",
            StandInReply::liveStream(
                [parts, next, firstTaken]() -> std::optional<QByteArray> {
                    if (*next >= parts.size())
                        return std::nullopt;
                    // The wait has a time limit, so a client that never hands over the first batch
                    // makes the test fail instead of hanging it.
                    if (*next == 1)
                        firstTaken->tryAcquire(1, qv::test::stateTimeoutMs);
                    return parts.at((*next)++);
                },
                40ms));
        HeldPool pool;
        CancellationSource source;
        auto out = std::make_shared<QStringList>();
        std::optional<QString> atBodyIn;
        // Runs when the whole body is in but the pool is still held, and notes what the consumer
        // has so far. The cancel comes before the release, so the long batch finishes its cutting
        // in a stream already cancelled.
        const QMetaObject::Connection bodyIn = connect(api->session(), &QNetworkAccessManager::finished, this, [&] {
            atBodyIn = out->join(QString());
            if (cancelled)
                source.cancel();
            pool.release();
        });
        auto stream = api->streamText(Endpoint {.path = "stream"}, TextChunker::defaultFlushBytes, source.token(),
            joined ? QuorvelAPI::StreamBatch::joined : QuorvelAPI::StreamBatch::chunks);
        // Runs after each batch, though only the first release is waited for; later ones just add
        // to the semaphore's count.
        const auto taken = [firstTaken] { firstTaken->release(); };
        if (cancelled)
            runTaskExpecting<Cancelled>(collect(std::move(stream), out, -1, taken));
        else
            runTask(collect(std::move(stream), out, -1, taken));
        // The comparison run at the end finishes a request on the same session. Still connected,
        // the handler would run for that one too and release the pool again.
        disconnect(bodyIn);

        const QString whole = QString::fromLatin1(parts.join());
        // Empty if the handler never ran. The next checks say that the consumer had the first
        // batch, in order, and not yet all of the long one, so nothing from behind it had
        // overtaken it.
        QVERIFY(atBodyIn);
        QVERIFY(atBodyIn->startsWith(QStringLiteral("one two ")));
        QVERIFY(whole.startsWith(*atBodyIn));
        QVERIFY(atBodyIn->size() < qsizetype(QByteArray("one two " + longPart).size()));
        if (cancelled) {
            // The cut text was ready after the cancel, yet the list has not grown since.
            QCOMPARE(out->join(QString()), *atBodyIn);
            return;
        }
        QCOMPARE(out->join(QString()), whole);
        // Being cut on the pool must not move the cuts: the chunks equal those of a run without a
        // held pool.
        if (!joined)
            QCOMPARE(*out, chunksOf(StandInReply::stream(parts)));
    }

    void unauthorizedStreamAnnouncesExpiry()
    {
        service->on("GET", "/stream", StandInReply::json(401, "{}"));
        QSignalSpy spy(&Broadcasts::instance(), &Broadcasts::sessionExpired);
        auto out = std::make_shared<QStringList>();
        const auto error
            = runTaskExpecting<QuorvelAPIError>(collect(api->streamText(Endpoint {.path = "stream"}), out));
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::unauthorized);
        QCOMPARE(spy.count(), 1);
    }

    // The first POST is refused for its token, so the client fetches another and opens the stream
    // again: two requests and two tokens. The caller sees only the second reply. "reply" ends
    // without a space and is still handed over, as the body ended properly.
    void staleTokenReopensOnce()
    {
        service->onSequence("POST", "/stream",
            {StandInReply::json(403, R"({"code":"EBADCSRFTOKEN"})"), StandInReply::stream({"second ", "reply"})});
        auto out = std::make_shared<QStringList>();
        runTask(collect(api->streamText(Endpoint {.path = "stream", .method = "POST"}), out));
        QCOMPARE(*out, (QStringList {"second ", "reply"}));
        QCOMPARE(service->count("POST", "/stream"), 2);
        QCOMPARE(service->count("GET", "/csrf-token"), 2);
    }

    // The body is 70,014 bytes, so reading stops at 65,536, inside the message. The rest is no
    // valid JSON and the general text for a bad request is used. The short body after it shows
    // that a message which fits is passed on.
    void errorBodyIsReadOnlyTo64KiB()
    {
        const QByteArray body = "{\"message\":\"" + QByteArray(70000, 'm') + "\"}";
        service->on("GET", "/stream", StandInReply::json(400, body));
        auto out = std::make_shared<QStringList>();
        const auto error
            = runTaskExpecting<QuorvelAPIError>(collect(api->streamText(Endpoint {.path = "stream"}), out));
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::badRequest);
        QCOMPARE(error.errorDescription(), "Invalid request.");

        service->on("GET", "/stream", StandInReply::json(400, R"({"message":"Short and clear."})"));
        QCOMPARE(runTaskExpecting<QuorvelAPIError>(collect(api->streamText(Endpoint {.path = "stream"}), out))
                     .errorDescription(),
            "Short and clear.");
    }

    // At 50 ms a piece the whole body would take over two seconds. The consumer leaves after one
    // chunk and the task must end normally, without an error.
    void consumerThatStopsEndsTheStream()
    {
        QList<QByteArray> many;
        for (int i = 0; i < 50; ++i)
            many.append("word ");
        service->on("GET", "/stream", StandInReply::stream(many, 50ms));
        auto out = std::make_shared<QStringList>();
        runTask(collect(api->streamText(Endpoint {.path = "stream"}), out, 1));
        QCOMPARE(*out, QStringList {"word "});
    }

    void cancellationEndsTheStreamAsCancelled()
    {
        // The second piece would come only after the test is over: once the first is in, the stream
        // waits, and the cancel ends that wait.
        service->on("GET", "/stream", StandInReply::stream({"one ", "two ", "three "}, std::chrono::hours(1)));
        CancellationSource source;
        auto out = std::make_shared<QStringList>();
        QTimer watch;
        // Looks every 10 ms whether the first piece is in, as a cancel before that would leave the
        // list empty. The timer stops itself first, so the cancel is given once.
        connect(&watch, &QTimer::timeout, this, [&] {
            if (out->isEmpty())
                return;
            watch.stop();
            source.cancel();
        });
        watch.start(10ms);
        runTaskExpecting<Cancelled>(
            collect(api->streamText(Endpoint {.path = "stream"}, TextChunker::defaultFlushBytes, source.token()), out));
        QCOMPARE(*out, QStringList {"one "});
    }

    void silenceLongerThanTheTimeoutEndsWithTimeout()
    {
        // The first piece, then silence for as long as the test runs. The time-out is long enough for
        // the first piece to come first on a busy machine.
        service->on("GET", "/stream", StandInReply::stream({"one ", "two "}, std::chrono::hours(1)));
        auto out = std::make_shared<QStringList>();
        const auto error = runTaskExpecting<QuorvelAPIError>(
            collect(api->streamText(Endpoint {.path = "stream", .timeout = 5}), out));
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::timeout);
        QCOMPARE(*out, QStringList {"one "});
    }

    // The body breaks off inside a word. "one " was complete and stays, but "tw" is not handed
    // over as it would be at a proper end, since the text is known to be cut short.
    void droppedConnectionEndsWithNetwork()
    {
        StandInReply reply = StandInReply::stream({"one ", "tw"}, 20ms);
        reply.cutOff = true;
        service->on("GET", "/stream", reply);
        auto out = std::make_shared<QStringList>();
        const auto error
            = runTaskExpecting<QuorvelAPIError>(collect(api->streamText(Endpoint {.path = "stream"}), out));
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::network);
        QCOMPARE(*out, QStringList {"one "});
    }
};

QV_TEST_CLASS(StreamTextTest)
#include "StreamTextTest.moc"
