/*
 * Covers the path from a failed HTTP reply to the error shown to a user. ServerFailure::fromBody
 * reads the body leniently, then QuorvelAPIError::fromStatus combines it with status and headers
 * into a kind, a sentence, a retry flag and perhaps a wait. The tables follow that whole path,
 * while other tests build errors through the factories or look at the body reader alone. Two rules
 * run through them: blank text counts as missing, and a badly typed member is dropped without
 * spoiling the rest of the body.
 */
#include "TestRegistry.h"

#include "core/api/QuorvelAPIError.h"

#include <QTest>

using namespace qv;

// Test columns hold their values through Qt's metatype system. The macro has to stand at global
// scope, hence the qualified names.
Q_DECLARE_METATYPE(qv::HeaderList)
Q_DECLARE_METATYPE(qv::QuorvelAPIError::Kind)

class QuorvelAPIErrorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusMapping_data()
    {
        // The body and headers go in; kind, sentence and retryable are expected out. In these rows
        // conflicts, rate limits and server errors can be retried, and the other kinds cannot.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<HeaderList>("headers");
        QTest::addColumn<QuorvelAPIError::Kind>("kind");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<bool>("retryable");
        using K = QuorvelAPIError::Kind;
        const HeaderList none;

        QTest::newRow("400 with error as text") << 400 << QByteArray(R"({"error":"Email is taken."})") << none
                                                << K::badRequest << "Email is taken." << false;
        QTest::newRow("400 with empty body")
            << 400 << QByteArray() << none << K::badRequest << "Invalid request." << false;
        // For a 400 the order is guidance message, then field details, then the general message:
        // all three are present here and the first wins.
        QTest::newRow("400 guidance message wins over details")
            << 400
            << QByteArray(R"({"message":"m","uploadGuidance":{"message":"Export again."},)"
                          R"("details":[{"field":"a","message":"A bad"},{"field":"b","message":"B bad"}]})")
            << none << K::badRequest << "Export again." << false;
        // Guidance with just a title has no sentence to offer, so the details are used, one per
        // line. The entry without "field" is skipped.
        QTest::newRow("400 details on lines when guidance has no message")
            << 400
            << QByteArray(R"({"message":"m","uploadGuidance":{"title":"t"},)"
                          R"("details":[{"field":"a","message":"A bad"},{"message":"no field"},)"
                          R"({"field":"b","message":"B bad"}]})")
            << none << K::badRequest << "A bad\nB bad" << false;
        // One entry that is not an object discards the whole list, the valid entry included, so
        // the sentence falls back to "m". An object that merely lacks a field, as above, costs
        // just itself.
        QTest::newRow("400 details with a non-object give none")
            << 400 << QByteArray(R"({"message":"m","details":[{"field":"a","message":"A"},3]})") << none
            << K::badRequest << "m" << false;
        // The server's text is ignored for a 401; the sentence is fixed.
        QTest::newRow("401") << 401 << QByteArray(R"({"message":"x"})") << none << K::unauthorized
                             << "Your session expired. Sign in again to continue." << false;
        // "error" may be text or an object; with an object, its inner message becomes the
        // sentence.
        QTest::newRow("403 with an error object")
            << 403 << QByteArray(R"({"error":{"message":"No access here.","code":"NOPE"}})") << none << K::forbidden
            << "No access here." << false;
        QTest::newRow("403 empty") << 403 << QByteArray() << none << K::forbidden
                                   << "You do not have permission to do that." << false;
        QTest::newRow("404 empty") << 404 << QByteArray() << none << K::notFound << "Not found." << false;
        // This code selects a fixed sentence even though the server sent words of its own.
        QTest::newRow("409 link conflict replaces the message")
            << 409 << QByteArray(R"({"code":"ACCOUNT_LINK_CONFLICT","message":"server words"})") << none << K::conflict
            << "That Apple ID is already attached to a different Quorvel account. Sign in to that one instead." << true;
        QTest::newRow("409 action required")
            << 409 << QByteArray(R"({"code":"ACCOUNT_ACTION_REQUIRED"})") << none << K::conflict
            << QString::fromUtf8("You already have a Quorvel account with this email address. Sign in the way you "
                                 "did before — Google, or your email and password — and you can add Apple to it "
                                 "from Account afterwards.")
            << true;
        QTest::newRow("409 other code without message")
            << 409 << QByteArray(R"({"code":"X"})") << none << K::conflict << "Request conflict. Please retry." << true;
        QTest::newRow("413 empty") << 413 << QByteArray() << none << K::payloadTooLarge << "Upload is too large."
                                   << false;
        // The reason is read from "error" as text and must match exactly: capitals, or the same
        // word under "code", give the general rate limit sentence in the next rows.
        QTest::newRow("429 too_soon") << 429 << QByteArray(R"({"error":"too_soon"})") << none << K::rateLimited
                                      << "A link just went out. Give it a minute before asking for another." << true;
        QTest::newRow("429 TOO_SOON in capitals")
            << 429 << QByteArray(R"({"error":"TOO_SOON"})") << none << K::rateLimited
            << "Too many requests. Give it a moment and try again." << true;
        QTest::newRow("429 code is not the reason")
            << 429 << QByteArray(R"({"code":"too_soon"})") << none << K::rateLimited
            << "Too many requests. Give it a moment and try again." << true;
        // The JSON escapes decode to a line break and a tab, so the message is all whitespace and
        // the default sentence replaces it.
        QTest::newRow("400 blank message")
            << 400 << QByteArray(R"({"message":"  \n\t"})") << none << K::badRequest << "Invalid request." << false;
        QTest::newRow("400 empty error text")
            << 400 << QByteArray(R"({"error":""})") << none << K::badRequest << "Invalid request." << false;
        // Blankness is checked at each stage: the guidance is a space and the first detail is
        // empty, which leaves "B bad" as the sole line.
        QTest::newRow("400 blank guidance gives way to details")
            << 400
            << QByteArray(R"({"uploadGuidance":{"message":" "},"details":[{"field":"a","message":""},)"
                          R"({"field":"b","message":"B bad"}]})")
            << none << K::badRequest << "B bad" << false;
        QTest::newRow("400 only blank details")
            << 400 << QByteArray(R"({"message":"m","details":[{"field":"a","message":" "}]})") << none << K::badRequest
            << "m" << false;
        QTest::newRow("403 blank message") << 403 << QByteArray(R"({"message":""})") << none << K::forbidden
                                           << "You do not have permission to do that." << false;
        // The raw string passes the escape on to the JSON reader, which turns it into a no-break
        // space; that counts as blank too.
        QTest::newRow("404 blank message")
            << 404 << QByteArray(R"({"message":"\u00a0"})") << none << K::notFound << "Not found." << false;
        QTest::newRow("409 blank message") << 409 << QByteArray(R"({"code":"X","message":" "})") << none << K::conflict
                                           << "Request conflict. Please retry." << true;
        QTest::newRow("413 blank message") << 413 << QByteArray(R"({"message":"\r\n"})") << none << K::payloadTooLarge
                                           << "Upload is too large." << false;
        // A body that is not JSON gives an empty failure instead of an exception, so the status
        // alone decides.
        QTest::newRow("500 with HTML") << 500 << QByteArray("<html><body>oops</body></html>") << none << K::server
                                       << "The server had a problem. Please try again." << true;
        QTest::newRow("502") << 502 << QByteArray() << none << K::server
                             << "The server had a problem. Please try again." << true;
        // Status 300 is handled like a 5xx reply: server kind, retryable.
        QTest::newRow("300") << 300 << QByteArray() << none << K::server
                             << "The server had a problem. Please try again." << true;
    }

    void statusMapping()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(HeaderList, headers);
        QFETCH(QuorvelAPIError::Kind, kind);
        QFETCH(QString, sentence);
        QFETCH(bool, retryable);
        const QuorvelAPIError error = QuorvelAPIError::fromStatus(status, ServerFailure::fromBody(body), headers);
        QCOMPARE(error.kind(), kind);
        QCOMPARE(error.errorDescription(), sentence);
        // what() must carry the same sentence in UTF-8, so code that catches a std::exception
        // shows the same words.
        QCOMPARE(QString::fromUtf8(error.what()), sentence);
        QCOMPARE(error.isRetryable(), retryable);
    }

    void otherCasesHaveTheirSentences()
    {
        QCOMPARE(QuorvelAPIError::network(TransportFailure::badURL()).errorDescription(),
            "Network error. Check your connection.");
        // An empty TransportFailure is enough, as the retry flag does not depend on the cause
        // being known.
        QVERIFY(QuorvelAPIError::network({}).isRetryable());
        QCOMPARE(
            QuorvelAPIError::decoding("x").errorDescription(), "The server sent something this version can't read.");
        QVERIFY(!QuorvelAPIError::decoding("x").isRetryable());
        QCOMPARE(QuorvelAPIError::timeout().errorDescription(), "The request timed out before the server finished.");
        QVERIFY(QuorvelAPIError::timeout().isRetryable());
    }

    void noCaseIsEverBlank()
    {
        // Built directly, as a caller may: the sentence still never comes out blank.
        UploadGuidance blankGuidance;
        blankGuidance.message = QString();
        // Each error gets blank text wherever its sentence could come from. The badRequest has an
        // empty message, a null guidance message and one detail holding a line break, so it must
        // run through all its fallbacks to the default.
        const QList<QuorvelAPIError> errors {QuorvelAPIError::forbidden(std::nullopt, " "),
            QuorvelAPIError::badRequest(std::nullopt, "", blankGuidance, {{"f", "\n"}}), QuorvelAPIError::notFound(""),
            QuorvelAPIError::conflict("\t"), QuorvelAPIError::payloadTooLarge("")};
        for (const QuorvelAPIError& error : errors) {
            QVERIFY(!error.errorDescription().trimmed().isEmpty());
            QVERIFY(!QString::fromUtf8(error.what()).trimmed().isEmpty());
        }
    }

    void blankServiceWords_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // True means the reply should have supplied words but did not, so the user sees a default
        // sentence.
        QTest::addColumn<bool>("blank");
        QTest::newRow("404 with words") << 404 << QByteArray(R"({"message":"No such read."})") << false;
        QTest::newRow("404 with empty words") << 404 << QByteArray(R"({"message":""})") << true;
        QTest::newRow("404 with spaces") << 404 << QByteArray(R"({"message":"  "})") << true;
        QTest::newRow("404 without a body") << 404 << QByteArray() << true;
        QTest::newRow("403 blank") << 403 << QByteArray(R"({"message":" "})") << true;
        // There is no message, but a usable field detail counts as words.
        QTest::newRow("400 blank with a field message")
            << 400 << QByteArray(R"({"details":[{"field":"a","message":"Too long."}]})") << false;
        // The known code brings its own sentence, so nothing is missing although the message is
        // absent.
        QTest::newRow("409 account code") << 409 << QByteArray(R"({"code":"ACCOUNT_LINK_CONFLICT"})") << false;
        QTest::newRow("413 blank") << 413 << QByteArray("{}") << true;
        // Server errors and rate limits use fixed sentences, so an empty object is not reported as
        // lacking words.
        QTest::newRow("500 has no words to miss") << 500 << QByteArray("{}") << false;
        QTest::newRow("429 has no words to miss") << 429 << QByteArray("{}") << false;
    }
    void blankServiceWords()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, blank);
        const QuorvelAPIError error = QuorvelAPIError::fromStatus(status, ServerFailure::fromBody(body), {});
        QCOMPARE(error.hasBlankServiceWords(), blank);
    }

    void retryWait_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<HeaderList>("headers");
        QTest::addColumn<double>("wait"); // negative: no wait
        // Milliseconds in the body become seconds: 1500 gives 1.5, and the header's 30 is not
        // used.
        QTest::newRow("body milliseconds win over the header")
            << QByteArray(R"({"retryAfterMs":1500})") << HeaderList {{"Retry-After", "30"}} << 1.5;
        QTest::newRow("header in seconds") << QByteArray() << HeaderList {{"Retry-After", "30"}} << 30.0;
        QTest::newRow("header name in any case") << QByteArray() << HeaderList {{"retry-after", "2.5"}} << 2.5;
        // The header is read just as a number of seconds; a date yields no wait instead of a
        // computed one.
        QTest::newRow("header in date form")
            << QByteArray() << HeaderList {{"Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT"}} << -1.0;
        QTest::newRow("milliseconds as text count as absent")
            << QByteArray(R"({"retryAfterMs":"1500"})") << HeaderList {} << -1.0;
        QTest::newRow("neither") << QByteArray("{}") << HeaderList {} << -1.0;
    }

    void retryWait()
    {
        QFETCH(QByteArray, body);
        QFETCH(HeaderList, headers);
        QFETCH(double, wait);
        // Both 409 and 429 carry a wait, and the same body and headers must give the same result
        // for each.
        for (const int status : {409, 429}) {
            const QuorvelAPIError error = QuorvelAPIError::fromStatus(status, ServerFailure::fromBody(body), headers);
            if (wait < 0)
                QVERIFY(!error.retryAfter().has_value());
            else
                QCOMPARE(error.retryAfter(), std::optional<double>(wait));
        }
    }

    void lenientBodyReading()
    {
        // Top-level members win; the top-level "error" entry stays the inner object.
        ServerFailure failure = ServerFailure::fromBody(R"({"message":"top","error":{"message":"inner","code":"C"}})");
        QCOMPARE(failure.message, std::optional<QString>("top"));
        QCOMPARE(failure.code, std::optional<QString>("C"));

        // Inside the error object, "error" is not read as a message; the shorthand works at the
        // top level alone.
        failure = ServerFailure::fromBody(R"({"error":{"error":"deep"}})");
        QVERIFY(!failure.message.has_value());

        // A numeric status and a wait given as text both have the wrong type and are dropped one
        // by one; the code beside them survives.
        failure = ServerFailure::fromBody(R"({"status":503,"retryAfterMs":"10","code":"X"})");
        QVERIFY(!failure.status.has_value());
        QVERIFY(!failure.retryAfterMs.has_value());
        QCOMPARE(failure.code, std::optional<QString>("X"));

        // An explicit null still counts as the key being present, so parseGuidance does not step
        // in.
        failure = ServerFailure::fromBody(R"({"uploadGuidance":null,"parseGuidance":{"message":"p"}})");
        QVERIFY(!failure.uploadGuidance.has_value());
        // With no uploadGuidance key at all, parseGuidance fills the same field, steps included.
        failure = ServerFailure::fromBody(R"({"parseGuidance":{"message":"p","steps":["one","two"]}})");
        QVERIFY(failure.uploadGuidance.has_value());
        QCOMPARE(failure.uploadGuidance->steps, std::optional<QStringList>(QStringList {"one", "two"}));
        // A number among the steps voids the whole guidance, even its valid message, but the
        // message outside it is still read.
        failure = ServerFailure::fromBody(R"({"uploadGuidance":{"message":"p","steps":[1]},"message":"m"})");
        QVERIFY(!failure.uploadGuidance.has_value());
        QCOMPARE(failure.message, std::optional<QString>("m"));

        // An empty body, broken JSON, a list and a bare string are not objects, so each must equal
        // a default-built failure.
        for (const QByteArray& body : {QByteArray(), QByteArray("not json"), QByteArray("[1,2]"), QByteArray("\"x\"")})
            QCOMPARE(ServerFailure::fromBody(body), ServerFailure {});
    }

    void messagesForOneField()
    {
        // Two details name "email" with another field between them. The lookup returns both in
        // their original order, compares names case-sensitively, and gives an empty list for an
        // error that has no details.
        const QuorvelAPIError error = QuorvelAPIError::badRequest(std::nullopt, "m", std::nullopt,
            {{"email", "Email is taken."}, {"password", "Too short."}, {"email", "Email is odd."}});
        QCOMPARE(error.messagesForField("email"), QStringList({"Email is taken.", "Email is odd."}));
        QCOMPARE(error.messagesForField("Email"), QStringList());
        QCOMPARE(QuorvelAPIError::notFound("x").messagesForField("email"), QStringList());
    }
};

QV_TEST_CLASS(QuorvelAPIErrorTest)
#include "QuorvelAPIErrorTest.moc"
