/*
 * Pins down the JSON exchanged with the upload service, in both directions. Request tests build a
 * body with InitRequest::make and toJson and look at its members; reply tests pass a body to a
 * fromJson reader and check whether it is accepted and what it holds. The reply rules start from
 * one good init reply and change it row by row. Nothing here touches the network or the disk.
 */
#include "TestRegistry.h"

#include "core/jobs/UploadContract.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace qv;
using namespace qv::UploadContract;

namespace {

// A root array stays an array here. Turned into an empty object, the "top-level array" row of the
// progress test would be accepted, since {} is a valid progress reply.
QJsonValue json(const QByteArray& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// A file entry with each optional member filled in. The hash is a placeholder with the 64
// characters of a SHA-256 digest in hex; the request tests look only at its length.
InitRequest::FileDescriptor descriptor()
{
    return { QStringLiteral("chat.txt"), 1234, QStringLiteral("text/plain"), QString(64, QLatin1Char('a')) };
}

// The baseline for the reply tests. It leaves out recoveredExistingJob and the file's sha256,
// which shows that both are optional. Making it invalid would let the rejecting rows of
// initReplyRules pass for the wrong reason.
const QByteArray goodInit = R"({"success":true,"jobId":"job-1","status":"uploading_chunks","chunkSize":1048576,
    "files":[{"index":0,"name":"chat.txt","size":1234,"chunks":1}],"contractVersion":2})";

} // namespace

class UploadContractTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textsAreTrimmedOfSpacesAndTabsOnly_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("sent");
        QTest::newRow("spaces and tab around a name") << QStringLiteral("  Ana\t") << QStringLiteral("Ana");
        // A line break is kept even when it is the whole text, so a general whitespace trim such
        // as QString::trimmed() would fail this row.
        QTest::newRow("line break stays") << QStringLiteral("\n") << QStringLiteral("\n");
        QTest::newRow("blanks only") << QStringLiteral("   ") << QString();
        QTest::newRow("inner space stays") << QStringLiteral(" Ana Lee ") << QStringLiteral("Ana Lee");
        // The no-break space U+00A0 and the ideographic space U+3000 are trimmed as well, so the
        // set is wider than the ASCII space and tab.
        QTest::newRow("no-break and ideographic spaces") << QStringLiteral("\u00A0Ana\u3000") << QStringLiteral("Ana");
    }

    void textsAreTrimmedOfSpacesAndTabsOnly()
    {
        QFETCH(QString, given);
        QFETCH(QString, sent);
        RelationshipContext context;
        // The same text goes into all three free-text fields, so each row checks that they follow
        // one trimming rule.
        context.userName = given;
        context.contactName = given;
        context.insightsGoal = given;
        const QJsonObject body = InitRequest::make({ descriptor() }, 1, 2, std::nullopt, context).toJson();
        QCOMPARE(body.value(QStringLiteral("userName")).toString(), sent);
        QCOMPARE(body.value(QStringLiteral("contactName")).toString(), sent);
        QCOMPARE(body.value(QStringLiteral("insightsGoal")).toString(), sent);
    }

    void familyRoleOnlyForFamilialTrack()
    {
        RelationshipContext context;
        context.familyRole = FamilyRole::dad;
        // The role must be present as an empty string. A left-out member would read as undefined,
        // which is not equal to an empty string value, so this also fails if the key disappears.
        QCOMPARE(InitRequest::make({}, 1, 2, {}, context).toJson().value(QStringLiteral("familyRole")),
            QJsonValue(QString()));
        // State and intent are set along with the track, to the pair that the reconciling test
        // below expects for a familial context. The chosen role then goes out unchanged.
        context.track = RelationshipTrack::familial;
        context.state = RelationshipState::close;
        context.intent = AnalysisIntent::understandDynamic;
        QCOMPARE(InitRequest::make({}, 1, 2, {}, context).toJson().value(QStringLiteral("familyRole")),
            QJsonValue(QStringLiteral("dad")));
    }

    void relationshipValuesComeFromAReconciledCopy()
    {
        RelationshipContext context;
        context.track = RelationshipTrack::familial; // still_together is no family state
        // Taken before the request is built, so the last comparison can show that reconciling did
        // not write into the caller's context.
        const RelationshipContext before = context;
        const QJsonObject body = InitRequest::make({}, 1, 2, {}, context).toJson();
        QCOMPARE(body.value(QStringLiteral("relationshipTrack")).toString(), QStringLiteral("familial"));
        // The state that does not fit the track is replaced by close before sending, and the
        // intent goes out as one that suits the familial track, so the service gets a consistent
        // set of values.
        QCOMPARE(body.value(QStringLiteral("relationshipState")).toString(), QStringLiteral("close"));
        QCOMPARE(body.value(QStringLiteral("analysisIntent")).toString(), QStringLiteral("understand_dynamic"));
        QCOMPARE(body.value(QStringLiteral("familyRole")).toString(), QStringLiteral("mom"));
        QCOMPARE(context, before);
    }

    void absentMembersAreLeftOut()
    {
        // The empty type and hash must lead to missing keys, not to nulls or empty strings.
        InitRequest::FileDescriptor bare { QStringLiteral("export.html"), 10, {}, {} };
        const QJsonObject body = InitRequest::make({ bare }, 1048576, 2, std::nullopt, {}).toJson();
        QVERIFY(!body.contains(QStringLiteral("uploadRequestId")));
        const QJsonObject file = body.value(QStringLiteral("files")).toArray().at(0).toObject();
        // QJsonObject returns its keys sorted, so the expected list is alphabetical whatever the
        // order of insertion.
        QCOMPARE(file.keys(), (QStringList { QStringLiteral("name"), QStringLiteral("size") }));
        // The request spells these two members with underscores, while the reply uses chunkSize
        // and contractVersion. The two spellings must not be unified on one side only.
        QCOMPARE(body.value(QStringLiteral("chunk_size")).toInteger(), 1048576);
        QCOMPARE(body.value(QStringLiteral("contract_version")).toInteger(), 2);

        const QJsonObject withId = InitRequest::make({ descriptor() }, 1, 2, QStringLiteral("R-1"), {}).toJson();
        QCOMPARE(withId.value(QStringLiteral("uploadRequestId")).toString(), QStringLiteral("R-1"));
        const QJsonObject fullFile = withId.value(QStringLiteral("files")).toArray().at(0).toObject();
        QCOMPARE(fullFile.value(QStringLiteral("type")).toString(), QStringLiteral("text/plain"));
        QCOMPARE(fullFile.value(QStringLiteral("sha256")).toString().size(), 64);
    }

    void initReplyReadsWhole()
    {
        const auto plan = InitResponse::fromJson(json(goodInit));
        QVERIFY(plan);
        QCOMPARE(plan->jobId, QStringLiteral("job-1"));
        QCOMPARE(plan->chunkSize, 1048576);
        QCOMPARE(plan->files.size(), 1);
        QCOMPARE(plan->files.first().chunks, 1);
        // An absent flag reads as an empty optional, which keeps "not said" apart from false.
        QCOMPARE(plan->recoveredExistingJob, std::nullopt);
    }

    void initReplyRules_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<bool>("reads");
        // A member given as "-" is removed from the good reply.
        QTest::newRow("recovered flag null") << QJsonObject { { "recoveredExistingJob", QJsonValue() } } << true;
        QTest::newRow("recovered flag true") << QJsonObject { { "recoveredExistingJob", true } } << true;
        // Unknown members do not cause a rejection, so the service can add some without breaking
        // this reader.
        QTest::newRow("extra members ignored")
            << QJsonObject { { "extra", "x" }, { "more", QJsonArray { 1 } } } << true;
        QTest::newRow("contract version missing") << QJsonObject { { "contractVersion", "-" } } << false;
        QTest::newRow("fractional chunk size") << QJsonObject { { "chunkSize", 1048576.5 } } << false;
        QTest::newRow("success as number") << QJsonObject { { "success", 1 } } << false;
        // QJsonValue() is JSON null. It is accepted for the optional recovered flag but not for a
        // required member such as the job id.
        QTest::newRow("job id null") << QJsonObject { { "jobId", QJsonValue() } } << false;
        QTest::newRow("files not a list") << QJsonObject { { "files", "none" } } << false;
        QTest::newRow("plan without chunks") << QJsonObject {
            { "files", QJsonArray { QJsonObject { { "index", 0 }, { "name", "a" }, { "size", 1 } } } }
        } << false;
        // The plan's hash may be absent, as in the good reply, but if present it must be text.
        QTest::newRow("plan hash of wrong type") << QJsonObject { { "files",
            QJsonArray { QJsonObject { { "index", 0 }, { "name", "a" }, { "size", 1 }, { "chunks", 1 },
                { "sha256", 5 } } } } } << false;
        QTest::newRow("recovered flag as text") << QJsonObject { { "recoveredExistingJob", "true" } } << false;
    }

    void initReplyRules()
    {
        QFETCH(QJsonObject, changes);
        QFETCH(bool, reads);
        QJsonObject reply = json(goodInit).toObject();
        // Changes apply to top-level members only, and insert replaces a value that is already
        // there. A row about one file entry therefore has to supply the whole files list.
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            if (it.value() == QJsonValue(QStringLiteral("-")))
                reply.remove(it.key());
            else
                reply.insert(it.key(), it.value());
        }
        QCOMPARE(InitResponse::fromJson(reply).has_value(), reads);
    }

    void progressReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("reads");
        // The expected number of uploaded indices. -1 means there is no number to check, because
        // the reply is rejected or carries no such list.
        QTest::addColumn<int>("uploaded");
        QTest::newRow("empty object") << QByteArray("{}") << true << -1;
        QTest::newRow("entry without uploaded list")
            << QByteArray(R"({"files":[{"index":0,"chunks":5}]})") << true << -1;
        // Index 7 lies outside the 5 chunks, yet the reply is accepted and all 3 indices are kept.
        // The reader checks types and not ranges, so code using the list cannot assume that index
        // < chunks.
        QTest::newRow("entry with indices")
            << QByteArray(R"({"success":true,"files":[{"index":0,"chunks":5,"uploaded":[0,1,7],"name":null}]})") << true
            << 3;
        QTest::newRow("entry without chunks") << QByteArray(R"({"files":[{"index":0,"uploaded":[0]}]})") << false << -1;
        QTest::newRow("fractional index in list")
            << QByteArray(R"({"files":[{"index":0,"chunks":5,"uploaded":[0.5]}]})") << false << -1;
        QTest::newRow("stage as number") << QByteArray(R"({"stage":3})") << false << -1;
        QTest::newRow("top-level array") << QByteArray("[]") << false << -1;
    }

    void progressReply()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, reads);
        QFETCH(int, uploaded);
        const auto progress = UploadProgress::fromJson(json(body));
        QCOMPARE(progress.has_value(), reads);
        // Three accepted shapes are told apart: a list whose size is compared, a file entry whose
        // list must be absent, and {} without files, for which acceptance is all that is checked.
        // The order also keeps the optionals from being read while empty.
        if (progress && uploaded >= 0)
            QCOMPARE(progress->files->first().uploaded->size(), uploaded);
        else if (progress && progress->files)
            QCOMPARE(progress->files->first().uploaded, std::nullopt);
    }

    void shortReplies()
    {
        QVERIFY(ChunkAck::fromJson(json(R"({"ok":true,"received":true,"ms":12})")));
        QVERIFY(!ChunkAck::fromJson(json(R"({"ok":true})")));
        // The time must be a whole number; 1.5 rejects the acknowledgement and is not rounded.
        QVERIFY(!ChunkAck::fromJson(json(R"({"ok":true,"received":true,"ms":1.5})")));
        // A null idempotent is accepted and a missing message reads as empty, but leaving out the
        // status rejects the reply below.
        const auto complete = CompleteResponse::fromJson(json(R"({"jobId":"j","status":"pending","idempotent":null})"));
        QVERIFY(complete);
        QCOMPARE(complete->message, std::nullopt);
        QVERIFY(!CompleteResponse::fromJson(json(R"({"jobId":"j"})")));
    }

    void limits()
    {
        // 524288000 is 500 * 1024 * 1024, so at the default chunk size of 1048576 bytes the
        // largest file takes exactly 500 chunks.
        QCOMPARE(Limits::maxFileBytes, 524288000);
        QCOMPARE(Limits::defaultChunkBytes, 1048576);
        QCOMPARE(version, 2);
    }
};

QV_TEST_CLASS(UploadContractTest)
#include "UploadContractTest.moc"
