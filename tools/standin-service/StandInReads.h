#pragma once

// The reads side of the stand-in service, kept in memory: the chunked upload of one file (plan,
// chunks checked by their SHA-256, progress, completion), the job that follows it (queued, a few
// steps of progress, the question of who is who with the transcript's own senders, a few more
// steps, finished), its event stream and snapshots, the quick pre-report figures, the conversation
// choice, the lists of an owner's reads and their deletion, the finished read's report, its
// report tabs (measured answers, the report chat, the streamed deep analysis and the memory lane,
// all built from the read's own messages by StandInInsights) and the request to run the heavy
// analyses it lacks ("love_language", which the report then carries).
//
// A job moves on by itself as time passes, one step every `Timings::step`; nothing runs between
// requests, each request first brings the job up to date. Tests install the routes on their own
// stand-in service, shorten the step and switch on faults: a stream dropped mid-way, a chunk
// refused once, a job held at a stage. Requests arrive on the server's threads, so every operation
// takes the lock.

#include "StandInService.h"
#include "StandInTranscript.h"

#include <chrono>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

namespace qv::standin {

class StandInReads
{
public:
    struct Timings
    {
        // How long a job stays at one step of its progress.
        std::chrono::milliseconds step {std::chrono::seconds(2)};
        // How often an open event stream looks at its job.
        std::chrono::milliseconds streamTick {std::chrono::milliseconds(250)};
        // How often a stream with nothing new sends a ping, so that the client's idle time-out holds.
        std::chrono::milliseconds ping {std::chrono::seconds(15)};
        // Progress steps before the question of who is who, and after the answer.
        int stepsBeforeParticipants = 3;
        int stepsAfterParticipants = 3;
        // How far apart the pieces of a deep analysis are streamed.
        std::chrono::milliseconds analysisPiece {std::chrono::milliseconds(45)};

        // A second per step and a quick stream: fast enough for tests, each step still seen.
        static Timings fast();
    };

    // Where a job can be held.
    enum class Stage { queued, analyzing, finishing };

    // The owner of a request (an account's id, say); empty when the request has none, which
    // answers 401. Called before the lock is taken.
    using OwnerOf = std::function<QString(const test::StandInRequest&)>;

    // The report of every finished read is `sampleReport` under the read's own id.
    explicit StandInReads(QByteArray sampleReport);
    StandInReads(QByteArray sampleReport, Timings timings);

    // Installs every route of reads on the service. Without `ownerOf` every request belongs to
    // one guest owner, which suits a test that signs nobody in. Open streams look at these reads:
    // they must outlive the service.
    void install(test::StandInService& service, OwnerOf ownerOf = {});

    // A finished read and one waiting on who is who, as a new account finds them.
    void seed(const QString& owner);
    // Drops everything of an owner (a deleted account).
    void forget(const QString& owner);

    // Faults, each for the next occasion only.
    // The next event stream is cut off after its first event and before any final one, and the
    // job's stream stays gone afterwards (404), so following must go on by polling.
    void dropNextStream();
    // The next request for chunk `index` of any upload fails with 503.
    void failChunkOnce(qint64 index);
    // The job asks which conversation is meant (these threads) before who is who.
    void askForConversation(QJsonArray threads);

    // The next `fetches` report fetches of finished reads answer "completed" without the insights,
    // as the service does while it is still writing them.
    void withholdInsights(int fetches);
    // The next request to run heavy analyses fails with 503.
    void failHeavyOnce();
    // The next deep analysis is refused with this HTTP status.
    void refuseNextAnalysis(int status);
    // The next deep analysis stops part-way with an error line in its text.
    void breakNextAnalysis();

    // Replies grown far past what a sound service sends, to watch the application cope with them.
    // Once set, every such reply is grown; a count or length of 0 leaves its reply as it was.
    struct Grown
    {
        // Who is who (a job's snapshot) offers this many people: the senders, then made-up ones.
        int candidates = 0;
        // A measured answer makes this many claims.
        int claims = 0;
        // A report chat answer of this many characters, with this many suggested questions.
        qsizetype chatCharacters = 0;
        int suggestions = 0;
        // The list of reads holds this many, whatever limit was asked for: the owner's, then
        // made-up finished ones.
        int listedReads = 0;
        // Every file name in the list of reads is this many characters long.
        qsizetype fileNameCharacters = 0;
        // The deep analysis is this many bytes of text without a line break.
        qsizetype analysisBytes = 0;
    };
    void grow(const Grown& grown);

    // Jobs stop moving on once they reach `stage`, until released.
    void holdAt(Stage stage);
    void release();

    // The owner's reads as the lists show them, newest first.
    QJsonArray rows(const QString& owner, bool activeOnly = false);

    // What tests look at: the owner's reads as the lists show them, and one job's status.
    QStringList activeJobIds(const QString& owner = guest()) const;
    QStringList jobIds(const QString& owner = guest()) const;
    std::optional<QString> status(const QString& jobId) const;
    // The mapping of the last who-is-who answer for a job ("name" to "YOU"/"THEM").
    QJsonObject participantsAnswer(const QString& jobId) const;
    // Chunk requests refused because their bytes did not match their hash.
    int hashMismatches() const;
    // The analyses named by each request to run heavy analyses for a job, in order.
    QList<QStringList> heavyRequests(const QString& jobId) const;

    static QString guest() { return QStringLiteral("guest"); }

private:
    using Sender = StandInTranscript::Sender;
    using Transcript = StandInTranscript;

    enum class State {
        uploading,
        queued,
        analyzing,
        choosingConversation,
        awaitingParticipants,
        finishing,
        completed,
        failed
    };

    struct Job
    {
        QString id;
        QString owner;
        QString fileName;
        QString uploadRequestId;
        QString sha256;
        qint64 size = 0;
        qint64 chunkSize = 0;
        qint64 chunkCount = 0;
        QMap<qint64, QByteArray> chunks;
        QString createdAt;
        QString completedAt;
        State state = State::uploading;
        int step = 0;
        std::chrono::steady_clock::time_point since;
        Transcript transcript;
        std::optional<QJsonArray> threads;
        QJsonObject answer;
        bool streamGone = false;
        // A read listed but never uploaded here (seeded): its figures are made up.
        qint64 listedMessages = 0;
        QList<QStringList> heavyRequests;
        // Heavy analyses that ran, and that the report now carries.
        QStringList heavyRan;
    };

    test::StandInReply init(const QString& owner, const test::StandInRequest& request);
    test::StandInReply progress(const QString& owner, const test::StandInRequest& request);
    test::StandInReply chunk(const QString& owner, const test::StandInRequest& request);
    test::StandInReply complete(const QString& owner, const test::StandInRequest& request);
    test::StandInReply snapshot(const QString& owner, const test::StandInRequest& request);
    test::StandInReply stream(const QString& owner, const test::StandInRequest& request);
    test::StandInReply participants(const QString& owner, const test::StandInRequest& request);
    test::StandInReply conversation(const QString& owner, const test::StandInRequest& request);
    test::StandInReply preReport(const QString& owner, const test::StandInRequest& request);
    test::StandInReply runHeavy(const QString& owner, const test::StandInRequest& request);
    test::StandInReply list(const QString& owner, bool activeOnly);
    test::StandInReply remove(const QString& owner, const test::StandInRequest& request);
    test::StandInReply ask(const QString& owner, const test::StandInRequest& request);
    test::StandInReply reportChat(const QString& owner, const test::StandInRequest& request);
    test::StandInReply analyze(const QString& owner, const test::StandInRequest& request);
    test::StandInReply memoryLane(const QString& owner, const test::StandInRequest& request);
    // Under the lock: the owner's finished job, or the refusal to send instead.
    const Job* finishedJobOf(const QString& owner, const QString& jobId, test::StandInReply& refusal);

    // Under the lock: the owner's job named by the request path's fourth segment, brought up to date.
    Job* jobOf(const QString& owner, const QString& jobId);
    void advance(Job& job);
    bool isHeld(const Job& job) const;
    // The next stream event of a job, or nothing when it has not changed since `last`.
    QJsonObject snapshotJson(const Job& job) const;
    QJsonObject summaryJson(const Job& job) const;
    QJsonObject reportJson(const Job& job) const;
    static QString statusOf(State state);
    static bool settles(State state);
    double progressOf(const Job& job) const;
    // Under the lock: whether who is who offers `name` for the job, made-up people included.
    bool offers(const Job& job, const QString& name) const;
    // The JSON text of who is who's grown list of candidates.
    QByteArray grownCandidates(const Job& job) const;

    mutable QMutex m_lock;
    QByteArray m_sampleReport;
    Timings m_timings;
    QHash<QString, Job> m_jobs; // by id
    QList<QString> m_order; // ids, oldest first
    int m_nextJob = 1;
    bool m_dropNextStream = false;
    QList<qint64> m_failChunks;
    std::optional<QJsonArray> m_threadsToOffer;
    std::optional<Stage> m_holdAt;
    int m_hashMismatches = 0;
    int m_insightsWithheld = 0;
    bool m_failHeavy = false;
    std::optional<int> m_refuseAnalysis;
    bool m_breakAnalysis = false;
    Grown m_grown;
    qint64 m_nextConversation = 1;
};

} // namespace qv::standin
