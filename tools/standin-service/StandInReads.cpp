/*
 * Keeps uploaded conversations as jobs and answers the routes that take a file in, follow its
 * progress, ask who is who and read the finished report. A job leaves uploading through complete,
 * moves through its stages by elapsed time and waits for participants before the last one. No
 * timer does this: advance brings a job up to date when a request looks at it. Jobs, their order
 * and the switches for one-off failures and grown replies are shared between threads, so whatever
 * touches them takes m_lock first, and helpers such as jobOf and advance expect it to be held
 * already.
 */
#include "StandInReads.h"

#include "StandInInsights.h"

#include <algorithm>
#include <ctime>
#include <memory>

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QRegularExpression>

namespace qv::standin {

using test::StandInReply;
using test::StandInRequest;

namespace {

// The limits of an upload in bytes: chunks of 1 MiB unless the client asks otherwise, held between
// 256 KiB and 8 MiB, and files of up to 500 MiB.
constexpr qint64 contractVersion = 2;
constexpr qint64 defaultChunkBytes = 1048576;
constexpr qint64 minChunkBytes = 262144;
constexpr qint64 maxChunkBytes = 8388608;
constexpr qint64 maxFileBytes = 500 * 1048576;

StandInReply json(int status, const QJsonObject& object)
{
    return StandInReply::json(status, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A grown reply goes out as it is, in pieces: the server would otherwise compress megabytes of it
// first, which holds the reply back for many seconds.
StandInReply grownBody(const QByteArray& body)
{
    QList<QByteArray> pieces;
    // The last piece is whatever remains, as mid stops at the end of the body. An empty body gives
    // no pieces at all.
    for (qsizetype at = 0; at < body.size(); at += 1048576)
        pieces.append(body.mid(at, 1048576));
    return StandInReply::stream(pieces, {}, "application/json");
}

// The JSON text of one value, as the document writes it.
QByteArray jsonOf(const QJsonValue& value)
{
    // A JSON document can hold only an array or an object at its top, so the value is wrapped in
    // an array and the two brackets are cut off again: ["a"] becomes "a" with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// One entry of a grown list, written as text member by member.
class JsonEntry
{
public:
    // The UTF-8 copy lives until the whole expression ends, so the view handed on stays valid
    // during the call.
    JsonEntry& text(QByteArrayView key, QStringView value) { return text(key, QByteArrayView(value.toUtf8())); }

    JsonEntry& text(QByteArrayView key, QByteArrayView utf8)
    {
        member(key);
        m_json += '"';
        for (const char c : utf8) {
            if (c == '"' || c == '\\') {
                m_json += '\\';
                m_json += c;
            } else if (uchar(c) < 0x20) {
                m_json += "\\u00";
                m_json += QByteArray::number(uchar(c), 16).rightJustified(2, '0');
            } else {
                m_json += c;
            }
        }
        m_json += '"';
        return *this;
    }

    JsonEntry& number(QByteArrayView key, qint64 value)
    {
        member(key);
        m_json += QByteArray::number(value);
        return *this;
    }

    // The value is written as it stands, so it must be complete JSON already. This lets a part
    // that is the same in thousands of entries, such as the citations, be turned into text once.
    JsonEntry& json(QByteArrayView key, QByteArrayView value)
    {
        member(key);
        m_json += value;
        return *this;
    }

    // Adds the closing brace to a copy and leaves the entry as it was. The opening brace comes
    // with the first member, so at least one member must have been written.
    QByteArray done() const { return m_json + '}'; }

private:
    // Writes the brace or comma that has to come before this member, then its key. Keys are not
    // escaped, so they must be plain names without quotes or backslashes.
    void member(QByteArrayView key)
    {
        m_json += m_json.isEmpty() ? '{' : ',';
        m_json += '"';
        m_json += key;
        m_json += "\":";
    }

    QByteArray m_json;
};

// A list grown to tens of thousands of entries, written as text: building each entry as a JSON
// object only to write it out takes seconds under the sanitizers, and the text is all that is sent.
class GrownList
{
public:
    // Takes over the entries of an ordinary array, so that a list can begin with the real rows and
    // be extended as text.
    explicit GrownList(const QJsonArray& start = {})
    {
        for (const QJsonValue& value : start)
            add(jsonOf(value));
    }

    // The argument must be exactly one JSON value, since it is neither checked nor escaped. The
    // bracket or comma before it depends on the count alone.
    void add(QByteArrayView json)
    {
        m_json += m_count == 0 ? '[' : ',';
        m_json += json;
        ++m_count;
    }

    qsizetype size() const { return m_count; }
    // The opening bracket is written by the first add, so an empty list needs its own text here.
    QByteArray json() const { return m_count == 0 ? QByteArray("[]") : m_json + ']'; }

private:
    QByteArray m_json;
    qsizetype m_count = 0;
};

// `object` with the JSON text `list` as its member `key`.
StandInReply grownJson(QJsonObject object, const QString& key, const QByteArray& list)
{
    // The object is written with a short mark in the place of the list, and the mark's text is
    // then replaced by the list's. The mark is searched for as jsonOf writes it, because its
    // control characters are escaped in the body. They also keep it from matching ordinary text
    // elsewhere in the object, which matters because the first match is the one replaced.
    const QString mark = QStringLiteral("\u0001grown list\u0001");
    object.insert(key, mark);
    QByteArray body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    const QByteArray markJson = jsonOf(mark);
    const qsizetype at = body.indexOf(markJson);
    Q_ASSERT(at >= 0);
    return grownBody(body.replace(at, markJson.size(), list));
}

// The text is sent under both "error" and "message"; the code is added only when one is given.
StandInReply failure(int status, const QString& message, const QString& code = {})
{
    QJsonObject body {{QStringLiteral("error"), message}, {QStringLiteral("message"), message}};
    if (!code.isEmpty())
        body.insert(QStringLiteral("code"), code);
    return json(status, body);
}

StandInReply signInFirst()
{
    return failure(401, QStringLiteral("Sign in first."));
}

// Used both for an id that does not exist and for a read of another owner, so the two get the same
// answer.
StandInReply noSuchRead()
{
    return failure(404, QStringLiteral("No such read."), QStringLiteral("JOB_NOT_FOUND"));
}

// Gives lower-case hex. A hash sent by the client has to be lowered before it is compared with
// this.
QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// "/quorvel/<area>/<id>/..." gives <id>.
QString jobIdOf(const StandInRequest& request)
{
    // The path starts with a slash, so section 0 is empty and the id is section 3:
    // "/quorvel/job/read-1/stream" gives "read-1". The upload routes have their id in the same
    // place.
    return request.path.section(QLatin1Char('/'), 3, 3);
}

// Jordan (the account's owner) and Sam over the half year before `end`: a few messages on most
// days, warm, practical, now and then cross and sorry, with one long quiet spell.
QByteArray seededConversation(const QDateTime& end)
{
    static const QList<QPair<const char*, const char*>> exchanges {
        {"Are you around this weekend?", "Yes! Saturday works, I'll bring the salad"},
        {"Running about ten minutes late, sorry!", "No worries at all, grabbing us a table"},
        {"Thank you so much for yesterday, it meant a lot", "Anytime. We should do this more often"},
        {"Honestly I'm a bit annoyed you forgot again", "You're right, I'm sorry. My fault, it won't happen again"},
        {"Good luck today, you've got this", "Just finished the presentation, went well I think"},
        {"I'm so proud of you", "That means everything, thank you"},
        {"Let me know when you're home safe", "Home! Long day, early night for me"},
        {"Miss you already", "Miss you too. Same time next week?"},
        {"Can we move dinner to Thursday?", "Sure, Thursday at 7"},
        {"Happy birthday!! I love you", "I love you too, best day"},
        {"Whatever, do what you want", "Sorry, that came out wrong. Can we talk tonight?"},
        {"Got the tickets!", "Congratulations!! That's huge news"},
    };
    QByteArray lines;
    const QDateTime start = end.addDays(-180);
    // Every third day is quiet and so are days 60 to 68, which leaves 114 days with two messages
    // each, 228 in all. Day 59 is one of the quiet thirds, so the long silence really runs from
    // day 58 to day 69. The last day with messages is 178, which keeps every message before `end`.
    for (int dayIndex = 0, n = 0; dayIndex < 180; ++dayIndex) {
        if (dayIndex % 3 == 2 || (dayIndex >= 60 && dayIndex < 69))
            continue; // quiet days, and nine days without a word
        const QDateTime morning = start.addDays(dayIndex).addSecs(8 * 3600 + (dayIndex % 5) * 1700);
        const auto& [opening, answer] = exchanges.at(n++ % exchanges.size());
        // n has been counted up by now, so Jordan opens the first two of every three exchanges and
        // Sam the third. With twelve exchanges in the list, each one keeps the same opener every
        // time it comes round.
        const bool jordanOpens = n % 3 != 0;
        // Sam answers after 9 minutes at the start and Jordan after 21, and both slow down a
        // little as the days go by. The two averages differ clearly, so a question about who
        // replies faster has a definite answer.
        const QDateTime reply = morning.addSecs(jordanOpens ? 540 + dayIndex * 7 : 1260 + dayIndex * 11);
        const QByteArray first = jordanOpens ? "Jordan" : "Sam";
        const QByteArray second = jordanOpens ? "Sam" : "Jordan";
        lines += "[" + morning.toString(QStringLiteral("M/d/yy, h:mm:ss AP")).toUtf8() + "] " + first + ": " + opening
            + "\n";
        lines += "[" + reply.toString(QStringLiteral("M/d/yy, h:mm:ss AP")).toUtf8() + "] " + second + ": " + answer
            + "\n";
    }
    return lines;
}

// Ordinary words, `characters` of them, in paragraphs when `paragraphs` is set and else without a
// line break anywhere.
QString filler(qsizetype characters, bool paragraphs)
{
    const QString sentence = QStringLiteral("The thread keeps coming back to the same few things, and each time "
                                            "it does, the replies come a little quicker than before. ");
    const QString paragraph = sentence.repeated(5) + (paragraphs ? QStringLiteral("\n\n") : QString());
    // One repeat more than the division gives, so the text is never too short before it is cut to
    // length. The words are plain ASCII, which makes the number of characters the number of bytes
    // as well.
    QString text = paragraph.repeated(characters / paragraph.size() + 1);
    text.truncate(characters);
    return text;
}

// A made-up person offered by who is who: "Member 00001" and on.
QString memberName(qsizetype number)
{
    // Padded with zeros to five digits: 7 gives "Member 00007". offers reads the number back out
    // of this form, so the two must stay in step.
    return QStringLiteral("Member %1").arg(number, 5, 10, QLatin1Char('0'));
}

} // namespace

// Shortens the four waits and leaves the numbers of steps as they are, so a job passes through the
// same stages, only sooner.
StandInReads::Timings StandInReads::Timings::fast()
{
    Timings timings;
    timings.step = std::chrono::milliseconds(150);
    timings.streamTick = std::chrono::milliseconds(25);
    timings.ping = std::chrono::seconds(2);
    timings.analysisPiece = std::chrono::milliseconds(2);
    return timings;
}

StandInReads::StandInReads(QByteArray sampleReport)
    : StandInReads(std::move(sampleReport), Timings())
{
}

StandInReads::StandInReads(QByteArray sampleReport, Timings timings)
    : m_sampleReport(std::move(sampleReport))
    , m_timings(timings)
{
}

// Without an ownerOf, every request belongs to the guest. Otherwise the owner is worked out anew
// for each request, and an empty one is refused before any handler runs, so the handlers can rely
// on having an owner.
void StandInReads::install(test::StandInService& service, OwnerOf ownerOf)
{
    if (!ownerOf)
        ownerOf = [](const StandInRequest&) { return guest(); };
    using Member = StandInReply (StandInReads::*)(const QString&, const StandInRequest&);
    // Turns a member function into a route handler. The handler holds `this`, so these reads must
    // live for as long as the service can still call it.
    const auto route = [this, ownerOf](Member member) {
        return [this, ownerOf, member](const StandInRequest& request) {
            const QString owner = ownerOf(request);
            return owner.isEmpty() ? signInFirst() : (this->*member)(owner, request);
        };
    };
    // In the patterns below, [^/]+ keeps an id within one part of the path, which is what jobIdOf
    // relies on when it picks that part out by position.
    const auto pattern = [](const char* text) { return QRegularExpression(QString::fromLatin1(text)); };

    service.on("POST", QStringLiteral("/quorvel/upload-chunks/init"), route(&StandInReads::init));
    service.onMatch("GET", pattern("/quorvel/upload-chunks/[^/]+/progress"), route(&StandInReads::progress));
    service.onMatch("PUT", pattern("/quorvel/upload-chunks/[^/]+/file/\\d+/chunk/\\d+"), route(&StandInReads::chunk));
    service.onMatch("POST", pattern("/quorvel/upload-chunks/[^/]+/complete"), route(&StandInReads::complete));
    service.onMatch("GET", pattern("/quorvel/job/[^/]+/stream"), route(&StandInReads::stream));
    service.onMatch("GET", pattern("/quorvel/job/[^/]+/pre-report"), route(&StandInReads::preReport));
    service.onMatch("POST", pattern("/quorvel/job/[^/]+/participants"), route(&StandInReads::participants));
    service.onMatch("POST", pattern("/quorvel/job/[^/]+/conversation"), route(&StandInReads::conversation));
    service.onMatch("POST", pattern("/quorvel/job/[^/]+/run-heavy"), route(&StandInReads::runHeavy));
    service.onMatch("POST", pattern("/quorvel/job/[^/]+/ask"), route(&StandInReads::ask));
    service.on("POST", QStringLiteral("/quorvel/report-chat"), route(&StandInReads::reportChat));
    service.on("POST", QStringLiteral("/quorvel/analyze-with-llm"), route(&StandInReads::analyze));
    service.on("GET", QStringLiteral("/metrics/memory-lane"), route(&StandInReads::memoryLane));
    service.onMatch("GET", pattern("/quorvel/job/[^/]+"), route(&StandInReads::snapshot));
    service.onMatch("DELETE", pattern("/quorvel/job/[^/]+"), route(&StandInReads::remove));
    // The two lists share one method that takes a flag in place of the request, so they do not fit
    // `route` and repeat its check for an owner.
    service.on("GET", QStringLiteral("/quorvel/jobs"), [this, ownerOf](const StandInRequest& request) {
        const QString owner = ownerOf(request);
        return owner.isEmpty() ? signInFirst() : list(owner, false);
    });
    service.on("GET", QStringLiteral("/quorvel/active-jobs"), [this, ownerOf](const StandInRequest& request) {
        const QString owner = ownerOf(request);
        return owner.isEmpty() ? signInFirst() : list(owner, true);
    });
}

// Gives an owner one finished read and one that waits for who is who. The ids are made from the
// owner, so a second call finds the jobs already there and leaves them as they are, with whatever
// has been done to them since.
void StandInReads::seed(const QString& owner)
{
    QMutexLocker lock(&m_lock);
    const QDateTime created = QDateTime::currentDateTimeUtc();

    Job ready;
    ready.id = QStringLiteral("standin-ready-") + owner;
    ready.owner = owner;
    ready.fileName = QStringLiteral("chat-with-sam.txt");
    ready.createdAt = created.addDays(-2).toString(Qt::ISODateWithMs);
    ready.completedAt = created.addDays(-2).addSecs(300).toString(Qt::ISODateWithMs);
    ready.state = State::completed;
    // The conversation ends at the moment the read was created, two days ago, so no message is
    // later than the upload.
    ready.transcript = StandInTranscript::read(seededConversation(created.addDays(-2)));
    ready.answer = QJsonObject {
        {QStringLiteral("Jordan"), QStringLiteral("YOU")}, {QStringLiteral("Sam"), QStringLiteral("THEM")}};

    Job question;
    question.id = QStringLiteral("standin-question-") + owner;
    question.owner = owner;
    question.fileName = QStringLiteral("WhatsApp Chat with Alex.zip");
    question.createdAt = created.addSecs(-3600).toString(Qt::ISODateWithMs);
    // Time does not move a job in this state, so it goes on waiting until someone answers. The
    // transcript is filled in by hand, and the two senders' 2570 and 2242 messages add up to the
    // 4812 given as the total.
    question.state = State::awaitingParticipants;
    question.listedMessages = 4812;
    question.transcript.messages = 4812;
    question.transcript.senders = {{QStringLiteral("Alex"), 2570, {QStringLiteral("Running late, save me a seat")}},
        {QStringLiteral("Jordan"), 2242, {QStringLiteral("Already here, table by the window")}}};

    for (Job* job : {&ready, &question}) {
        if (m_jobs.contains(job->id))
            continue;
        job->since = std::chrono::steady_clock::now();
        m_order.append(job->id);
        m_jobs.insert(job->id, *job);
    }
}

// Holds for one request: the next analyze that reaches a finished read takes the status and clears
// it.
void StandInReads::refuseNextAnalysis(int status)
{
    QMutexLocker lock(&m_lock);
    m_refuseAnalysis = status;
}

void StandInReads::breakNextAnalysis()
{
    QMutexLocker lock(&m_lock);
    m_breakAnalysis = true;
}

// The jobs go first, because the order is then cleaned by asking which ids still have a job. Both
// must be cleaned: the lists walk m_order and look each id up in m_jobs without checking that it
// is there.
void StandInReads::forget(const QString& owner)
{
    QMutexLocker lock(&m_lock);
    m_jobs.removeIf([&](const auto& entry) { return entry.value().owner == owner; });
    m_order.removeIf([&](const QString& id) { return !m_jobs.contains(id); });
}

void StandInReads::dropNextStream()
{
    QMutexLocker lock(&m_lock);
    m_dropNextStream = true;
}

// Each call adds one failure. The same index given twice fails twice, and it is used up by the
// next request for a part with that index, whichever read it belongs to.
void StandInReads::failChunkOnce(qint64 index)
{
    QMutexLocker lock(&m_lock);
    m_failChunks.append(index);
}

// The threads wait here for the next upload that completes, which takes them and clears them.
// Later uploads go straight on to who is who.
void StandInReads::askForConversation(QJsonArray threads)
{
    QMutexLocker lock(&m_lock);
    m_threadsToOffer = std::move(threads);
}

// Counted down by one each time a finished read is fetched, across all reads together. A negative
// number is taken as zero.
void StandInReads::withholdInsights(int fetches)
{
    QMutexLocker lock(&m_lock);
    m_insightsWithheld = std::max(0, fetches);
}

void StandInReads::failHeavyOnce()
{
    QMutexLocker lock(&m_lock);
    m_failHeavy = true;
}

// Replaces all the settings at once. A setting of zero or less leaves its part of the replies at
// the ordinary size.
void StandInReads::grow(const Grown& grown)
{
    QMutexLocker lock(&m_lock);
    m_grown = grown;
}

// Accepts the real senders and the made-up members that grownCandidates would have listed. With
// 50,000 candidates and two real senders the numbers 1 to 49,998 are offered. Without growth the
// upper limit is zero or less, so no made-up name passes.
bool StandInReads::offers(const Job& job, const QString& name) const
{
    const auto& senders = job.transcript.senders;
    if (std::any_of(senders.cbegin(), senders.cend(), [&](const Sender& sender) { return sender.name == name; }))
        return true;
    if (!name.startsWith(QLatin1String("Member ")))
        return false;
    bool number = false;
    const qsizetype at = name.mid(7).toLongLong(&number);
    return number && at >= 1 && at <= qsizetype(m_grown.candidates) - senders.size();
}

// The real senders come first, and made-up ones are added until the total is reached, so real
// senders are never dropped, even if there are more of them than asked for. The samples are the
// same for every made-up member and are written only once.
QByteArray StandInReads::grownCandidates(const Job& job) const
{
    GrownList candidates;
    for (const Sender& sender : job.transcript.senders) {
        candidates.add(jsonOf(
            QJsonObject {{QStringLiteral("name"), sender.name}, {QStringLiteral("messageCount"), sender.messages},
                {QStringLiteral("samples"), QJsonArray::fromStringList(sender.samples)}}));
    }
    const QByteArray samples = jsonOf(QJsonArray {QStringLiteral("Running late, save me a seat by the window")});
    for (qsizetype number = 1; candidates.size() < m_grown.candidates; ++number) {
        candidates.add(JsonEntry()
                           .text("name", memberName(number))
                           .number("messageCount", 1 + number % 97)
                           .json("samples", samples)
                           .done());
    }
    return candidates.json();
}

void StandInReads::holdAt(Stage stage)
{
    QMutexLocker lock(&m_lock);
    m_holdAt = stage;
}

// Time spent held must not count. With a step of 150 ms, a job held for three seconds would
// otherwise take twenty steps the next time it was looked at and could rush past the stage that
// follows.
void StandInReads::release()
{
    QMutexLocker lock(&m_lock);
    m_holdAt.reset();
    // A held job takes its next step a whole step after the release, not at once.
    for (Job& job : m_jobs)
        job.since = std::chrono::steady_clock::now();
}

// Reports the states as they were last left and moves nothing on, unlike the list a client
// fetches. A read waiting for the user counts as active. The ids come in the order of creation.
QStringList StandInReads::activeJobIds(const QString& owner) const
{
    QMutexLocker lock(&m_lock);
    QStringList ids;
    for (const QString& id : m_order) {
        const Job& job = m_jobs[id];
        if (job.owner == owner && job.state != State::completed && job.state != State::failed)
            ids.append(id);
    }
    return ids;
}

QStringList StandInReads::jobIds(const QString& owner) const
{
    QMutexLocker lock(&m_lock);
    QStringList ids;
    for (const QString& id : m_order)
        if (m_jobs[id].owner == owner)
            ids.append(id);
    return ids;
}

// Looks at the job whoever owns it and without moving it on, so the answer can be behind the clock
// until some request looks at the read.
std::optional<QString> StandInReads::status(const QString& jobId) const
{
    QMutexLocker lock(&m_lock);
    const auto found = m_jobs.constFind(jobId);
    if (found == m_jobs.constEnd())
        return std::nullopt;
    return statusOf(found->state);
}

// An unknown id gives an empty object, the same as a read that has not been answered yet.
QJsonObject StandInReads::participantsAnswer(const QString& jobId) const
{
    QMutexLocker lock(&m_lock);
    return m_jobs.value(jobId).answer;
}

// Counts damaged parts only; a finished file whose own hash does not match is not included.
int StandInReads::hashMismatches() const
{
    QMutexLocker lock(&m_lock);
    return m_hashMismatches;
}

QList<QStringList> StandInReads::heavyRequests(const QString& jobId) const
{
    QMutexLocker lock(&m_lock);
    return m_jobs.value(jobId).heavyRequests;
}

// Every handler finds its job here, so the state it sees is up to date with the clock. The lock
// must be held, and for as long as the pointer is used, since another request could remove the
// job. A job of another owner gives nullptr, just like an absent one.
StandInReads::Job* StandInReads::jobOf(const QString& owner, const QString& jobId)
{
    auto found = m_jobs.find(jobId);
    if (found == m_jobs.end() || found->owner != owner)
        return nullptr;
    advance(found.value());
    return &found.value();
}

// Each stage freezes exactly one state. A job in an earlier state still moves until it arrives
// there, and one already past it is not affected.
bool StandInReads::isHeld(const Job& job) const
{
    if (!m_holdAt)
        return false;
    switch (*m_holdAt) {
    case Stage::queued:
        return job.state == State::queued;
    case Stage::analyzing:
        return job.state == State::analyzing;
    case Stage::finishing:
        return job.state == State::finishing;
    }
    return false;
}

// Catches up on all the steps that have fallen due since the last look. With a step of 150 ms and
// a look after 500 ms it takes three steps and leaves 50 ms towards the next, because `since`
// moves by whole steps and is not set to the present. Whether the job is held is asked again
// before each step, so it stops as soon as it enters a held stage.
void StandInReads::advance(Job& job)
{
    const auto current = std::chrono::steady_clock::now();
    while (!isHeld(job) && current - job.since >= m_timings.step) {
        switch (job.state) {
        case State::queued:
            job.state = State::analyzing;
            job.step = 0;
            break;
        case State::analyzing:
            if (++job.step >= m_timings.stepsBeforeParticipants)
                job.state = job.threads ? State::choosingConversation : State::awaitingParticipants;
            break;
        case State::finishing:
            // step was set back to zero when the user answered, so these steps are counted from
            // that answer. The time of completion is the time of the look that found the work
            // done.
            if (++job.step >= m_timings.stepsAfterParticipants) {
                job.state = State::completed;
                job.completedAt = now();
            }
            break;
        default:
            // Waiting on the upload or on the user, or settled: time does not move it.
            return;
        }
        job.since += m_timings.step;
    }
}

// Several states share one word: analyzing and finishing are both "processing", and both questions
// to the user are "awaiting_participants". A client tells them apart by the stage in the snapshot.
QString StandInReads::statusOf(State state)
{
    switch (state) {
    case State::uploading:
        return QStringLiteral("uploading_chunks");
    case State::queued:
        return QStringLiteral("pending");
    case State::analyzing:
    case State::finishing:
        return QStringLiteral("processing");
    case State::choosingConversation:
    case State::awaitingParticipants:
        return QStringLiteral("awaiting_participants");
    case State::completed:
        return QStringLiteral("completed");
    case State::failed:
        return QStringLiteral("failed");
    }
    return {};
}

// The states after which a progress stream has nothing more to say until the user acts, if at all.
// The two waiting states are among them, so a stream ends at a question and the client has to open
// another after answering it.
bool StandInReads::settles(State state)
{
    return state == State::choosingConversation || state == State::awaitingParticipants || state == State::completed
        || state == State::failed;
}

// The ranges meet without stepping back: analyzing climbs from 0.05 towards 0.45, the waiting
// states sit at 0.45 and finishing climbs from 0.5 towards 0.95. With four steps before the
// question, step 2 gives 0.05 + 0.4 * 2 / 4 = 0.25. The max keeps a setting of zero steps from
// dividing by zero.
double StandInReads::progressOf(const Job& job) const
{
    switch (job.state) {
    case State::uploading:
        return 0;
    case State::queued:
        return 0.02;
    case State::analyzing:
        return 0.05 + 0.4 * job.step / std::max(1, m_timings.stepsBeforeParticipants);
    case State::choosingConversation:
    case State::awaitingParticipants:
        return 0.45;
    case State::finishing:
        return 0.5 + 0.45 * job.step / std::max(1, m_timings.stepsAfterParticipants);
    case State::completed:
        return 1;
    case State::failed:
        return 0;
    }
    return 0;
}

// The result must depend on the job alone and not on the time of the call. stream compares one
// snapshot with the last to see whether anything has happened, so a member that changed by itself
// would send an event at every tick and leave no room for the pings.
QJsonObject StandInReads::snapshotJson(const Job& job) const
{
    QJsonObject object {{QStringLiteral("jobId"), job.id}, {QStringLiteral("status"), statusOf(job.state)},
        {QStringLiteral("progressPercentage"), progressOf(job)}};
    const qint64 messages = job.transcript.messages > 0 ? job.transcript.messages : job.listedMessages;
    // The file has been read by the time a job is queued, but the count is held back until
    // analyzing begins, as if it had only just been found.
    if (messages > 0 && job.state != State::uploading && job.state != State::queued) {
        object.insert(QStringLiteral("messageCount"), messages);
        object.insert(QStringLiteral("totalMessages"), messages);
    }
    switch (job.state) {
    case State::uploading:
        object.insert(QStringLiteral("stage"), QStringLiteral("upload"));
        object.insert(QStringLiteral("progressMessage"), QStringLiteral("Waiting for the upload"));
        break;
    case State::queued:
        object.insert(QStringLiteral("stage"), QStringLiteral("queued"));
        object.insert(QStringLiteral("progressMessage"), QStringLiteral("Waiting in line"));
        break;
    case State::analyzing: {
        static const QStringList messages {QStringLiteral("Reading your conversation"),
            QStringLiteral("Sorting out who wrote what"), QStringLiteral("Counting the messages")};
        object.insert(QStringLiteral("stage"), QStringLiteral("parsing"));
        // The three messages come round again when there are more steps than messages: step 4
        // shows the second one.
        object.insert(QStringLiteral("progressMessage"), messages.at(job.step % messages.size()));
        break;
    }
    case State::choosingConversation:
        object.insert(QStringLiteral("stage"), QStringLiteral("awaiting_conversation"));
        object.insert(QStringLiteral("awaitingAction"), QStringLiteral("choose_conversation"));
        object.insert(QStringLiteral("conversationThreads"), job.threads.value_or(QJsonArray()));
        break;
    case State::awaitingParticipants: {
        QJsonArray candidates;
        for (const Sender& sender : job.transcript.senders) {
            candidates.append(
                QJsonObject {{QStringLiteral("name"), sender.name}, {QStringLiteral("messageCount"), sender.messages},
                    {QStringLiteral("samples"), QJsonArray::fromStringList(sender.samples)}});
        }
        object.insert(QStringLiteral("stage"), QStringLiteral("awaiting_participants"));
        object.insert(QStringLiteral("progressMessage"), QStringLiteral("Who is who?"));
        object.insert(QStringLiteral("participantCandidates"), candidates);
        object.insert(QStringLiteral("qualityReport"),
            QJsonObject {
                {QStringLiteral("parsedMessages"), job.transcript.messages}, {QStringLiteral("missingTimestamps"), 0}});
        break;
    }
    case State::finishing: {
        static const QStringList messages {QStringLiteral("Finding your patterns"),
            QStringLiteral("Measuring the replies"), QStringLiteral("Writing your read")};
        object.insert(QStringLiteral("stage"), QStringLiteral("analysis"));
        object.insert(QStringLiteral("progressMessage"), messages.at(job.step % messages.size()));
        break;
    }
    case State::completed:
        object.insert(QStringLiteral("stage"), QStringLiteral("complete"));
        object.insert(QStringLiteral("progressMessage"), QStringLiteral("Your read is ready."));
        object.insert(QStringLiteral("resultsAvailable"), true);
        break;
    case State::failed:
        object.insert(QStringLiteral("stage"), QStringLiteral("failed"));
        object.insert(QStringLiteral("error"), QStringLiteral("The analysis failed."));
        break;
    }
    return object;
}

// A row takes its stage and message from the snapshot, so the list and the single read say the
// same. Some states have no message, hence the checks, and a completed read leaves its message
// out.
QJsonObject StandInReads::summaryJson(const Job& job) const
{
    QJsonObject row {{QStringLiteral("jobId"), job.id}, {QStringLiteral("status"), statusOf(job.state)},
        {QStringLiteral("fileName"), job.fileName}, {QStringLiteral("createdAt"), job.createdAt},
        {QStringLiteral("progressPercentage"), progressOf(job)}};
    const QJsonObject snapshot = snapshotJson(job);
    if (snapshot.contains(QStringLiteral("stage")))
        row.insert(QStringLiteral("stage"), snapshot.value(QStringLiteral("stage")));
    if (snapshot.contains(QStringLiteral("progressMessage")) && job.state != State::completed)
        row.insert(QStringLiteral("message"), snapshot.value(QStringLiteral("progressMessage")));
    const qint64 messages = job.transcript.messages > 0 ? job.transcript.messages : job.listedMessages;
    if (messages > 0)
        row.insert(QStringLiteral("messageCount"), messages);
    if (!job.completedAt.isEmpty())
        row.insert(QStringLiteral("completedAt"), job.completedAt);
    if (job.state == State::completed)
        row.insert(QStringLiteral("healthScore"), 0.72);
    return row;
}

// Checks the request in full before taking the lock, since none of that needs the shared state.
// Then it either returns the job that the same upload already has or makes a new one in the
// uploading state, where it stays until complete is called.
StandInReply StandInReads::init(const QString& owner, const StandInRequest& request)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QJsonArray files = body.value(QStringLiteral("files")).toArray();
    if (files.size() != 1)
        return failure(400, QStringLiteral("Send exactly one file."), QStringLiteral("INVALID_FILES"));
    const QJsonObject file = files.first().toObject();
    const QString name = file.value(QStringLiteral("name")).toString();
    // A missing size, or one that is not a number, becomes -1 and is refused together with zero.
    const qint64 size = file.value(QStringLiteral("size")).toInteger(-1);
    const QString sha256 = file.value(QStringLiteral("sha256")).toString();
    if (name.isEmpty() || size < 1)
        return failure(400, QStringLiteral("The file is empty."), QStringLiteral("EMPTY_FILE"));
    if (size > maxFileBytes)
        return failure(413, QStringLiteral("The file is too large."), QStringLiteral("FILE_TOO_LARGE"));
    if (body.value(QStringLiteral("contract_version")).toInteger() != contractVersion)
        return failure(400, QStringLiteral("Update the application to upload."), QStringLiteral("CONTRACT_VERSION"));
    // A size outside the limits is moved to the nearest one, not refused: a request for 100,000
    // bytes gets 262,144. The client must cut the file by the size in the reply, as chunk checks
    // each part against it.
    const qint64 chunkSize = std::clamp(
        body.value(QStringLiteral("chunk_size")).toInteger(defaultChunkBytes), minChunkBytes, maxChunkBytes);
    const QString requestId = body.value(QStringLiteral("uploadRequestId")).toString();

    QMutexLocker lock(&m_lock);
    // The same upload asked for again goes on with the job it already has.
    if (!requestId.isEmpty()) {
        for (Job& job : m_jobs) {
            // The id of the request is not enough: owner, size and hash must match too, and the
            // upload must still be open. A different file under the same id gets a job of its own.
            if (job.owner == owner && job.uploadRequestId == requestId && job.state == State::uploading
                && job.size == size && job.sha256 == sha256) {
                // Answers with the chunk size the job began with, whatever this request asked for,
                // because the parts already received were cut by it.
                QJsonObject reply {{QStringLiteral("success"), true}, {QStringLiteral("jobId"), job.id},
                    {QStringLiteral("status"), statusOf(job.state)}, {QStringLiteral("chunkSize"), job.chunkSize},
                    {QStringLiteral("files"),
                        QJsonArray {QJsonObject {{QStringLiteral("index"), 0}, {QStringLiteral("name"), job.fileName},
                            {QStringLiteral("size"), job.size}, {QStringLiteral("chunks"), job.chunkCount},
                            {QStringLiteral("sha256"), job.sha256}}}},
                    {QStringLiteral("contractVersion"), contractVersion},
                    {QStringLiteral("recoveredExistingJob"), true}};
                return json(200, reply);
            }
        }
    }

    Job job;
    job.id = QStringLiteral("read-%1").arg(m_nextJob++);
    job.owner = owner;
    job.fileName = name;
    job.uploadRequestId = requestId;
    job.sha256 = sha256;
    job.size = size;
    job.chunkSize = chunkSize;
    // Rounds up, so that a remainder gets a part of its own: 2,500,000 bytes in chunks of
    // 1,048,576 make 3 parts.
    job.chunkCount = (size + chunkSize - 1) / chunkSize;
    job.createdAt = now();
    job.since = std::chrono::steady_clock::now();
    m_order.append(job.id);
    // The job goes into both the order and the map under the same lock, so nobody finds an id in
    // the one that is missing from the other.
    m_jobs.insert(job.id, job);
    return json(200,
        {{QStringLiteral("success"), true}, {QStringLiteral("jobId"), job.id},
            {QStringLiteral("status"), statusOf(job.state)}, {QStringLiteral("chunkSize"), chunkSize},
            {QStringLiteral("files"),
                QJsonArray {QJsonObject {{QStringLiteral("index"), 0}, {QStringLiteral("name"), name},
                    {QStringLiteral("size"), size}, {QStringLiteral("chunks"), job.chunkCount},
                    {QStringLiteral("sha256"), sha256}}}},
            {QStringLiteral("contractVersion"), contractVersion}, {QStringLiteral("recoveredExistingJob"), false}});
}

// Lists the parts that have arrived by index, so an upload that was interrupted can send only the
// ones still missing.
StandInReply StandInReads::progress(const QString& owner, const StandInRequest& request)
{
    QMutexLocker lock(&m_lock);
    Job* job = jobOf(owner, jobIdOf(request));
    if (!job)
        return noSuchRead();
    QJsonArray uploaded;
    for (auto it = job->chunks.cbegin(); it != job->chunks.cend(); ++it)
        uploaded.append(it.key());
    return json(200,
        {{QStringLiteral("success"), true}, {QStringLiteral("jobId"), job->id},
            {QStringLiteral("status"), statusOf(job->state)}, {QStringLiteral("stage"), QStringLiteral("upload")},
            {QStringLiteral("chunkSize"), job->chunkSize},
            {QStringLiteral("files"),
                QJsonArray {QJsonObject {{QStringLiteral("index"), 0}, {QStringLiteral("name"), job->fileName},
                    {QStringLiteral("chunks"), job->chunkCount}, {QStringLiteral("uploaded"), uploaded},
                    {QStringLiteral("uploadedCount"), uploaded.size()},
                    {QStringLiteral("missingCount"), job->chunkCount - uploaded.size()}}}}});
}

StandInReply StandInReads::chunk(const QString& owner, const StandInRequest& request)
{
    const QStringList parts = request.path.split(QLatin1Char('/'));
    // "", "quorvel", "upload-chunks", <id>, "file", <file>, "chunk", <chunk>
    const qint64 fileIndex = parts.value(5).toLongLong();
    const qint64 index = parts.value(7).toLongLong();
    QMutexLocker lock(&m_lock);
    Job* job = jobOf(owner, parts.value(3));
    if (!job)
        return noSuchRead();
    // Comes before the checks on the state and the index, so an arranged failure is used up even
    // by a request that would have been refused anyway. The part is not stored and has to be sent
    // again.
    if (m_failChunks.removeOne(index))
        return failure(503, QStringLiteral("The service is busy. Try again."));
    if (job->state != State::uploading)
        return failure(409, QStringLiteral("This upload is already complete."), QStringLiteral("UPLOAD_CLOSED"));
    // Only one file is accepted per upload, so its index can only be 0. The limit on the part's
    // index also keeps the expected size below from turning out zero or negative.
    if (fileIndex != 0 || index < 0 || index >= job->chunkCount)
        return failure(400, QStringLiteral("No such part of the file."), QStringLiteral("INVALID_CHUNK"));
    // All parts are full except perhaps the last: of 2,500,000 bytes in chunks of 1,048,576, part
    // 2 must have 402,848.
    const qint64 expected = std::min(job->chunkSize, job->size - index * job->chunkSize);
    if (request.body.size() != expected)
        return failure(400, QStringLiteral("The part of the file has the wrong size."), QStringLiteral("CHUNK_SIZE"));
    // The hash is required: without the header the comparison is with an empty string, so the part
    // is refused and counted as a mismatch.
    if (QString::fromLatin1(request.header("x-chunk-sha256")).toLower() != sha256Hex(request.body)) {
        ++m_hashMismatches;
        return failure(
            400, QStringLiteral("The part of the file arrived damaged."), QStringLiteral("CHUNK_HASH_MISMATCH"));
    }
    // A part sent again replaces the earlier one, so the number of parts kept is the number of
    // different indexes. complete relies on that.
    job->chunks.insert(index, request.body);
    return json(200, {{QStringLiteral("ok"), true}, {QStringLiteral("received"), true}, {QStringLiteral("ms"), 1}});
}

StandInReply StandInReads::complete(const QString& owner, const StandInRequest& request)
{
    QMutexLocker lock(&m_lock);
    Job* job = jobOf(owner, jobIdOf(request));
    if (!job)
        return noSuchRead();
    // Completing twice is allowed. The second call only reports where the job has got to by now,
    // so a client that missed the first answer can ask again without starting the read over.
    if (job->state != State::uploading) {
        return json(200,
            {{QStringLiteral("jobId"), job->id}, {QStringLiteral("status"), statusOf(job->state)},
                {QStringLiteral("idempotent"), true}});
    }
    // Comparing the counts is enough, since chunk lets in only indexes within the range and keeps
    // one part for each.
    if (job->chunks.size() != job->chunkCount)
        return failure(409, QStringLiteral("Parts of the file are missing."), QStringLiteral("UPLOAD_INCOMPLETE"));
    QByteArray whole;
    whole.reserve(job->size);
    // The parts are joined in the order the container gives them, so it must run by rising index.
    // They may have arrived in any order.
    for (const QByteArray& part : std::as_const(job->chunks))
        whole.append(part);
    // A hash is checked only if the client gave one at the start. On a mismatch the job stays open
    // with its parts, so they can be sent again.
    if (!job->sha256.isEmpty() && sha256Hex(whole) != job->sha256.toLower())
        return failure(422, QStringLiteral("The file arrived damaged."), QStringLiteral("FILE_HASH_MISMATCH"));
    job->transcript = StandInTranscript::read(whole);
    // The bytes are no longer needed once the transcript has been read, and a file can be hundreds
    // of megabytes.
    job->chunks.clear();
    job->threads = m_threadsToOffer;
    m_threadsToOffer.reset();
    job->state = State::queued;
    // Starts the clock of the stages here. Otherwise the time the upload took would count, and a
    // slow one would find its read already several steps on.
    job->since = std::chrono::steady_clock::now();
    return json(200,
        {{QStringLiteral("jobId"), job->id}, {QStringLiteral("status"), statusOf(job->state)},
            {QStringLiteral("message"), QStringLiteral("Upload complete.")}});
}

// The same address gives three kinds of answer: the progress of an unfinished read, the whole
// report of a finished one, or a finished read without results while insights are withheld. The
// withheld case must be tested first, or the report would go out at once.
StandInReply StandInReads::snapshot(const QString& owner, const StandInRequest& request)
{
    QMutexLocker lock(&m_lock);
    Job* job = jobOf(owner, jobIdOf(request));
    if (!job)
        return noSuchRead();
    if (job->state == State::completed && m_insightsWithheld > 0) {
        --m_insightsWithheld;
        // Finished, but the insights are still being written: no results yet.
        QJsonObject reply = snapshotJson(*job);
        reply.insert(QStringLiteral("resultsAvailable"), false);
        reply.insert(QStringLiteral("progressMessage"), QStringLiteral("Writing your insights"));
        return json(200, reply);
    }
    if (job->state == State::completed)
        return json(200, reportJson(*job));
    QJsonObject reply = snapshotJson(*job);
    if (m_grown.candidates > 0 && job->state == State::awaitingParticipants) {
        return grownJson(reply, QStringLiteral("participantCandidates"), grownCandidates(*job));
    }
    return json(200, reply);
}

QJsonObject StandInReads::reportJson(const Job& job) const
{
    // Every finished read answers with the sample report under its own id, with the heavy analyses
    // that were run for it.
    QJsonObject report = QJsonDocument::fromJson(m_sampleReport).object();
    report.insert(QStringLiteral("jobId"), job.id);
    report.insert(QStringLiteral("completedAt"), job.completedAt);
    if (job.heavyRan.isEmpty())
        return report;
    // Nested JSON objects are taken out as copies. Each one therefore has to be put back into its
    // parent after the change, from the inside out, or the change would be lost.
    QJsonObject results = report.value(QStringLiteral("results")).toObject();
    QJsonObject metrics = results.value(QStringLiteral("metrics")).toObject();
    QJsonObject statuses;
    for (const QString& name : job.heavyRan) {
        statuses.insert(name, QStringLiteral("completed"));
        if (name == QLatin1String("love_language")) {
            metrics.insert(name,
                QJsonObject {{QStringLiteral("success"), true}, {QStringLiteral("confidence"), 0.64},
                    {QStringLiteral("data"),
                        QJsonObject {{QStringLiteral("user"),
                                         QJsonObject {{QStringLiteral("primary"), QStringLiteral("quality_time")}}},
                            {QStringLiteral("contact"),
                                QJsonObject {{QStringLiteral("primary"), QStringLiteral("words_of_affirmation")}}},
                            {QStringLiteral("summary"),
                                QStringLiteral("You ask for time together; they answer in words.")}}}});
        }
    }
    results.insert(QStringLiteral("metrics"), metrics);
    results.insert(QStringLiteral("heavyStatus"), statuses);
    report.insert(QStringLiteral("results"), results);
    return report;
}

// A request for an unknown read does not use up the arranged failure, as the read is looked up
// first. A refused request is not recorded either: only one that passes every check is added to
// heavyRequests.
StandInReply StandInReads::runHeavy(const QString& owner, const StandInRequest& request)
{
    const QJsonValue names = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("metrics"));
    QMutexLocker lock(&m_lock);
    Job* job = jobOf(owner, jobIdOf(request));
    if (!job)
        return noSuchRead();
    if (std::exchange(m_failHeavy, false))
        return failure(503, QStringLiteral("The service is busy. Try again."));
    if (job->state != State::completed)
        return failure(409, QStringLiteral("This read has not finished."), QStringLiteral("NOT_COMPLETED"));
    if (!names.isArray() || names.toArray().isEmpty())
        return failure(400, QStringLiteral("Name the analyses to run."), QStringLiteral("INVALID_METRICS"));
    // All the names are checked before anything is recorded, so one entry that is not a string
    // refuses the whole request and leaves the job as it was.
    QStringList requested;
    for (const QJsonValue& name : names.toArray()) {
        if (!name.isString())
            return failure(400, QStringLiteral("Name the analyses to run."), QStringLiteral("INVALID_METRICS"));
        requested.append(name.toString());
    }
    job->heavyRequests.append(requested);
    QJsonArray queued;
    for (const QString& name : std::as_const(requested)) {
        // Only the analyses the service runs on request are run; they finish at once here.
        if (name != QLatin1String("love_language"))
            continue;
        // Asking again does not run the analysis twice, but the name is still reported as queued.
        // Names the service does not run are left out of the answer without an error.
        if (!job->heavyRan.contains(name))
            job->heavyRan.append(name);
        queued.append(name);
    }
    return json(200, {{QStringLiteral("ok"), true}, {QStringLiteral("queued"), queued}});
}

StandInReply StandInReads::stream(const QString& owner, const StandInRequest& request)
{
    const QString id = jobIdOf(request);
    QMutexLocker lock(&m_lock);
    Job* job = jobOf(owner, id);
    if (!job || job->streamGone)
        return noSuchRead();
    // Taken only once the read has been found, so a stream that is refused leaves the switch on
    // for the next one.
    const bool drop = std::exchange(m_dropNextStream, false);

    struct Progress
    {
        QJsonObject last;
        int sent = 0;
        std::chrono::milliseconds quiet {0};
        bool done = false;
    };
    // The callback goes on being used after this method has returned, so what it remembers between
    // ticks is held in a shared object that it keeps alive.
    auto state = std::make_shared<Progress>();
    // Called once per tick. No value ends the stream, empty bytes mean that there is nothing to
    // send this time, and anything else goes out. It locks for itself and looks the job up by id
    // at every tick, because a pointer kept from an earlier one would not survive the job's
    // removal.
    StandInReply reply = StandInReply::liveStream(
        [this, id, drop, state]() -> std::optional<QByteArray> {
            if (state->done)
                return std::nullopt;
            QMutexLocker lock(&m_lock);
            auto found = m_jobs.find(id);
            if (found == m_jobs.end())
                return std::nullopt; // deleted while watched
            Job& watched = found.value();
            advance(watched);
            const QJsonObject event = snapshotJson(watched);
            // While nothing changes, the ticks are added up until a ping is due: with ticks of 25
            // ms and a ping every 2 seconds, that is the 80th unchanged look. The first look
            // always differs, since `last` starts out empty.
            if (event == state->last) {
                state->quiet += m_timings.streamTick;
                if (state->quiet < m_timings.ping)
                    return QByteArray();
                state->quiet = std::chrono::milliseconds(0);
                return QByteArrayLiteral("event: ping\ndata: {}\n\n");
            }
            // The stream to be dropped sends its first event and breaks when the next change is
            // due. If the read is already settled at the first look, it breaks before sending
            // anything.
            if (drop && (state->sent >= 1 || settles(watched.state))) {
                // The connection breaks mid-way, before any final word, and this job's stream is
                // not offered again.
                watched.streamGone = true;
                state->done = true;
                return std::nullopt;
            }
            state->last = event;
            state->quiet = std::chrono::milliseconds(0);
            ++state->sent;
            // The event for a settled state still goes out; the stream then ends at the following
            // tick.
            state->done = settles(watched.state);
            return "data: " + QJsonDocument(event).toJson(QJsonDocument::Compact) + "\n\n";
        },
        m_timings.streamTick);
    reply.cutOff = drop;
    reply.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-cache")));
    return reply;
}

// Takes the user's answer to who is who and sets the read going again. Nothing in the job changes
// until the whole mapping has passed.
StandInReply StandInReads::participants(const QString& owner, const StandInRequest& request)
{
    const QJsonObject mapping
        = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("mapping")).toObject();
    QMutexLocker lock(&m_lock);
    Job* job = jobOf(owner, jobIdOf(request));
    if (!job)
        return noSuchRead();
    if (job->state != State::awaitingParticipants)
        return failure(409, QStringLiteral("This read is not waiting for an answer."), QStringLiteral("NOT_AWAITING"));
    QStringList roles;
    for (auto it = mapping.constBegin(); it != mapping.constEnd(); ++it) {
        if (!offers(*job, it.key()))
            return failure(400, QStringLiteral("%1 is not a sender in this conversation.").arg(it.key()),
                QStringLiteral("UNKNOWN_PARTICIPANT"));
        roles.append(it.value().toString());
    }
    // Sorted, the roles can be compared with one fixed list, whichever sender was named first.
    // Only two entries with one role each get through: an empty mapping, two times "YOU" or a
    // third name all fail.
    roles.sort();
    if (roles != QStringList {QStringLiteral("THEM"), QStringLiteral("YOU")})
        return failure(400, QStringLiteral("Say which sender is you and which is the other person."),
            QStringLiteral("INVALID_MAPPING"));
    job->answer = mapping;
    job->state = State::finishing;
    job->step = 0;
    // The time the user took to answer must not count towards the remaining steps, so the clock
    // starts again.
    job->since = std::chrono::steady_clock::now();
    return json(200, {{QStringLiteral("jobId"), job->id}, {QStringLiteral("status"), statusOf(job->state)}});
}

StandInReply StandInReads::conversation(const QString& owner, const StandInRequest& request)
{
    const QString threadId
        = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("threadId")).toString();
    QMutexLocker lock(&m_lock);
    Job* job = jobOf(owner, jobIdOf(request));
    if (!job)
        return noSuchRead();
    if (job->state != State::choosingConversation)
        return failure(409, QStringLiteral("This read is not waiting for a choice."), QStringLiteral("NOT_AWAITING"));
    const QJsonArray threads = job->threads.value_or(QJsonArray());
    // Any thread that was offered will do. The choice is checked but not stored, and the
    // transcript stays the same whichever one is named.
    const bool offered = std::any_of(threads.begin(), threads.end(),
        [&](const QJsonValue& thread) { return thread.toObject().value(QStringLiteral("threadId")) == threadId; });
    if (!offered)
        return failure(
            400, QStringLiteral("That conversation is not in this export."), QStringLiteral("UNKNOWN_THREAD"));
    job->threads.reset();
    // The clock is left alone here, because the next state also waits for the user and is not
    // moved by time.
    job->state = State::awaitingParticipants;
    return json(200, {{QStringLiteral("jobId"), job->id}, {QStringLiteral("status"), statusOf(job->state)}});
}

// Gives the first figures of a read before its report is ready. "preReport" stays null while there
// is no conversation to measure, which also keeps the shares below from being divided by zero.
StandInReply StandInReads::preReport(const QString& owner, const StandInRequest& request)
{
    QMutexLocker lock(&m_lock);
    Job* job = jobOf(owner, jobIdOf(request));
    if (!job)
        return noSuchRead();
    QJsonObject reply {{QStringLiteral("jobId"), job->id}, {QStringLiteral("status"), statusOf(job->state)},
        {QStringLiteral("preReport"), QJsonValue::Null}};
    const Transcript& transcript = job->transcript;
    if (job->state == State::uploading || transcript.messages < 1 || transcript.senders.isEmpty())
        return json(200, reply);

    // The user is the sender the user answered as "YOU". Until that answer the figures name nobody:
    // who wrote more says nothing about which side is the user's.
    std::optional<qsizetype> ownerAt;
    for (qsizetype i = 0; i < transcript.senders.size(); ++i)
        if (job->answer.value(transcript.senders[i].name).toString() == QLatin1String("YOU"))
            ownerAt = i;
    // The share is a fraction here and not a percentage: 2242 of 4812 messages gives about 0.466.
    const auto figures = [&](const Sender& sender) {
        return QJsonObject {{QStringLiteral("messages"), sender.messages},
            {QStringLiteral("shareOfMessages"), double(sender.messages) / double(transcript.messages)}};
    };
    QJsonObject participants;
    if (ownerAt) {
        participants.insert(QStringLiteral("OWNER"), figures(transcript.senders[*ownerAt]));
        for (qsizetype i = 0; i < transcript.senders.size(); ++i) {
            if (i != *ownerAt) {
                participants.insert(QStringLiteral("COUNTERPARTY"), figures(transcript.senders[i]));
                break;
            }
        }
    }
    QJsonObject figuresOfAll {
        {QStringLiteral("messageCount"), transcript.messages}, {QStringLiteral("participants"), participants}};
    if (transcript.firstMs && transcript.lastMs) {
        // Counts periods of 24 hours, with the first one included, and not dates on a calendar:
        // messages 36 hours apart make 2 days, and a single message makes 1.
        figuresOfAll.insert(QStringLiteral("dateRange"),
            QJsonObject {{QStringLiteral("firstTs"), double(*transcript.firstMs)},
                {QStringLiteral("lastTs"), double(*transcript.lastMs)},
                {QStringLiteral("days"),
                    std::max<qint64>(1, (*transcript.lastMs - *transcript.firstMs) / 86400000 + 1)}});
    }
    // The end is worked out from the start and the length: 1.5 hours adds 5,400,000 milliseconds.
    if (transcript.longestSilenceHours && transcript.silenceStartMs) {
        figuresOfAll.insert(QStringLiteral("longestSilence"),
            QJsonObject {{QStringLiteral("hours"), *transcript.longestSilenceHours},
                {QStringLiteral("startTs"), double(*transcript.silenceStartMs)},
                {QStringLiteral("endTs"),
                    double(*transcript.silenceStartMs) + *transcript.longestSilenceHours * 3600000.0}});
    }
    reply.insert(QStringLiteral("preReport"), figuresOfAll);
    return json(200, reply);
}

// Takes the lock only for the moments it needs it, once inside rows and once to copy the growth
// settings. A grown reply is then built without it, so other requests are not kept waiting
// meanwhile. The list of active reads is never grown.
StandInReply StandInReads::list(const QString& owner, bool activeOnly)
{
    QJsonArray jobs = rows(owner, activeOnly);
    const Grown grown = [this] {
        QMutexLocker lock(&m_lock);
        return m_grown;
    }();
    if (activeOnly || (grown.listedReads <= 0 && grown.fileNameCharacters <= 0))
        return json(200, {{QStringLiteral("jobs"), jobs}});
    if (grown.listedReads > 0) {
        // The newest rows come first, so it is the oldest that are dropped when there are more
        // than asked for.
        while (jobs.size() > grown.listedReads)
            jobs.removeLast();
    }
    // A read's file name run on to the grown length.
    const QString words = filler(grown.fileNameCharacters, false);
    const auto fileName = [&grown, &words](const QString& name) {
        if (grown.fileNameCharacters <= 0)
            return name;
        const QString tail = QStringLiteral(".txt");
        // The parts add up to the wanted length. For 100 characters and the name "chat-7.txt", 10
        // long, there are 85 characters of filler, one space and the four of the ending. A name
        // that is already too long gets no filler, but is not cut.
        return name + QLatin1Char(' ')
            + words.left(std::max<qsizetype>(0, grown.fileNameCharacters - name.size() - 1 - tail.size())) + tail;
    };
    GrownList list;
    for (QJsonValueRef value : jobs) {
        QJsonObject row = value.toObject();
        if (grown.fileNameCharacters > 0)
            row.insert(QStringLiteral("fileName"), fileName(row.value(QStringLiteral("fileName")).toString()));
        list.add(jsonOf(row));
    }
    // An hour apart, back from now.
    const std::time_t now = QDateTime::currentSecsSinceEpoch();
    const auto createdAt = [now](qsizetype hoursAgo) {
        const std::time_t at = now - 3600 * std::time_t(hoursAgo);
        std::tm utc {};
        // Writes into the caller's own structure, where plain gmtime would use one shared by all
        // threads.
        gmtime_r(&at, &utc);
        char text[32];
        return QByteArray(text, qsizetype(std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc)));
    };
    // Counts on from the real rows, so the list ends at exactly the number asked for and each
    // made-up read is as many hours old as its place in the list.
    for (qsizetype i = list.size(); i < grown.listedReads; ++i) {
        const QByteArray number = QByteArray::number(i);
        JsonEntry entry;
        entry.text("jobId", QByteArray("grown-" + number)).text("status", QByteArrayView("completed"));
        if (grown.fileNameCharacters > 0)
            entry.text("fileName", fileName(QStringLiteral("chat-%1.txt").arg(i)));
        else
            entry.text("fileName", QByteArray("chat-" + number + ".txt"));
        list.add(entry.text("createdAt", createdAt(i)).number("messageCount", 100 + i % 900).done());
    }
    return grownJson({}, QStringLiteral("jobs"), list.json());
}

// Moves each of the owner's jobs on before describing it, so a list alone is enough to keep reads
// going. Waiting for the user counts as active; only completed and failed reads are left out when
// activeOnly is set.
QJsonArray StandInReads::rows(const QString& owner, bool activeOnly)
{
    QMutexLocker lock(&m_lock);
    QJsonArray rows;
    // Newest first, as the service lists them.
    for (auto it = m_order.crbegin(); it != m_order.crend(); ++it) {
        // Looking up an id that is missing from the map would add an empty job to it, so m_order
        // must not hold ids of removed jobs.
        Job& job = m_jobs[*it];
        if (job.owner != owner)
            continue;
        advance(job);
        const bool settled = job.state == State::completed || job.state == State::failed;
        if (!activeOnly || !settled)
            rows.append(summaryJson(job));
    }
    return rows;
}

StandInReply StandInReads::remove(const QString& owner, const StandInRequest& request)
{
    QMutexLocker lock(&m_lock);
    const QString id = jobIdOf(request);
    if (!jobOf(owner, id))
        return noSuchRead();
    // The id has to leave both the map and the order. A stream still open on this read finds it
    // gone at its next tick and ends.
    m_jobs.remove(id);
    m_order.removeOne(id);
    return json(200, {{QStringLiteral("deleted"), true}});
}

// Shared by the routes that need a finished read. When it returns nullptr, `refusal` holds the
// reply to send: 404 for a read that is not there and 409 for one that is not finished. The lock
// must be held while the returned job is in use.
const StandInReads::Job* StandInReads::finishedJobOf(const QString& owner, const QString& jobId, StandInReply& refusal)
{
    const Job* job = jobOf(owner, jobId);
    if (!job) {
        refusal = noSuchRead();
        return nullptr;
    }
    if (job->state != State::completed) {
        refusal = failure(409, QStringLiteral("This read is still being built."), QStringLiteral("JOB_NOT_READY"));
        return nullptr;
    }
    return job;
}

// A blank question is refused before the read is looked up, so it gets a 400 even for an id that
// does not exist.
StandInReply StandInReads::ask(const QString& owner, const StandInRequest& request)
{
    const QString question
        = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("question")).toString();
    if (question.trimmed().isEmpty())
        return failure(400, QStringLiteral("Ask a question."), QStringLiteral("EMPTY_QUESTION"));
    QMutexLocker lock(&m_lock);
    StandInReply refusal;
    const Job* job = finishedJobOf(owner, jobIdOf(request), refusal);
    if (!job)
        return refusal;
    // With grown claims the question is not looked at: any question counts as answered.
    if (m_grown.claims > 0) {
        const QByteArray citations = jsonOf(QJsonArray {QJsonObject {{QStringLiteral("type"), QStringLiteral("metric")},
            {QStringLiteral("id"), QStringLiteral("reply_latency.you")},
            {QStringLiteral("summary"), QStringLiteral("Average reply time, you")}}});
        GrownList claims;
        for (int i = 0; i < m_grown.claims; ++i) {
            claims.add(
                JsonEntry()
                    .text("text",
                        QStringLiteral("Claim %1: you replied within the hour on most days of this week.").arg(i + 1))
                    .json("citations", citations)
                    .done());
        }
        return grownJson({{QStringLiteral("jobId"), job->id}, {QStringLiteral("status"), QStringLiteral("answered")},
                             {QStringLiteral("rejected"), 0},
                             {QStringLiteral("verification"),
                                 QJsonObject {{QStringLiteral("status"), QStringLiteral("verified")},
                                     {QStringLiteral("checked"), claims.size()},
                                     {QStringLiteral("removed"), QJsonArray()}, {QStringLiteral("latencyMs"), 12.5}}}},
            QStringLiteral("claims"), claims.json());
    }
    // The insights refer to the job's transcript and do not copy it, so they are made, used and
    // gone within this statement while the lock is held.
    return json(200, StandInInsights(job->transcript, job->answer).measuredAnswer(job->id, question));
}

// The reply is always built in the ordinary way first. Growth then replaces only the parts it is
// set for, so the text and the suggestions can be grown separately.
StandInReply StandInReads::reportChat(const QString& owner, const StandInRequest& request)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString message = body.value(QStringLiteral("message")).toString();
    if (message.trimmed().isEmpty())
        return failure(400, QStringLiteral("Write a message."), QStringLiteral("EMPTY_MESSAGE"));
    QMutexLocker lock(&m_lock);
    StandInReply refusal;
    const Job* job = finishedJobOf(owner, body.value(QStringLiteral("jobId")).toString(), refusal);
    if (!job)
        return refusal;
    // A conversation goes on under the id the client sends back, or starts with a new one.
    bool known = false;
    // Anything that does not read as a number, a missing id included, starts a new conversation
    // under the next free id.
    qint64 conversation = body.value(QStringLiteral("conversationId")).toString().toLongLong(&known);
    if (!known)
        conversation = m_nextConversation++;
    // Only the length of the history is used, to choose which suggestions come next; its text is
    // not read.
    const int earlier = int(body.value(QStringLiteral("history")).toArray().size());
    QJsonObject reply
        = StandInInsights(job->transcript, job->answer).chatReply(job->id, message, conversation, earlier);
    if (m_grown.chatCharacters <= 0 && m_grown.suggestions <= 0)
        return json(200, reply);
    if (m_grown.chatCharacters > 0)
        reply.insert(QStringLiteral("response"), filler(m_grown.chatCharacters, true));
    // Begins with the ordinary suggestions, so that a reply with only its text grown keeps them.
    GrownList suggested(reply.value(QStringLiteral("suggestedQuestions")).toArray());
    if (m_grown.suggestions > 0) {
        suggested = GrownList();
        for (int i = 0; i < m_grown.suggestions; ++i)
            suggested.add(jsonOf(QStringLiteral("What changed in week %1 of the thread?").arg(i + 1)));
    }
    return grownJson(reply, QStringLiteral("suggestedQuestions"), suggested.json());
}

// The cases are tried in a fixed order: read not ready, arranged refusal, grown text, broken
// stream. Each switch is cleared only when its turn comes, so a refused request leaves an arranged
// break for the next one.
StandInReply StandInReads::analyze(const QString& owner, const StandInRequest& request)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    QMutexLocker lock(&m_lock);
    StandInReply refusal;
    const Job* job = finishedJobOf(owner, body.value(QStringLiteral("jobId")).toString(), refusal);
    if (!job)
        return refusal;
    // The status is taken and cleared in one step, so only this request is refused. 429 and 413
    // have messages of their own; any other status is called unavailable.
    if (const std::optional<int> status = std::exchange(m_refuseAnalysis, std::nullopt)) {
        const QString message = *status == 429 ? QStringLiteral("Too many analyses at once.")
            : *status == 413                   ? QStringLiteral("This report is too large to analyse.")
                                               : QStringLiteral("The analysis is unavailable.");
        return failure(*status, message);
    }
    if (m_grown.analysisBytes > 0) {
        const QByteArray text = filler(m_grown.analysisBytes, false).toUtf8();
        QList<QByteArray> pieces;
        // Cut into pieces of 64 KiB, so 15 MiB of text goes out as 240 of them with the usual wait
        // for each.
        for (qsizetype at = 0; at < text.size(); at += 65536)
            pieces.append(text.mid(at, 65536));
        return StandInReply::stream(pieces, m_timings.analysisPiece, "text/plain; charset=utf-8");
    }
    const bool breaks = std::exchange(m_breakAnalysis, false);
    // The pieces are complete before the reply is made and hold bytes of their own, so the read
    // may be deleted while its analysis is still being sent.
    const QList<QByteArray> pieces
        = StandInInsights::streamPieces(StandInInsights(job->transcript, job->answer).analysisText(), breaks);
    return StandInReply::stream(pieces, m_timings.analysisPiece, "text/plain; charset=utf-8");
}

StandInReply StandInReads::memoryLane(const QString& owner, const StandInRequest& request)
{
    // Here the read is named by a query parameter and not by the path. Full decoding turns percent
    // escapes back into characters before the id is looked up.
    const QString jobId = request.query.queryItemValue(QStringLiteral("conversation_id"), QUrl::FullyDecoded);
    QMutexLocker lock(&m_lock);
    StandInReply refusal;
    const Job* job = finishedJobOf(owner, jobId, refusal);
    if (!job)
        return refusal;
    return json(200, StandInInsights(job->transcript, job->answer).memoryLane());
}

} // namespace qv::standin
