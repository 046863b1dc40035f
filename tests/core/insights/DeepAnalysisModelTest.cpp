/*
 * Runs DeepAnalysisModel against a local StandInService and checks the request it posts, the text
 * it gathers and the state it ends in. A reply arrives in pieces; keep-alive markers are cut out,
 * the text is kept up to a limit, and an error line anywhere in the reply turns the run into a
 * failure with an empty text. The pure steps, such as split, errorInside and DroppedWatch, are
 * also called directly, without a service. Each test gets its own service, client and model from
 * init(); a reply has to be registered before start(), and settle() then waits until the model is
 * no longer running.
 */
#include "RunTask.h"
#include "StandInService.h"
#include "TestRegistry.h"

#include "core/analysis/GoalText.h"
#include "core/insights/DeepAnalysisModel.h"

#include <algorithm>
#include <atomic>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;

namespace {

using State = DeepAnalysisModel::State;
using Split = DeepAnalysisModel::Split;

const QString path = QStringLiteral("/quorvel/analyze-with-llm");
// Sixteen characters long, so at most fifteen of them can be waiting as an unfinished marker at
// the end of a piece.
const QByteArray marker = "[[QV_HEARTBEAT]]";

// An interval of zero sends the pieces without a pause between them; tests that depend on text
// arriving bit by bit pass a longer one.
StandInReply textStream(const QList<QByteArray>& pieces, std::chrono::milliseconds interval = 0ms)
{
    return StandInReply::stream(pieces, interval, "text/plain; charset=utf-8");
}

// `body` in pieces of `frame` bytes, as a service that writes small frames sends it.
QList<QByteArray> framed(const QByteArray& body, qsizetype frame)
{
    // The last piece may be shorter: "abcde" in frames of 2 gives "ab", "cd" and "e". An empty
    // body gives no pieces, and frame must be above zero or the loop would not advance.
    QList<QByteArray> out;
    for (qsizetype at = 0; at < body.size(); at += frame)
        out.append(body.mid(at, frame));
    return out;
}

} // namespace

class DeepAnalysisModelTest : public QObject
{
    Q_OBJECT

private:
    // Each member is built from the one before it: the client from the service's address, the
    // model from the client. They have to be taken down in the opposite order, which cleanup()
    // does by hand.
    std::unique_ptr<StandInService> service;
    std::unique_ptr<QuorvelAPI> client;
    std::unique_ptr<DeepAnalysisModel> model;

    void start() { model->start("j1", 120, 0.5); }

    // Waits for the run to settle.
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(model->state().kind != State::Kind::running, stateTimeoutMs); }

    // Registers the reply, starts and waits. If the wait runs out, the check inside settle()
    // leaves only settle(), so this returns a state that is still running and the caller's
    // comparison fails too.
    State runWith(const StandInReply& reply)
    {
        service->on("POST", path, reply);
        start();
        settle();
        return model->state();
    }

private Q_SLOTS:
    void init()
    {
        service = std::make_unique<StandInService>();
        client = std::make_unique<QuorvelAPI>(service->baseUrl());
        // The token given out here is the one that requestCarriesTheReport expects to find again
        // in the X-CSRF-Token header.
        service->on("GET", "/csrf-token", StandInReply::json(200, R"({"csrfToken":"t1"})"));
        model = std::make_unique<DeepAnalysisModel>(*client);
    }

    // The model goes first, so that a run still open at the end of a test is dropped while its
    // client and service exist.
    void cleanup()
    {
        model.reset();
        client.reset();
        service.reset();
    }

    // "shown" is what may be displayed now, and "keep" is a tail that could still grow into a
    // marker and has to be put in front of the next piece.
    void split_data()
    {
        QTest::addColumn<QString>("pending");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("keep");
        QTest::newRow("plain text") << "hello "
                                    << "hello "
                                    << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("a whole marker") << "a[[QV_HEARTBEAT]]b"
                                        << "ab"
                                        << "";
        QTest::newRow("markers only") << "[[QV_HEARTBEAT]][[QV_HEARTBEAT]]"
                                      << ""
                                      << "";
        QTest::newRow("the first ten characters held") << "abc [[QV_HEART"
                                                       << "abc "
                                                       << "[[QV_HEART";
        QTest::newRow("fifteen characters held") << "x[[QV_HEARTBEAT]"
                                                 << "x"
                                                 << "[[QV_HEARTBEAT]";
        QTest::newRow("an opening bracket held") << "a["
                                                 << "a"
                                                 << "[";
        // Two of the three brackets are held, because "[[" is the longest ending that begins a
        // marker. Holding just one would show a bracket that belongs to a marker if
        // "QV_HEARTBEAT]]" came next.
        QTest::newRow("the longest tail wins") << "[[["
                                               << "["
                                               << "[[";
        QTest::newRow("closing brackets shown") << "a]]"
                                                << "a]]"
                                                << "";
        // The last letter rules out a marker, so the whole tail is released and not held until the
        // end of the reply.
        QTest::newRow("no prefix of the marker") << "x[[QV_HEARTBEAX"
                                                 << "x[[QV_HEARTBEAX"
                                                 << "";
        // Whole markers are removed before the tail is looked at, so one call can both drop a
        // marker and hold back the start of another.
        QTest::newRow("a marker, then a started one") << "a[[QV_HEARTBEAT]]b[[QV"
                                                      << "ab"
                                                      << "[[QV";
        // U+0600 joins the character after it, so this bracket starts no marker.
        QTest::newRow("a bracket inside a character")
            << QString::fromUtf8("a\u0600[") << QString::fromUtf8("a\u0600[") << "";
    }

    void split()
    {
        QFETCH(QString, pending);
        QFETCH(QString, shown);
        QFETCH(QString, keep);
        QCOMPARE(DeepAnalysisModel::split(pending), (DeepAnalysisModel::Split {shown, keep}));
    }

    // Tries all fifteen cuts inside the marker. With a cut after five bytes, the first piece shows
    // "before " and keeps "[[QV_"; the second completes the marker, which disappears, and shows
    // "after".
    void markerSplitAtEveryPlaceIsRemoved()
    {
        for (int at = 1; at < marker.size(); ++at) {
            QString pending;
            QString shown;
            for (const QByteArray& piece : {"before " + marker.left(at), marker.mid(at) + "after"}) {
                pending += QString::fromUtf8(piece);
                Split parts = DeepAnalysisModel::split(pending);
                shown += parts.emitText;
                // The kept tail replaces the pending text, so what has been shown is not looked at
                // again. Adding it instead would show the same text twice.
                pending = parts.keep;
            }
            // Anything still held is added to the comparison, so a stray part of a marker would be
            // noticed here as well.
            QCOMPARE(shown + pending, QStringLiteral("before after"));
        }
    }

    void errorInside_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // "-": none
        // The message runs from the colon to the end of the text, over line breaks, and is
        // trimmed. It doesn't stop at the end of the error line.
        QTest::newRow("second line in capitals") << "The first part.\nERROR: the model stopped\nand this line too\n"
                                                 << "the model stopped\nand this line too";
        QTest::newRow("warning sign and spaces")
            << QString::fromUtf8("Text.\n  \u26A0\uFE0F Error : It broke.") << "It broke.";
        QTest::newRow("tabs around the colon") << "Text.\nerror\t:\tTabbed."
                                               << "Tabbed.";
        QTest::newRow("first line") << "  error: at once"
                                    << "at once";
        // An error line without words of its own still counts as an error and gets a general
        // sentence.
        QTest::newRow("nothing after the colon") << "Text.\nerror:  \n"
                                                 << "The analysis failed part-way through.";
        QTest::newRow("another word before") << "Text.\nAn error: not one"
                                             << "-";
        QTest::newRow("another word after") << "Text.\nerror code: not one"
                                            << "-";
        QTest::newRow("plural") << "Text.\nerrors: not one"
                                << "-";
        QTest::newRow("mid-line") << "The error: is mid-line"
                                  << "-";
        QTest::newRow("no error") << "All went well."
                                  << "-";
        QTest::newRow("cut to 400 characters") << "error: " + QString(500, 'x') << QString(400, 'x');
    }

    void errorInside()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        // The table holds strings, so "-" stands for the empty optional.
        QCOMPARE(DeepAnalysisModel::errorInside(text), message == "-" ? std::nullopt : std::optional<QString>(message));
    }

    void errorMessageIsCutByCharacters()
    {
        const QString flag = QString::fromUtf8("\U0001F1EB\U0001F1F7"); // one character, four code units
        // Of 450 flags 400 must remain, which is 1600 code units. A cut at 400 code units would
        // leave 100 flags.
        const std::optional<QString> message = DeepAnalysisModel::errorInside("error: " + flag.repeated(450));
        QCOMPARE(message, flag.repeated(400));
    }

    void stateForErrors_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("rate limited")
            << "rateLimited"
            << "Deep analysis is limited to a few runs at a time. Try again in a few minutes.";
        QTest::newRow("too large") << "payloadTooLarge"
                                   << "This report is larger than the analysis can take in one pass. Every other tab "
                                      "still works.";
        QTest::newRow("503") << "server503"
                             << "AI deep analysis is temporarily unavailable. Everything else in the report still "
                                "works.";
        QTest::newRow("500") << "server500"
                             << "The server had a problem. Please try again.";
        QTest::newRow("time-out") << "timeout"
                                  << "The analysis did not finish in time. Try again in a minute.";
        QTest::newRow("decoding") << "decoding"
                                  << "The server sent something this version can't read.";
        // This error carries an empty message, so the sentence shown has to come from the model.
        QTest::newRow("not found without words") << "notFound"
                                                 << "The analysis could not be run.";
    }

    void stateForErrors()
    {
        QFETCH(QString, error);
        QFETCH(QString, sentence);
        const QMap<QString, QuorvelAPIError> errors {
            {"rateLimited", QuorvelAPIError::rateLimited(std::nullopt, std::nullopt)},
            {"payloadTooLarge", QuorvelAPIError::payloadTooLarge("Too big.")},
            {"server503", QuorvelAPIError::server(503)},
            {"server500", QuorvelAPIError::server(500)},
            {"timeout", QuorvelAPIError::timeout()},
            {"decoding", QuorvelAPIError::decoding("x")},
            {"notFound", QuorvelAPIError::notFound("")},
        };
        // The row names its error by a key of the map above. A misspelt key falls back to
        // unauthorized, which keeps the lookup from needing a default-made error.
        QCOMPARE(
            DeepAnalysisModel::state(errors.value(error, QuorvelAPIError::unauthorized())), State::failed(sentence));
    }

    void requestCarriesTheReport()
    {
        service->on("POST", path, textStream({"Done."}));
        // The slash in the id must reach the JSON body as it is, without the escaping that a URL
        // path would need.
        model->start("j/1", 4812, 0.72);
        settle();
        const StandInRequest request = service->requests("POST", path).front();
        QCOMPARE(request.header("X-CSRF-Token"), QByteArray("t1"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        // The whole object is compared, so an added field fails the test as surely as a missing
        // one. The two empty containers are part of the body.
        QCOMPARE(QJsonDocument::fromJson(request.body).object(),
            (QJsonObject {{"mode", "deep"}, {"scope", "full"}, {"jobId", "j/1"}, {"messageCount", 4812},
                {"healthScore", 0.72}, {"personalization", QJsonObject {}}, {"messageExcerpts", QJsonArray {}}}));
    }

    // An unknown figure must be absent and not sent as null or zero. NaN is treated as unknown
    // too, since JSON has no number for it.
    void unknownFiguresAreLeftOut()
    {
        const QJsonObject body = DeepAnalysisModel::body("j1", std::nullopt, std::nullopt);
        QVERIFY(!body.contains("messageCount"));
        QVERIFY(!body.contains("healthScore"));
        QVERIFY(!DeepAnalysisModel::body("j1", 3, qQNaN()).contains("healthScore"));
    }

    void streamWithHeartbeatsEndsDone()
    {
        QStringList seen;
        connect(model.get(), &DeepAnalysisModel::textChanged, this, [&] { seen.append(model->text()); });
        // One marker alone, one between words and one split across two pieces of the reply.
        const State state = runWith(textStream(
            {marker, "The thread ", "opens [[QV_HEART", "BEAT]]warm.\n", "\nIt " + marker + "turns.", marker}, 5ms));
        QCOMPARE(state, State::done());
        QCOMPARE(model->text(), "The thread opens warm.\n\nIt turns.");
        // Looks at each text that was signalled, not just the last one: a half marker shown for a
        // moment and then removed would still be caught.
        for (const QString& text : std::as_const(seen))
            QVERIFY2(!text.contains("[["), qPrintable(text));
        QVERIFY(seen.size() >= 2); // the text grew as it arrived
    }

    // An analysis streamed far past what the tab lays out is kept up to its bound, cut with "…"; the
    // rest is read and dropped, and the run ends done.
    void longAnalysisIsBoundedAsItStreams_data()
    {
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<int>("pieces");
        // The first row sends 640,000 characters without a place to break; the second sends 60
        // pieces of 14,000 characters, 840,000 in all, made of short lines. The cut must land on
        // the same length in both.
        QTest::newRow("without a line break") << QByteArray(16'000, 'x') << 40;
        QTest::newRow("paragraphs") << QByteArray("A paragraph of the reading.\n").repeated(500) << 60;
    }

    void longAnalysisIsBoundedAsItStreams()
    {
        QFETCH(QByteArray, piece);
        QFETCH(int, pieces);
        // Keeps the longest text seen at any signal, so the limit is tested during the stream and
        // not only once the run has ended.
        qsizetype longest = 0;
        connect(model.get(), &DeepAnalysisModel::textChanged, this,
            [&] { longest = std::max(longest, model->text().size()); });
        QCOMPARE(runWith(textStream(QList<QByteArray>(pieces, piece))), State::done());
        // The limit includes the ellipsis. With that last character taken off, the rest must be an
        // exact beginning of what was sent.
        QCOMPARE(model->text().size(), DeepAnalysisModel::textLimit);
        QVERIFY(longest <= DeepAnalysisModel::textLimit);
        QVERIFY(model->text().endsWith(QChar(0x2026)));
        QVERIFY(QString::fromLatin1(piece.repeated(pieces)).startsWith(model->text().chopped(1)));
    }

    // Each tail follows 160,000 letters in the stream, so it is read for an error but not kept as
    // text.
    void anErrorLinePastTheLimitStillFails_data()
    {
        QTest::addColumn<QList<QByteArray>>("tail");
        QTest::addColumn<State>("state");
        QTest::newRow("an error line at the end")
            << QList<QByteArray> {"\nERROR: The model stopped.\n"} << State::failed("The model stopped.");
        // No piece holds the whole mark, so it can be found only if the start of an unfinished
        // line is carried from one piece to the next.
        QTest::newRow("the mark split across pieces")
            << QList<QByteArray> {"\n  err", "or:", " Out of ", "time."} << State::failed("Out of time.");
        QTest::newRow("a mark with nothing after it")
            << QList<QByteArray> {"\nerror:\n"} << State::failed(DeepAnalysisModel::failedPartWaySentence);
        QTest::newRow("the word inside a line") << QList<QByteArray> {" and no error: here\n"} << State::done();
        // The x makes this an ordinary line, however much blank space comes before it. Looking
        // only at the end of a long line would take it for an error.
        QTest::newRow("a long line that only ends in the mark")
            << QList<QByteArray> {"\n" + QByteArray(200, ' ') + "x error: no\n"} << State::done();
        // Markers have to be removed before the search for errors: without them the three pieces
        // read "ERROR: Late.".
        QTest::newRow("a keep-alive marker inside the mark")
            << QList<QByteArray> {"\nER[[QV_HEART", "BEAT]]ROR", ": Late.\n"} << State::failed("Late.");
        QTest::newRow("the warning sign before the mark")
            << QList<QByteArray> {"\n \u26A0\uFE0F Error : Stopped.\n"} << State::failed("Stopped.");
        QTest::newRow("the mark after many blank lines, in 100-byte frames")
            << framed(QByteArray(20'000, '\n') + "  Error\t: Out of time.\n", 100) << State::failed("Out of time.");
    }

    // Past the limit the error expression reads only the starts of lines that may hold the mark:
    // millions of short lines are passed over without it, however they arrive.
    void droppedLinesAreReadOnlyWhereTheMarkMayBe_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<int>("frame");
        // The number of line starts on which the costly expression may be used, as
        // errorHeadsRead() reports it. This checks the work done, which the final state alone
        // would not show.
        QTest::addColumn<int>("reads");
        QTest::addColumn<State>("state");
        QTest::newRow("blank lines") << QByteArray(60'000, '\n') << 100 << 0 << State::done();
        QTest::newRow("blank lines, whole") << QByteArray(60'000, '\n') << 60'000 << 0 << State::done();
        QTest::newRow("lines that mention the word")
            << QByteArray("no error in this line\n").repeated(3'000) << 100 << 0 << State::done();
        QTest::newRow("lines like the mark after a letter")
            << QByteArray("x error: no\n").repeated(5'000) << 100 << 0 << State::done();
        QTest::newRow("the mark after blank lines") << QByteArray(60'000, '\n') + "Error: Stopped.\n"
                                                    << 100 << 1 << State::failed("Stopped.");
        // The line with the mark arrives in single bytes and is still read once, not again for
        // each byte that follows.
        QTest::newRow("the mark split at every byte") << QByteArray(1'000, '\n') + "Error: Stopped.\n"
                                                      << 1 << 1 << State::failed("Stopped.");
    }

    void droppedLinesAreReadOnlyWhereTheMarkMayBe()
    {
        QFETCH(QByteArray, tail);
        QFETCH(int, frame);
        QFETCH(int, reads);
        QFETCH(State, state);
        // The 112,000 letters contain no line break, so the first line feed of the tail is what
        // ends their line and lets a mark begin on the next.
        QCOMPARE(runWith(textStream(QList<QByteArray>(7, QByteArray(16'000, 'x')) + framed(tail, frame))), state);
        QCOMPARE(model->errorHeadsRead(), reads);
    }

    // Dropped lines that may each hold the mark (a letter outside ASCII before the word) are read on a
    // worker thread when they come in a long piece, and fail the run or not as read where they arrive.
    void markLikeLinesAreReadOffTheWindowsThread_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<int>("frame");
        QTest::addColumn<bool>("readAway");
        QTest::addColumn<State>("state");
        const QByteArray lines = "\n" + QByteArray("\u00E9error:\n").repeated(20'000);
        QTest::newRow("whole") << lines << int(lines.size()) << true << State::done();
        // The error line is 16 bytes long, so this frame size still sends the whole tail as one
        // piece. The next row adds 16 bytes in front and does the same.
        QTest::newRow("whole, the mark last") << lines + "Error: Stopped.\n"
                                              << int(lines.size()) + 16 << true << State::failed("Stopped.");
        // With the mark first, all the following lines belong to the message. The expected text
        // takes the first 4 * errorMessageLimit characters, trims them and then cuts to the limit
        // by GoalText::clamped.
        QTest::newRow("the mark first, whole")
            << "\nError: Stopped." + lines << int(lines.size()) + 16 << true
            << State::failed(GoalText::clamped(
                   QString::fromUtf8("Stopped." + lines).left(4 * DeepAnalysisModel::errorMessageLimit).trimmed(),
                   DeepAnalysisModel::errorMessageLimit));
        QTest::newRow("frames, the mark last") << lines + "Error: Stopped.\n"
                                               << 100 << false << State::failed("Stopped.");
    }

    void markLikeLinesAreReadOffTheWindowsThread()
    {
        QFETCH(QByteArray, tail);
        QFETCH(int, frame);
        QFETCH(bool, readAway);
        QFETCH(State, state);
        QCOMPARE(runWith(textStream(QList<QByteArray>(7, QByteArray(16'000, 'x')) + framed(tail, frame))), state);
        // The count is fixed just for the row that holds nothing but the 20,000 lines; the others
        // add an error line, before or after them.
        if (state == State::done())
            QCOMPARE(model->errorHeadsRead(), 20'000);
        // A false value leaves the count of pieces unchecked; it does not demand that it be zero.
        if (readAway)
            QVERIFY(model->droppedPiecesReadAway() > 0);
    }

    // This is the quick test that comes before the expression. It may say yes to a line that turns
    // out to be harmless, but a no is final, so it must accept each spelling that the expression
    // accepts, including odd spaces and the warning sign.
    void mayHoldErrorMark_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<bool>("may");
        QTest::newRow("the mark") << "error: x" << true;
        QTest::newRow("in capitals, spaced") << "  ERROR \t : x" << true;
        QTest::newRow("after the warning sign") << QString::fromUtf8("\u26A0\uFE0F error: x") << true;
        QTest::newRow("after a space outside ASCII") << QString::fromUtf8("\u00A0error: x") << true;
        // Without the colon there is no mark yet, so the answer may change once more of the line
        // has arrived.
        QTest::newRow("no colon yet") << "error" << false;
        QTest::newRow("another word first") << "an error: x" << false;
        QTest::newRow("another word before the colon") << "error here: x" << false;
        QTest::newRow("blank") << "" << false;
    }

    void mayHoldErrorMark()
    {
        QFETCH(QString, head);
        QFETCH(bool, may);
        QCOMPARE(DeepAnalysisModel::mayHoldErrorMark(head), may);
        // It never turns away what the expression finds.
        if (DeepAnalysisModel::errorInside(head + QStringLiteral(" m")))
            QVERIFY(DeepAnalysisModel::mayHoldErrorMark(head));
    }
    // The watch finds the error line that reading the start of every dropped line finds, with the
    // same message, however the dropped text is cut into pieces.
    void droppedWatchFindsWhatReadingEveryLineFinds_data()
    {
        // The upper bound for a random piece length. With 1 the text arrives character by
        // character; a million is far more than the longest text made here, so nearly every run
        // gets it in one piece.
        QTest::addColumn<int>("longestPiece");
        QTest::newRow("a unit at a time") << 1;
        QTest::newRow("short pieces") << 7;
        QTest::newRow("frames") << 100;
        QTest::newRow("whole") << 1'000'000;
    }

    void droppedWatchFindsWhatReadingEveryLineFinds()
    {
        QFETCH(int, longestPiece);
        using Watch = DeepAnalysisModel::DroppedWatch;
        // Lines that hold the mark, that nearly do, and that hold only the word.
        const QStringList lines {QString(), QStringLiteral("   "), QStringLiteral("error: stopped"),
            QStringLiteral("ERROR\t: late"), QStringLiteral("  Error :"), QStringLiteral(" x error: no"),
            QStringLiteral("errors: no"), QStringLiteral("error"), QStringLiteral("error here: no"),
            QString::fromUtf8("\u26A0\uFE0F Error : out of time"), QString::fromUtf8("\u00A0error: spaced"),
            QString::fromUtf8("\u0085error: after a line break outside ASCII"), QStringLiteral("\terror:\tTabbed"),
            QStringLiteral("x\rerror: after a return"), QString(70, QLatin1Char(' ')) + QStringLiteral("error: far"),
            QStringLiteral("a line of analysis text"), QString(120, QLatin1Char('y'))};
        // A fixed seed makes the 300 texts and their cuts the same each time, so a failure can be
        // repeated.
        QRandomGenerator random(66);
        for (int run = 0; run < 300; ++run) {
            QStringList picked;
            const int count = 1 + int(random.bounded(40));
            for (int i = 0; i < count; ++i)
                picked.append(lines[random.bounded(int(lines.size()))]);
            const QString dropped = picked.join(QLatin1Char('\n'));

            // Each line's start read on its own, as the text was read before.
            std::optional<QString> expected;
            qsizetype lineStart = 0;
            for (const QString& line : std::as_const(picked)) {
                const QString head = line.left(Watch::lineHead + 1);
                if (DeepAnalysisModel::errorInside(head + QStringLiteral(" m"))) {
                    // The start of the line decides whether there is an error, but the message is
                    // read from there to the end of the whole dropped text.
                    expected = DeepAnalysisModel::errorInside(dropped.mid(lineStart));
                    break;
                }
                // One is added for the line feed that join() put between the lines. The returns
                // and other breaks inside a sample line don't move this position.
                lineStart += line.size() + 1;
            }

            // Starts from an empty view, as if no text came before, so the first dropped line
            // counts as the start of a line.
            Watch watch = Watch::from(QStringView());
            // The position moves by the drawn length even when that reaches past the end; mid()
            // shortens the last piece, and the loop then stops.
            for (qsizetype at = 0; at < dropped.size();) {
                const qsizetype piece = 1 + qsizetype(random.bounded(longestPiece));
                watch.feed(QStringView(dropped).mid(at, piece));
                at += piece;
            }
            std::optional<QString> found;
            // The watch gives the raw text after the mark. It is trimmed, replaced by the general
            // sentence if blank and cut to the limit here, so that it can be compared with what
            // errorInside returns.
            if (watch.error) {
                const QString shown = watch.error->trimmed();
                found = shown.isEmpty() ? QString::fromLatin1(DeepAnalysisModel::failedPartWaySentence)
                                        : GoalText::clamped(shown, DeepAnalysisModel::errorMessageLimit);
            }
            // Percent encoding makes tabs, returns and characters outside ASCII visible in the
            // log, while plain spaces stay readable.
            if (found != expected)
                qInfo().noquote() << "dropped text:" << dropped.toUtf8().toPercentEncoding(" ");
            const QString none = QStringLiteral("(no error line)");
            QCOMPARE(found.value_or(none), expected.value_or(none));
        }
    }

    void anErrorLinePastTheLimitStillFails()
    {
        QFETCH(QList<QByteArray>, tail);
        QFETCH(State, state);
        QCOMPARE(runWith(textStream(QList<QByteArray>(10, QByteArray(16'000, 'x')) + tail)), state);
        // The final state decides what is left: a finished run keeps the text at exactly its
        // limit, and a failed one keeps none.
        if (state == State::done())
            QCOMPARE(model->text().size(), DeepAnalysisModel::textLimit);
        else
            QVERIFY(model->text().isEmpty());
    }

    void markerCutAtTheChunkersThresholdIsRemoved()
    {
        // A long run without spaces is cut at 16384 bytes, which falls inside the marker here.
        const QByteArray words(16380, 'x');
        // After 16,380 letters there is room for four more bytes, so the first chunk ends in
        // "[[QV" and the rest of the marker opens the next one.
        QCOMPARE(runWith(textStream({words + marker + "tail"})), State::done());
        QCOMPARE(model->text(), QString::fromLatin1(words + "tail"));
    }

    // The tail held back for a marker must be released when the reply ends, or the last characters
    // of a text that happens to end this way would be lost.
    void heldBackStartOfAMarkerEndsInTheText()
    {
        QCOMPARE(runWith(textStream({"done [[QV"})), State::done());
        QCOMPARE(model->text(), "done [[QV");
    }

    void invalidBytesDoNotHideTheRest()
    {
        // The byte FF is never valid in UTF-8 and becomes one replacement character. E2 82 at the
        // end of a piece is merely unfinished: it has to wait for the AC in the next piece to form
        // the euro sign.
        QCOMPARE(runWith(textStream({"good \xFF", "bytes and \xE2\x82", "\xAC more"})), State::done());
        // The literal is split before "bytes" because a \x escape takes in all the hex digits that
        // follow, and b is one of them.
        QCOMPARE(model->text(),
            QString::fromUtf8("good \xEF\xBF\xBD"
                              "bytes and \xE2\x82\xAC more"));
    }

    void errorLineEmptiesTheText()
    {
        // The marker falls inside the error message and must leave no trace there. The words after
        // the error line belong to the message as well, and "Part one." is thrown away.
        const State state
            = runWith(textStream({"Part one.\n", "ERROR: The model ", marker, "stopped.\n", "Try later."}));
        QCOMPARE(state, State::failed("The model stopped.\nTry later."));
        QVERIFY(model->text().isEmpty());
    }

    // Markers and white space don't count as an answer, so a reply made of nothing else is a
    // failure and not an empty success.
    void blankReplyFails()
    {
        QCOMPARE(runWith(textStream({"  ", marker, "\n\n", marker})),
            State::failed("The analysis came back empty. Try again in a minute."));
    }

    // A reply longer than the text keeps is cut with an ellipsis; whether it was blank is still
    // decided by all that came.
    void aBlankReplyPastTheLimitFails_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<bool>("blank");
        const QByteArray feeds(60'000, '\n');
        QTest::newRow("line feeds") << QList<QByteArray> {feeds, feeds, feeds} << true;
        // Blank from start to end, 250,002 characters in one piece, so the check can't rely on
        // pieces being small.
        QTest::newRow("spaces and tabs, whole") << QList<QByteArray> {QByteArray(250'000, ' ') + "\t\t"} << true;
        // The text that is kept holds only line feeds here; the one word comes after 120,000 of
        // them. Judging by the kept text alone would call this reply blank.
        QTest::newRow("a word among the dropped") << QList<QByteArray> {feeds, feeds, "word", feeds} << false;
        QTest::newRow("a word among the kept") << QList<QByteArray> {"word", feeds, feeds} << false;
    }
    void aBlankReplyPastTheLimitFails()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(bool, blank);
        QCOMPARE(runWith(textStream(pieces)),
            blank ? State::failed("The analysis came back empty. Try again in a minute.") : State::done());
    }

    void statuses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("429") << 429 << "Deep analysis is limited to a few runs at a time. Try again in a few minutes.";
        QTest::newRow("413") << 413
                             << "This report is larger than the analysis can take in one pass. Every other tab still "
                                "works.";
        QTest::newRow("503") << 503
                             << "AI deep analysis is temporarily unavailable. Everything else in the report still "
                                "works.";
        QTest::newRow("500") << 500 << "The server had a problem. Please try again.";
        QTest::newRow("502") << 502 << "The server had a problem. Please try again.";
    }

    void statuses()
    {
        QFETCH(int, status);
        QFETCH(QString, sentence);
        // The body carries a message of its own, "No.", which must give way to the sentence chosen
        // for the status.
        QCOMPARE(runWith(StandInReply::json(status, R"({"message":"No."})")), State::failed(sentence));
        QVERIFY(model->text().isEmpty());
    }

    void silenceTimesOut()
    {
        // Long enough for the first piece to come first on a busy machine; the silence after it has no end.
        model->setRequestTimeout(5s);
        // The service lives on until cleanup() and may call the function below after this test has
        // returned, so the flag is shared and not a captured local.
        auto sent = std::make_shared<std::atomic<bool>>(false);
        StandInReply quiet = StandInReply::liveStream(
            [sent]() -> std::optional<QByteArray> {
                // exchange() returns the old value: false on the first call, which sends the text,
                // and true from then on, which sends nothing.
                if (sent->exchange(true))
                    return QByteArray(); // nothing more, but the reply stays open
                return QByteArray("Some text ");
            },
            20ms, "text/plain");
        QCOMPARE(runWith(quiet), State::failed("The analysis did not finish in time. Try again in a minute."));
        QCOMPARE(model->text(), "Some text "); // kept, though not shown in this state
    }

    void cutStreamFailsAndKeepsTheText()
    {
        // The drop comes a moment after the text, as from a service that breaks off mid-stream.
        StandInReply cut = textStream({"Half of ", "the analysis "}, 20ms);
        // The text received before the break stays, unlike after an error line, which empties it.
        cut.cutOff = true;
        QCOMPARE(runWith(cut), State::failed("Network error. Check your connection."));
        QCOMPARE(model->text(), "Half of the analysis ");
    }

    void cancelBeforeAnyText()
    {
        StandInReply slow = textStream({"Late text."});
        // The delay is far longer than the test, so the cancel surely comes before any text. That
        // is why the state goes back to idle and not to stopped.
        slow.delay = 2s;
        service->on("POST", path, slow);
        start();
        QCOMPARE(model->state(), State::running());
        model->cancel();
        QCOMPARE(model->state(), State::idle());
        // Lets the event loop run, so that a late answer from the cancelled request would have its
        // chance to change the state.
        QTest::qWait(50);
        QCOMPARE(model->state(), State::idle());
        QVERIFY(model->text().isEmpty());
    }

    void cancelAfterTextStopsAndChunksInFlightChangeNothing()
    {
        auto pieces = std::make_shared<std::atomic<int>>(0);
        auto ended = std::make_shared<std::atomic<bool>>(false);
        StandInReply words = StandInReply::liveStream(
            [pieces]() -> std::optional<QByteArray> { return "word" + QByteArray::number(++*pieces) + " "; }, 10ms,
            "text/plain");
        // Called when the stream is over. The function above never ends the stream by itself, so
        // this can only come from the other side hanging up.
        words.ended = [ended] { *ended = true; };
        service->on("POST", path, words);
        start();
        // The cancel has to wait for the first words: it is the text already there that makes the
        // state stopped.
        QTRY_VERIFY_WITH_TIMEOUT(!model->text().isEmpty(), stateTimeoutMs);
        QSignalSpy text(model.get(), &DeepAnalysisModel::textChanged);
        model->cancel();
        QCOMPARE(model->state(), State::stopped());
        const QString kept = model->text();
        // At one piece every 10 ms, several more would arrive in this time if the run were still
        // being read.
        QTest::qWait(100);
        QCOMPARE(model->text(), kept);
        QCOMPARE(text.count(), 0);
        QCOMPARE(model->state(), State::stopped());
        // The request was aborted: the service's stream, which never ends by itself, stops.
        QTRY_VERIFY(ended->load());
        // A second cancel finds nothing running and must not turn stopped into idle.
        model->cancel();
        QCOMPARE(model->state(), State::stopped());
    }

    void startWhileRunningIsIgnoredAndARestartEmptiesTheText()
    {
        service->on("POST", path, textStream({"First ", "run."}, 50ms));
        start();
        // The second call comes while the first run is open. It must not send a request, which the
        // count of one below confirms.
        start();
        settle();
        QCOMPARE(service->count("POST", path), 1);
        QCOMPARE(model->text(), "First run.");

        // The spies are set up after the first run, so they count the signals of the second one
        // alone.
        QSignalSpy text(model.get(), &DeepAnalysisModel::textChanged);
        QSignalSpy state(model.get(), &DeepAnalysisModel::stateChanged);
        service->on("POST", path, textStream({"Second."}, 50ms));
        start();
        QVERIFY(model->text().isEmpty());
        // The one signal so far is for the emptying. No piece can have arrived yet, since the
        // event loop has not run since start().
        QCOMPARE(text.count(), 1);
        QCOMPARE(model->state(), State::running());
        settle();
        QCOMPARE(model->text(), "Second.");
        // Two changes, to running and to done. The text that grows in between must not signal a
        // new state.
        QCOMPARE(state.count(), 2);
    }

    void aReplacedRunChangesNothing()
    {
        // The old stream has four pieces 40 ms apart, so some are still due when it is cancelled
        // and the new run begins. None of them may end up in the new text.
        service->on("POST", path, textStream({"old ", "old ", "old ", "old "}, 40ms));
        start();
        QTRY_VERIFY_WITH_TIMEOUT(!model->text().isEmpty(), stateTimeoutMs);
        model->cancel();
        service->on("POST", path, textStream({"new ", "text"}, 60ms));
        start();
        settle();
        QCOMPARE(model->state(), State::done());
        QCOMPARE(model->text(), "new text");
    }

    void modelGoingAwayAbortsItsRun()
    {
        service->on("POST", path, textStream({"a ", "b ", "c "}, 50ms));
        start();
        QTRY_VERIFY_WITH_TIMEOUT(!model->text().isEmpty(), stateTimeoutMs);
        model.reset();
        // The rest of the stream was due within this time. Letting the event loop run gives any
        // callback left over from the destroyed model the chance to show itself here.
        QTest::qWait(150);
    }
};

QV_TEST_CLASS(DeepAnalysisModelTest)
#include "DeepAnalysisModelTest.moc"
