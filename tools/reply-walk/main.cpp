// Reads one of the service's replies (other than the report) through the client and shows it in the
// view that shows it, the way the window does, and prints what that cost as one JSON line: the peak
// resident memory, the window thread's longest busy stretch while the reply was fetched and read
// and while its view was shown as a reader sees it, and how long the client's reader takes over the
// same bytes on its own. Busy stretches are the window thread's own CPU time (the wall time beside
// them), so that a row run next to other work is not charged for the machine's load.
//
// A reader sees every fade and draw-in run to its end in real time, reads each list a screen at a
// time to its end and back, and sees the view at each of its window's sizes: the main window's
// default, minimum and a large screen, or the report window's default, a middle and its minimum.
//
//   qv_reply_walk --sound KIND OUT    writes the stand-in's own reply of KIND to OUT
//   qv_reply_walk KIND FILE           serves FILE as the reply of KIND and walks it
//       [--delivery whole|frames|lines]   sent whole (one write, the default), in 100-byte frames,
//                                     or a line at a time, over loopback HTTP to the app's client
//       [--read-limit SECONDS]        how long the reply is waited for (240 s unless told)
//   qv_reply_walk chat FILE --turns N the chat answers FILE to questions until it holds N turns,
//                                     then one more; each of the last questions' cost is printed
//   qv_reply_walk chat FILE --grow N [--at end|top]
//                                     the chat grows to N turns a question at a time with its panel
//                                     open, the reader following its end (the default) or at its top;
//                                     the slowest question of each tenth of the growth is printed
//
// Kinds: account, reads, job, who-is-who, conversations (a job waiting for the user to pick one
// conversation of an export: the who-is-who route with threads), ask, chat, deep-analysis,
// memory-lane, pre-report, and job-events: a job's event stream (its frames), followed as the
// analysis sheet follows it and its last phase shown in the sheet's progress view; and export: the
// account's data export, fetched by the account page's "Export my data" and written to a file of a
// scratch folder, whose bytes are then compared with the reply's.
// Everything else a walk needs (an account, its reads) comes from the runnable stand-in's own
// routes on a loopback stand-in service inside this process. tools/reply-walk/sweep.py grows every
// place of every reply and runs this on each, several processes at once.

#include "StandInAccounts.h"
#include "StandInReads.h"
#include "StandInService.h"

#include "core/analysis/AnalyzeModel.h"
#include "core/analysis/ConversationChoice.h"
#include "core/analysis/ParticipantSelection.h"
#include "core/api/AskAnswer.h"
#include "core/api/AuthAPI.h"
#include "core/api/PreReport.h"
#include "core/api/QuorvelAPI.h"
#include "core/api/ReportChatReply.h"
#include "core/api/ReportInsightsAPI.h"
#include "core/api/SessionStore.h"
#include "core/insights/DeepAnalysisModel.h"
#include "core/insights/DossierSection.h"
#include "core/insights/MemoryLaneModel.h"
#include "core/insights/MemoryLanePacket.h"
#include "core/insights/ReportChatModel.h"
#include "core/jobs/EventStreamFrameReader.h"
#include "core/jobs/HistoryAPI.h"
#include "core/jobs/JobFollower.h"
#include "core/jobs/JobRequests.h"
#include "core/jobs/JobSnapshot.h"
#include "core/jobs/JobStatusStream.h"
#include "core/jobs/RelationshipContext.h"
#include "core/jobs/UploadError.h"
#include "core/library/HistoryModel.h"
#include "core/shell/AutoUpdate.h"
#include "core/shell/RootModel.h"
#include "core/util/Clock.h"
#include "core/util/Detached.h"
#include "ui/analysis/AnalyzeSheet.h"
#include "ui/analysis/ConversationPickerView.h"
#include "ui/analysis/ExtractionNoticeCard.h"
#include "ui/analysis/ParticipantPicker.h"
#include "ui/analysis/PreReportCard.h"
#include "ui/analysis/TimestampNoticeCard.h"
#include "ui/design/DarkAppearance.h"
#include "ui/design/EmptyNote.h"
#include "ui/design/LazyGrid.h"
#include "ui/library/HistoryView.h"
#include "ui/reading/DeepAnalysisView.h"
#include "ui/reading/MemoryLaneView.h"
#include "ui/reading/ReadingText.h"
#include "ui/reading/ReportChatPanel.h"
#include "ui/shell/AccountView.h"
#include "ui/shell/SidebarView.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>

#include <QAbstractAnimation>
#include <QAbstractEventDispatcher>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

using namespace qv;
using namespace qv::test;

namespace {

// The sizes a reader sees a view at, the first where it opens: the main window's default, its
// minimum and a large screen; the report window's default, a middle size and its minimum.
const QList<QSize> mainWindowSizes {{1100, 720}, {960, 620}, {1600, 1000}};
const QList<QSize> reportWindowSizes {{1000, 760}, {960, 620}, {720, 560}};
// The longest a fade or draw-in of these views takes (the arrive spring, the chat's fade, the
// staggered entrances), waited for in real time after each change; then any animation still
// running under the view is waited for, up to a limit.
constexpr int settleMs = 1'200;
constexpr int settleLimitMs = 6'000;
// A list is read a screen at a time; past this many screens a step covers more than a screen, so
// that a walk down and back ends (a list of 16 MiB is millions of pixels tall).
constexpr int pageLimit = 120;
// The longest a reply is waited for: a body of millions of lines sent a line at a time takes a
// while over loopback (Qt's HTTP thread reads each chunk's framing a byte at a time, a system call
// or two per byte: some 30,000 one-byte chunks a second here). `--read-limit SECONDS` sets another.
int readLimitMs = 240'000;
// The questions whose cost a long chat prints, the last one included.
constexpr int lastAsks = 6;
const QString email = QStringLiteral("walker@example.com");
const QString password = QStringLiteral("Walk-the-replies-42");
// A question the stand-in measures (who replies faster) and one it does not, which goes to the chat.
const QString measuredQuestion = QStringLiteral("Who replies faster?");
const QString chatQuestion = QStringLiteral("What should I say to open things up again?");

// The window thread's own CPU time, in milliseconds.
double threadCpuMs()
{
    timespec at {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &at);
    return double(at.tv_sec) * 1000.0 + double(at.tv_nsec) / 1e6;
}

// The longest time the window's thread spent busy at once, as its own CPU time and as wall time.
// The event dispatcher says when it wakes (awake) and when it is about to wait (aboutToBlock); both
// dispatchers on Linux also hand out socket and timer work inside the wait itself, after
// aboutToBlock, so a reply read as it arrives falls outside those marks. A heartbeat every couple
// of milliseconds catches that work too: the longest gap between two beats, less the beat, is the
// longest the thread could not turn, and the thread's CPU time spent between two beats is what it
// did in that gap.
class BusyWatch : public QObject
{
public:
    BusyWatch()
    {
        auto* dispatcher = QAbstractEventDispatcher::instance();
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] {
            if (!m_busy) {
                m_busy = true;
                m_since.start();
                m_cpuSince = threadCpuMs();
            }
        });
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { settle(); });
        m_beat.setTimerType(Qt::PreciseTimer);
        m_beat.setInterval(beatMs);
        connect(&m_beat, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, m_lastBeat.restart() - beatMs);
            const double now = threadCpuMs();
            m_longestCpu = std::max(m_longestCpu, now - m_cpuAtBeat);
            m_cpuAtBeat = now;
        });
        m_lastBeat.start();
        m_cpuAtBeat = threadCpuMs();
        m_cpuSince = m_cpuAtBeat;
        m_beat.start();
    }

    // Starts a new phase; a stretch under way counts from now.
    void reset()
    {
        m_longest = 0;
        m_longestCpu = 0;
        m_lastBeat.restart();
        m_cpuAtBeat = threadCpuMs();
        if (m_busy) {
            m_since.start();
            m_cpuSince = m_cpuAtBeat;
        }
    }
    // The longest stretch in wall time.
    qint64 longest()
    {
        settle();
        return m_longest;
    }
    // The longest stretch in the thread's CPU time.
    qint64 longestCpu()
    {
        settle();
        return qint64(std::ceil(m_longestCpu));
    }

private:
    static constexpr int beatMs = 2;

    void settle()
    {
        if (m_busy) {
            m_longest = std::max(m_longest, m_since.elapsed());
            m_longestCpu = std::max(m_longestCpu, threadCpuMs() - m_cpuSince);
            m_busy = false;
        }
    }

    bool m_busy = true; // the program runs until its first wait
    QElapsedTimer m_since {};
    QElapsedTimer m_lastBeat {};
    double m_cpuSince = 0;
    double m_cpuAtBeat = 0;
    QTimer m_beat;
    qint64 m_longest = 0;
    double m_longestCpu = 0;
};

void pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs a task nobody else awaits to its end, within `limitMs`; false when it did not end.
bool finish(QCoro::Task<void> task, int limitMs = readLimitMs)
{
    auto done = std::make_shared<bool>(false);
    auto wrapped = [](QCoro::Task<void> inner, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
        try {
            co_await inner;
        } catch (...) {
        }
        *flag = true;
    };
    detached(wrapped(std::move(task), done));
    QElapsedTimer clock;
    clock.start();
    while (!*done && clock.elapsed() < limitMs)
        pump(5);
    return *done;
}

qint64 peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// A route of the service: method and a path pattern.
struct Route
{
    QByteArray method;
    QRegularExpression path;
};

std::optional<Route> routeOf(const QString& kind)
{
    const auto re = [](const char* p) { return QRegularExpression(QString::fromLatin1(p)); };
    if (kind == u"account")
        return Route {"GET", re("^/auth/session$")};
    if (kind == u"reads")
        return Route {"GET", re("^/quorvel/jobs$")};
    if (kind == u"job")
        return Route {"GET", re("^/quorvel/job/standin-ready-[^/]+$")};
    if (kind == u"who-is-who" || kind == u"conversations")
        return Route {"GET", re("^/quorvel/job/standin-question-[^/]+$")};
    if (kind == u"ask")
        return Route {"POST", re("^/quorvel/job/[^/]+/ask$")};
    if (kind == u"chat")
        return Route {"POST", re("^/quorvel/report-chat$")};
    if (kind == u"deep-analysis")
        return Route {"POST", re("^/quorvel/analyze-with-llm$")};
    if (kind == u"memory-lane")
        return Route {"GET", re("^/metrics/memory-lane$")};
    if (kind == u"pre-report")
        return Route {"GET", re("^/quorvel/job/[^/]+/pre-report$")};
    if (kind == u"job-events")
        return Route {"GET", re("^/quorvel/job/[^/]+/stream$")};
    if (kind == u"export")
        return Route {"GET", re("^/privacy/export-my-data$")};
    return std::nullopt;
}

// How the stand-in sends a reply's body: whole (one write), in frames of `frameBytes`, or a line
// at a time (each piece ends after a line feed; a line longer than a whole piece's bound is sent in
// pieces of that bound).
enum class Delivery { whole, frames, lines };
constexpr qsizetype frameBytes = 100;
constexpr qsizetype wholePieceBytes = 16 * 1024 * 1024;

std::optional<Delivery> deliveryOf(const QString& name)
{
    if (name == u"whole")
        return Delivery::whole;
    if (name == u"frames")
        return Delivery::frames;
    if (name == u"lines")
        return Delivery::lines;
    return std::nullopt;
}

QString deliveryName(Delivery delivery)
{
    switch (delivery) {
    case Delivery::whole:
        return QStringLiteral("whole");
    case Delivery::frames:
        return QStringLiteral("frames");
    case Delivery::lines:
        return QStringLiteral("lines");
    }
    return {};
}

// The length of the piece of `body` sent next from `at`.
qsizetype pieceLength(const QByteArray& body, qsizetype at, Delivery delivery)
{
    const qsizetype left = body.size() - at;
    switch (delivery) {
    case Delivery::whole:
        return std::min(left, wholePieceBytes);
    case Delivery::frames:
        return std::min(left, frameBytes);
    case Delivery::lines: {
        const qsizetype feed = QByteArrayView(body).sliced(at, std::min(left, wholePieceBytes)).indexOf('\n');
        return feed < 0 ? std::min(left, wholePieceBytes) : feed + 1;
    }
    }
    return left;
}

// The stand-in service with an account signed in on the client, and the ids of its two reads.
struct Service
{
    QByteArray sample;
    std::unique_ptr<standin::StandInReads> reads;
    std::unique_ptr<standin::StandInAccounts> accounts;
    std::unique_ptr<StandInService> service;
    std::unique_ptr<QuorvelAPI> api;
    std::unique_ptr<SessionStore> session;
    QString readyId;
    QString questionId;

    bool open()
    {
        QFile file(QStringLiteral(QV_SAMPLE_REPORT_PATH));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        sample = file.readAll();
        standin::StandInReads::Timings quick;
        quick.analysisPiece = std::chrono::milliseconds(0);
        reads = std::make_unique<standin::StandInReads>(sample, quick);
        accounts = std::make_unique<standin::StandInAccounts>(*reads);
        service = std::make_unique<StandInService>();
        accounts->install(*service);
        api = std::make_unique<QuorvelAPI>(service->baseUrl());
        session = std::make_unique<SessionStore>(AuthAPI(*api));
        finish(session->signUp(email, password, QStringLiteral("Jordan")));
        std::optional<QList<JobSummary>> jobs;
        finish([](QuorvelAPI& api, std::optional<QList<JobSummary>>& out) -> QCoro::Task<void> {
            out = co_await HistoryAPI(&api).jobs();
        }(*api, jobs));
        for (const JobSummary& job : jobs.value_or(QList<JobSummary>())) {
            if (job.jobId.startsWith(u"standin-ready-"))
                readyId = job.jobId;
            if (job.jobId.startsWith(u"standin-question-"))
                questionId = job.jobId;
        }
        return !readyId.isEmpty() && !questionId.isEmpty();
    }

    // From now on the reply of `kind` is `body`, sent in the pieces of `delivery`; a chat kind
    // answers the measured route with 404.
    void serve(const QString& kind, const QByteArray& body, Delivery delivery)
    {
        const Route route = *routeOf(kind);
        const bool chat = kind == u"chat";
        const auto shared = std::make_shared<const QByteArray>(body);
        const QByteArray type = kind == u"deep-analysis" ? QByteArray("text/plain; charset=utf-8")
            : kind == u"job-events"                      ? QByteArray("text/event-stream")
                                                         : QByteArray("application/json");
        service->intercept(
            [route, shared, chat, delivery, type](const StandInRequest& request) -> std::optional<StandInReply> {
                if (chat && request.method == "POST" && request.path.endsWith(u"/ask"))
                    return StandInReply::json(404, R"({"error": "not found"})");
                if (request.method != route.method || !route.path.match(request.path).hasMatch())
                    return std::nullopt;
                // Sent plain, as a chunked body: the server would compress a whole body, and the
                // walk measures the reading of the reply's own bytes. A service that grows a reply
                // sends it as it is. Each piece is cut from the body when its turn comes (a body of
                // millions of lines is never held as millions of pieces) and written at once: the
                // client takes them as they come, a piece at a time while it keeps up, more at once
                // while it does not, as from a service over the network.
                auto at = std::make_shared<qsizetype>(0);
                return StandInReply::liveStream(
                    [shared, at, delivery]() -> std::optional<QByteArray> {
                        if (*at >= shared->size())
                            return std::nullopt;
                        const qsizetype length = pieceLength(*shared, *at, delivery);
                        const QByteArray piece = shared->mid(*at, length);
                        *at += length;
                        return piece;
                    },
                    std::chrono::milliseconds(0), type);
            });
    }
};

// A job waiting on who is who, turned into one waiting for the user to pick one conversation of a
// multi-conversation export, as the service asks for it: three threads, one of them a group.
QByteArray offeringThreads(const QByteArray& waiting)
{
    QJsonObject job = QJsonDocument::fromJson(waiting).object();
    job.remove(QStringLiteral("participantCandidates"));
    job.insert(QStringLiteral("stage"), QStringLiteral("awaiting_conversation"));
    job.insert(QStringLiteral("awaitingAction"), JobSnapshot::chooseConversationAction);
    const auto thread = [](const char* id, const char* title, const char* counterpart, int messages, int people,
                            double first, double last) {
        return QJsonObject {{QStringLiteral("threadId"), QString::fromLatin1(id)},
            {QStringLiteral("title"), QString::fromUtf8(title)},
            {QStringLiteral("counterpartName"), QString::fromUtf8(counterpart)},
            {QStringLiteral("messageCount"), messages}, {QStringLiteral("participantCount"), people},
            {QStringLiteral("isGroup"), people > 2}, {QStringLiteral("offerable"), people == 2},
            {QStringLiteral("firstMessageAt"), first}, {QStringLiteral("lastMessageAt"), last}};
    };
    job.insert(QStringLiteral("conversationThreads"),
        QJsonArray {thread("thread-1", "Alex", "Alex", 4812, 2, 1.69e12, 1.73e12),
            thread("thread-2", "Sam", "Sam", 922, 2, 1.70e12, 1.72e12),
            thread("thread-3", "Weekend trip", "Alex", 311, 5, 1.71e12, 1.715e12)});
    return QJsonDocument(job).toJson(QJsonDocument::Compact);
}

// The export, as the account page asks for it.
Endpoint exportEndpoint()
{
    return Endpoint {
        .path = QStringLiteral("privacy/export-my-data"), .timeout = 120, .replySize = Endpoint::ReplySize::large};
}

// The export's bytes as served, to compare the saved file with (shared with the stand-in's copy).
QByteArray& servedExport()
{
    static QByteArray bytes;
    return bytes;
}

// The account page whose "Export my data" saves to `path` without a dialog.
AccountView* exportPage(Service& s, HistoryModel& history, AutoUpdate& updates, const QString& path)
{
    AccountView::Environment environment;
    environment.api = s.api.get();
    environment.chooseExportPath = [path](QWidget*) { return std::optional<QString>(path); };
    environment.opener = [](const QUrl&) { return true; };
    return new AccountView(*s.session, history, updates, true, environment);
}

// What the export left: the file's size and whether it holds the reply's bytes exactly, or the
// page's sentence.
QString exportOutcome(const AccountView& view, const QString& path)
{
    if (view.failure())
        return QStringLiteral("failed: ") + view.failure()->left(80);
    QFile file(path);
    if (!view.note() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("not written");
    const QByteArray written = file.readAll();
    return QStringLiteral("written %1 bytes, %2")
        .arg(written.size())
        .arg(written == servedExport() ? QStringLiteral("the same bytes") : QStringLiteral("OTHER BYTES"));
}

// The stand-in's own reply of `kind`, as the client receives it.
std::optional<QByteArray> soundReply(Service& s, const QString& kind)
{
    Endpoint endpoint;
    if (kind == u"account")
        endpoint = Endpoint {.path = QStringLiteral("auth/session")};
    else if (kind == u"reads")
        endpoint = Endpoint {.path = QStringLiteral("quorvel/jobs"), .query = {{QStringLiteral("limit"), "50"}}};
    else if (kind == u"job")
        endpoint = Endpoint {.path = QStringLiteral("quorvel/job/") + s.readyId};
    else if (kind == u"who-is-who" || kind == u"conversations")
        endpoint = Endpoint {.path = QStringLiteral("quorvel/job/") + s.questionId};
    else if (kind == u"ask")
        endpoint = Endpoint {.path = QStringLiteral("quorvel/job/") + s.readyId + QStringLiteral("/ask"),
            .method = "POST",
            .body = Endpoint::Body::json(QJsonObject {{QStringLiteral("question"), measuredQuestion}})};
    else if (kind == u"chat")
        endpoint = Endpoint {.path = QStringLiteral("quorvel/report-chat"),
            .method = "POST",
            .body = Endpoint::Body::json(
                QJsonObject {{QStringLiteral("jobId"), s.readyId}, {QStringLiteral("message"), chatQuestion}})};
    else if (kind == u"deep-analysis")
        endpoint = Endpoint {.path = QStringLiteral("quorvel/analyze-with-llm"),
            .method = "POST",
            .body = Endpoint::Body::json(QJsonObject {{QStringLiteral("jobId"), s.readyId}})};
    else if (kind == u"memory-lane")
        endpoint = MemoryLaneModel::endpoint(s.readyId);
    else if (kind == u"pre-report")
        endpoint = Endpoint {.path = QStringLiteral("quorvel/job/") + s.readyId + QStringLiteral("/pre-report")};
    else if (kind == u"job-events")
        // The job waiting on who is who: its stream says so in one frame and ends.
        endpoint = JobRequests::streamEndpoint(s.questionId, JobStatusStream::idleTimeout);
    else if (kind == u"export")
        endpoint = exportEndpoint();
    else
        return std::nullopt;
    std::optional<QByteArray> body;
    finish([](QuorvelAPI& api, Endpoint endpoint, std::optional<QByteArray>& out) -> QCoro::Task<void> {
        out = co_await api.sendRaw(std::move(endpoint));
    }(*s.api, endpoint, body));
    if (body && kind == u"deep-analysis")
        body->replace(DeepAnalysisModel::heartbeat, "");
    if (body && kind == u"conversations")
        return offeringThreads(*body);
    return body;
}

// The snapshots of a job's event stream, read at once by the client's frame reader.
qsizetype eventFrames(const QByteArray& body)
{
    EventStreamFrameReader reader;
    return reader.append(QString::fromUtf8(body)).size() + reader.finish().size();
}

// Follows a job's event stream on the real client as the analysis sheet does: every frame's
// snapshot read and turned into its phase; the last phase, the number of snapshots and the
// sentence the stream ended with, if it failed.
struct FollowedEvents
{
    std::optional<UploadPhase> last;
    int snapshots = 0;
    QString failure;
};

QCoro::Task<void> followEvents(QuorvelAPI& api, QString jobId, FollowedEvents& out)
{
    try {
        auto frames = JobStatusStream::frames(jobId, api);
        for (auto it = co_await frames.begin(); it != frames.end(); co_await ++it) {
            for (const JobSnapshot& snapshot : *it) {
                ++out.snapshots;
                JobFollower::report(snapshot, jobId, [&out](const UploadPhase& phase) { out.last = phase; });
            }
        }
    } catch (const QuorvelAPIError& error) {
        out.failure = error.errorDescription();
    } catch (const UploadError& error) {
        out.failure = error.errorDescription();
    }
}

// How long the client's reader takes over `body` on its own: the document, then the reply's type.
qint64 readerMs(const QString& kind, const QByteArray& body)
{
    QElapsedTimer clock;
    clock.start();
    try {
        if (kind == u"reads")
            (void)HistoryAPI::readEnvelope(body, HistoryModel::historyLimit);
        else if (kind == u"job" || kind == u"who-is-who" || kind == u"conversations")
            (void)JobSnapshot::fromJson(QuorvelAPI::parseJson(body));
        else if (kind == u"ask")
            (void)QuorvelAPI::decode<AskAnswer>(body);
        else if (kind == u"chat")
            (void)QuorvelAPI::decode<ReportChatReply>(body);
        else if (kind == u"memory-lane")
            (void)QuorvelAPI::decode<MemoryLanePacket>(body);
        else if (kind == u"job-events")
            (void)eventFrames(body);
        else if (kind != u"deep-analysis" && kind != u"export") // the export is saved as it came
            (void)QuorvelAPI::parseJson(body);
    } catch (...) {
    }
    return clock.elapsed();
}

// Lets every fade and draw-in under `root` run to its end in real time: the longest of them, then
// any animation of a set length still running, up to a limit.
void settle(QWidget& root)
{
    pump(settleMs);
    QElapsedTimer clock;
    clock.start();
    const auto moving = [&root] {
        const auto animations = root.findChildren<QAbstractAnimation*>();
        return std::any_of(animations.begin(), animations.end(), [](const QAbstractAnimation* animation) {
            return animation->state() == QAbstractAnimation::Running && animation->totalDuration() >= 0;
        });
    };
    while (moving() && clock.elapsed() < settleLimitMs)
        pump(16);
}

// Reads every visible list under `root` a screen at a time to its end, again while the end moves (a
// lazy list grows as it goes), and back to its start, painting at each screen as a reader's scroll
// does; past `pageLimit` screens a step covers a longer stretch. The number of paints.
int readThrough(QWidget& root)
{
    int paints = 0;
    const auto step = [&](QScrollBar* bar, int direction) {
        const int stride = std::max({bar->pageStep(), 1, (bar->maximum() - bar->minimum()) / pageLimit});
        bar->setValue(bar->value() + direction * stride);
        pump(5);
        root.grab();
        ++paints;
    };
    // A lazy list lets go of what it made far from the screen, scroll areas of its own among them.
    QList<QPointer<QAbstractScrollArea>> areas;
    for (QAbstractScrollArea* area : root.findChildren<QAbstractScrollArea*>())
        areas.append(area);
    for (const QPointer<QAbstractScrollArea>& area : std::as_const(areas)) {
        if (!area || !area->isVisible())
            continue;
        for (int screens = 0; area && area->verticalScrollBar()->value() < area->verticalScrollBar()->maximum()
             && screens < 4 * pageLimit;
             ++screens)
            step(area->verticalScrollBar(), 1);
        for (int screens = 0; area && area->verticalScrollBar()->value() > area->verticalScrollBar()->minimum()
             && screens < 4 * pageLimit;
             ++screens)
            step(area->verticalScrollBar(), -1);
    }
    return paints;
}

// Where a view lives: the main window or the report window.
bool inReportWindow(const QString& kind)
{
    return kind == u"ask" || kind == u"chat" || kind == u"deep-analysis" || kind == u"memory-lane";
}

const QList<QSize>& sizesOf(const QString& kind)
{
    return inReportWindow(kind) ? reportWindowSizes : mainWindowSizes;
}

// The width the dossier gives a report tab's panel in a report window of `size`; the panel takes it
// as the dossier gives it, as its fixed width and, where it lays itself out for one, its page width.
void giveWidth(QWidget& panel, QSize size)
{
    const double width = DossierSections::narrowWidth(size.width());
    panel.setFixedWidth(int(std::floor(width)));
    if (panel.metaObject()->indexOfProperty("pageWidth") >= 0)
        panel.setProperty("pageWidth", width);
}

// A page of a window at `size`: the view in a scroll area, as the dossier hosts its reading tabs and
// the main window its detail.
std::unique_ptr<QWidget> page(QWidget* view, QSize size, bool scrolls = true)
{
    auto host = std::make_unique<QWidget>();
    host->resize(size);
    auto* column = new QVBoxLayout(host.get());
    column->setContentsMargins(0, 0, 0, 0);
    if (scrolls) {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(view);
        column->addWidget(scroll);
    } else {
        column->addWidget(view);
    }
    return host;
}

struct Row
{
    QString outcome;
    qint64 readBusyMs = 0;
    qint64 viewBusyMs = 0;
    qint64 readWallMs = 0;
    qint64 viewWallMs = 0;
    int paints = 0;
    bool timedOut = false;
    // A long chat: the cost of each of its last questions, the one asked last at the end.
    QList<qint64> asksMs;
    // What `asksMs` holds, when not the last questions.
    QString asksOf;
    // Counts of its own a walk adds to its line.
    QJsonObject counts;
};

// A chat grown with its panel open (`--grow`): the turns it reaches and where the reader is.
struct ChatGrowth
{
    int turns = 0;
    bool atTop = false;
};
ChatGrowth chatGrowth;

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Asks `model` the chat's question, its panel shown in `host`, until it holds `chatGrowth.turns`
// turns: each answer taken in while the panel is shown and painted, the reader scrolled to the
// chat's end after each or back to its top. Each question's cost is the window thread's longest
// stretch from its asking to its answer painted; the slowest of each tenth of the growth, the memory
// in use at half and at the end, and the most turns made at once are kept in `row`. False when an
// answer did not come.
bool growChat(ReportChatModel& model, const QString& jobId, QWidget& host, BusyWatch& watch, Row& row)
{
    auto* area = host.findChild<QScrollArea*>();
    const auto* turns = host.findChild<VitrelUI::LazyGrid*>(QStringLiteral("turns"));
    if (!area || !turns)
        return false;
    const int tenths = 10;
    const qsizetype half = chatGrowth.turns / 2;
    qint64 halfKiB = -1;
    qint64 slowest = 0;
    int mostMade = 0;
    watch.reset();
    while (model.turns().size() < chatGrowth.turns) {
        const qsizetype before = model.turns().size();
        if (!finish(model.ask(chatQuestion, jobId)) || model.turns().size() == before)
            return false;
        pump(1);
        // Scrolled as the user scrolls (the scroll bar tells of the user's move): a reader at the top
        // goes back there after each answer, which keeps the field out of view as the chat grows.
        area->verticalScrollBar()->triggerAction(
            chatGrowth.atTop ? QAbstractSlider::SliderToMinimum : QAbstractSlider::SliderToMaximum);
        pump(1);
        host.grab();
        ++row.paints;
        slowest = std::max(slowest, watch.longestCpu());
        watch.reset();
        mostMade = std::max(mostMade, turns->builtCount());
        const qsizetype now = model.turns().size();
        if (before < half && now >= half)
            halfKiB = residentKiB();
        // The slowest question of each tenth, at the tenth's end.
        if (now * tenths / chatGrowth.turns > before * tenths / chatGrowth.turns || now >= chatGrowth.turns) {
            row.asksMs.append(slowest);
            slowest = 0;
        }
    }
    row.asksOf = QStringLiteral("slowest question of each tenth");
    row.counts.insert(QStringLiteral("halfMiB"), double(halfKiB) / 1024.0);
    row.counts.insert(QStringLiteral("endMiB"), double(residentKiB()) / 1024.0);
    row.counts.insert(QStringLiteral("mostMadeTurns"), mostMade);
    row.outcome = QStringLiteral("%1 turns grown a question at a time with the panel open, read at its %2; at most %3 "
                                 "made; in use %4 MiB at half, %5 MiB at the end")
                      .arg(model.turns().size())
                      .arg(chatGrowth.atTop ? QStringLiteral("top") : QStringLiteral("end"))
                      .arg(mostMade)
                      .arg(qRound(double(halfKiB) / 1024.0))
                      .arg(qRound(double(residentKiB()) / 1024.0));
    return true;
}

// Asks the chat's question until the model holds `turns` turns, without a panel: the conversation
// a reader built up before this panel was made. False when an answer did not come.
bool fillChat(ReportChatModel& model, const QString& jobId, int turns)
{
    while (model.turns().size() < turns) {
        const qsizetype before = model.turns().size();
        if (!finish(model.ask(chatQuestion, jobId)) || model.turns().size() == before)
            return false;
    }
    return true;
}

// Fetches the reply through its model or endpoint wrapper and shows it. Views that are on screen
// before their reply arrives (the chat, the deep analysis) take it in while open. Then the view is
// seen as a reader sees it: every draw-in to its end, every list read through and back, at each of
// its window's sizes.
Row walk(Service& s, const QString& kind, BusyWatch& watch, int chatTurns)
{
    Row row;
    QuorvelAPI& api = *s.api;
    const QList<QSize>& sizes = sizesOf(kind);
    const QSize opening = sizes.first();
    const double width = DossierSections::narrowWidth(opening.width());
    std::unique_ptr<QWidget> host;
    QWidget* panel = nullptr; // a report tab's panel, which the dossier gives its width
    std::unique_ptr<QObject> keep[4];

    const auto show = [&](std::unique_ptr<QWidget> made) {
        host = std::move(made);
        if (panel)
            giveWidth(*panel, opening);
        host->show();
        pump(50);
        host->grab();
        ++row.paints;
    };
    const auto fetched = [&](bool ended) {
        row.timedOut = !ended;
        pump(20);
        row.readBusyMs = watch.longestCpu();
        row.readWallMs = watch.longest();
        watch.reset();
    };
    const auto seen = [&] {
        row.viewBusyMs = std::max(row.viewBusyMs, watch.longestCpu());
        row.viewWallMs = std::max(row.viewWallMs, watch.longest());
        watch.reset();
    };

    if (kind == u"account") {
        watch.reset();
        fetched(finish(s.session->restore()));
        auto* history = new HistoryModel(&api);
        auto* updates = new AutoUpdate;
        auto* root = new RootModel(*s.session, *history);
        keep[0].reset(root);
        keep[1].reset(updates);
        keep[2].reset(history);
        auto made = std::make_unique<QWidget>();
        made->resize(opening);
        auto* line = new QHBoxLayout(made.get());
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new SidebarView(*root));
        AccountView::Environment environment;
        environment.api = &api;
        environment.opener = [](const QUrl&) { return true; };
        line->addWidget(new AccountView(*s.session, *history, *updates, true, environment), 1);
        show(std::move(made));
        row.outcome = s.session->isSignedIn() ? QStringLiteral("signed in") : QStringLiteral("signed out");
    } else if (kind == u"reads") {
        auto* model = new HistoryModel(&api);
        keep[0].reset(model);
        watch.reset();
        fetched(finish(model->load()));
        HistoryView::Content content {model->jobs(), false, model->failure(), model->loadedAt(), {}};
        show(page(new HistoryView(content, HistoryView::Actions {}, true), opening, false));
        row.outcome = QStringLiteral("%1 rows").arg(model->jobs().size());
        if (model->failure())
            row.outcome += QStringLiteral(", failed: ") + model->failure()->left(80);
    } else if (kind == u"job" || kind == u"who-is-who" || kind == u"conversations") {
        std::optional<JobSnapshot> snapshot;
        const QString id = kind == u"job" ? s.readyId : s.questionId;
        watch.reset();
        fetched(finish([](QuorvelAPI& api, QString id, std::optional<JobSnapshot>& out) -> QCoro::Task<void> {
            out = co_await JobRequests::snapshot(api, id);
        }(api, id, snapshot)));
        if (!snapshot) {
            row.outcome = QStringLiteral("unread");
        } else if (kind == u"who-is-who") {
            auto* selection = new ParticipantSelection;
            keep[0].reset(selection);
            selection->load(snapshot->participantCandidates.value_or(QList<ParticipantCandidate>()), {});
            show(page(new ParticipantPicker(*selection, true), opening, false));
            row.outcome = QStringLiteral("%1 candidates").arg(selection->candidates().size());
        } else if (kind == u"conversations") {
            auto* choice
                = new ConversationChoice(id, snapshot->conversationThreads.value_or(QList<ConversationThread>()));
            keep[0].reset(choice);
            show(page(new ConversationPickerView(*choice, true), opening, false));
            row.outcome = QStringLiteral("%1 threads").arg(choice->threads().size());
        } else {
            auto* column = new QWidget;
            auto* layout = new QVBoxLayout(column);
            int cards = 0;
            if (auto notice = snapshot->pendingTimestampNotice(); notice && ++cards)
                layout->addWidget(new TimestampNoticeCard(*notice, snapshot->qualityReport));
            if (auto notice = snapshot->pendingExtractionNotice(); notice && ++cards)
                layout->addWidget(new ExtractionNoticeCard(*notice));
            layout->addStretch(1);
            show(page(column, opening));
            row.outcome = QStringLiteral("%1 notices").arg(cards);
        }
    } else if (kind == u"ask" || kind == u"chat") {
        auto* model = new ReportChatModel(ReportInsightsAPI(api));
        keep[0].reset(model);
        const QString question = kind == u"ask" ? measuredQuestion : chatQuestion;
        if (chatGrowth.turns > 0) {
            panel = new ReportChatPanel(*model, s.readyId, width);
            show(page(panel, opening));
            row.timedOut = !growChat(*model, s.readyId, *host, watch, row);
            // The reader moves to another tab and back.
            settle(*host);
            seen();
            host->findChild<QScrollArea*>()->hide();
            pump(20);
            host->findChild<QScrollArea*>()->show();
            pump(20);
            host->grab();
            ++row.paints;
            seen();
        } else if (chatTurns > 0) {
            // The conversation so far, then the panel as the chat tab builds it when it is opened on
            // it, then the last questions asked in the panel, one at a time.
            watch.reset();
            const int before = std::max(0, chatTurns - 2 * (lastAsks - 1));
            row.timedOut = !fillChat(*model, s.readyId, before);
            pump(20);
            watch.reset();
            panel = new ReportChatPanel(*model, s.readyId, width);
            show(page(panel, opening));
            settle(*host);
            seen();
            for (int asked = 0; asked < lastAsks && !row.timedOut; ++asked) {
                const qsizetype turns = model->turns().size();
                row.timedOut = !finish(model->ask(question, s.readyId)) || model->turns().size() == turns;
                settle(*host);
                row.asksMs.append(watch.longestCpu());
                seen();
            }
        } else {
            panel = new ReportChatPanel(*model, s.readyId, width);
            show(page(panel, opening));
            watch.reset();
            fetched(finish(model->ask(question, s.readyId)));
            settle(*host); // the arriving turn fades in
        }
        const auto kindOf = model->turns().isEmpty() ? -1 : int(model->turns().last().body.kind);
        if (chatGrowth.turns == 0)
            row.outcome = QStringLiteral("%1 turns, last kind %2").arg(model->turns().size()).arg(kindOf);
    } else if (kind == u"deep-analysis") {
        auto* model = new DeepAnalysisModel(api);
        keep[0].reset(model);
        panel = new DeepAnalysisView(*model, s.readyId, 4812, 0.7, width);
        show(page(panel, opening));
        watch.reset();
        model->start(s.readyId, 4812, 0.7);
        QElapsedTimer clock;
        clock.start();
        while (model->state().kind == DeepAnalysisModel::State::Kind::running && clock.elapsed() < readLimitMs)
            pump(10);
        fetched(model->state().kind != DeepAnalysisModel::State::Kind::running);
        settle(*host);
        row.outcome = QStringLiteral("state %1, %2 characters").arg(int(model->state().kind)).arg(model->text().size());
    } else if (kind == u"memory-lane") {
        auto* model = new MemoryLaneModel(api);
        keep[0].reset(model);
        watch.reset();
        fetched(finish(model->load(s.readyId)));
        panel = new MemoryLaneView(*model, width, QStringLiteral("Sam"));
        show(page(panel, opening));
        row.outcome = QStringLiteral("state %1, %2 memories")
                          .arg(int(model->state().kind))
                          .arg(model->packet() ? model->packet()->memories.size() : 0);
    } else if (kind == u"job-events") {
        FollowedEvents events;
        watch.reset();
        fetched(finish(followEvents(api, s.questionId, events)));
        auto* model = new AnalyzeModel(api, Clock::system(), Sleeper::system());
        keep[0].reset(model);
        if (events.last)
            model->apply(*events.last);
        auto sheet
            = std::make_unique<AnalyzeSheet>(QStringLiteral("WhatsApp Chat with Alex"), 4812, AnalyzeSheet::Run {},
                *model, AnalyzeSheet::Action {}, false, AnalyzeSheet::Action {}, AnalyzeSheet::FinishAction {});
        if (!events.failure.isEmpty()) {
            AnalyzeSheet::Shown shown = AnalyzeSheet::Shown::of(*model);
            shown.stage = AnalyzeModel::Stage::failed(events.failure);
            sheet->showState(shown);
        }
        show(std::move(sheet));
        row.outcome = QStringLiteral("%1 snapshots, stage %2").arg(events.snapshots).arg(int(model->stage().kind));
        if (!events.failure.isEmpty())
            row.outcome += QStringLiteral(", failed: ") + events.failure.left(160);
    } else if (kind == u"export") {
        // The page is on screen when "Export my data" is pressed; the fetch and the write are the read.
        auto* history = new HistoryModel(&api);
        auto* updates = new AutoUpdate;
        keep[0].reset(updates);
        keep[1].reset(history);
        const QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("quorvel-export.json"));
        AccountView* view = exportPage(s, *history, *updates, path);
        show(page(view, opening, false));
        watch.reset();
        fetched(finish(view->exportData()));
        row.outcome = exportOutcome(*view, path);
        // The comparison above is the walk's own work, not the window's.
        watch.reset();
    } else if (kind == u"pre-report") {
        std::optional<PreReport> report;
        watch.reset();
        fetched(finish([](QuorvelAPI& api, QString id, std::optional<PreReport>& out) -> QCoro::Task<void> {
            out = co_await ReportInsightsAPI(api).preReport(id);
        }(api, s.readyId, report)));
        if (report)
            show(page(new PreReportCard(*report, QStringLiteral("Jordan"), QStringLiteral("Sam")), opening));
        row.outcome = report ? QStringLiteral("shown") : QStringLiteral("none");
    }
    if (host) {
        // The view as a reader sees it at each of its window's sizes: drawn in, read through and back.
        for (const QSize& size : sizes) {
            if (size != host->size()) {
                host->resize(size);
                if (panel)
                    giveWidth(*panel, size);
            }
            settle(*host);
            host->grab();
            ++row.paints;
            row.paints += readThrough(*host);
        }
        host->resize(opening);
        if (panel)
            giveWidth(*panel, opening);
        settle(*host);
        host->grab();
        ++row.paints;
    }
    seen();
    host.reset();
    return row;
}

} // namespace

int main(int argc, char* argv[])
{
    // The application's settings and caches go to a scratch home, never the user's.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    QApplication app(argc, argv);
    applyDarkAppearance(app);
    QStringList args = app.arguments().mid(1);
    Delivery delivery = Delivery::whole;
    if (const qsizetype option = args.indexOf(QStringLiteral("--delivery")); option >= 0) {
        const std::optional<Delivery> named = deliveryOf(args.value(option + 1));
        if (!named) {
            std::fprintf(stderr, "--delivery takes whole, frames or lines\n");
            return 2;
        }
        delivery = *named;
        args.remove(option, 2);
    }
    if (const qsizetype option = args.indexOf(QStringLiteral("--read-limit")); option >= 0) {
        bool ok = false;
        const int seconds = args.value(option + 1).toInt(&ok);
        if (!ok || seconds <= 0) {
            std::fprintf(stderr, "--read-limit takes a number of seconds\n");
            return 2;
        }
        readLimitMs = seconds * 1000;
        args.remove(option, 2);
    }
    const bool sound = args.value(0) == u"--sound";
    const QString kind = args.value(sound ? 1 : 0);
    const QString path = args.value(sound ? 2 : 1);
    int chatTurns = 0;
    if (!sound && args.value(2) == u"--turns")
        chatTurns = args.value(3).toInt();
    if (const qsizetype option = args.indexOf(QStringLiteral("--at")); option >= 0) {
        chatGrowth.atTop = args.value(option + 1) == u"top";
        if (!chatGrowth.atTop && args.value(option + 1) != u"end") {
            std::fprintf(stderr, "--at takes end or top\n");
            return 2;
        }
        args.remove(option, 2);
    }
    if (!sound && args.value(2) == u"--grow")
        chatGrowth.turns = args.value(3).toInt();
    if (!routeOf(kind) || path.isEmpty() || ((chatTurns > 0 || chatGrowth.turns > 0) && kind != u"chat")
        || chatTurns < 0 || chatGrowth.turns < 0) {
        std::fprintf(stderr,
            "usage: qv_reply_walk [--sound] KIND FILE [--delivery whole|frames|lines] [--read-limit SECONDS] | "
            "qv_reply_walk chat FILE "
            "--turns N | qv_reply_walk chat FILE --grow N [--at end|top]\n");
        return 2;
    }

    Service service;
    if (!service.open()) {
        std::fprintf(stderr, "the stand-in service did not sign in\n");
        return 1;
    }
    if (sound) {
        const std::optional<QByteArray> body = soundReply(service, kind);
        QFile out(path);
        if (!body || !out.open(QIODevice::WriteOnly) || out.write(*body) != body->size())
            return 1;
        return 0;
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QByteArray body = file.readAll();
    file.close();
    const qint64 readMs = readerMs(kind, body);
    service.serve(kind, body, delivery);
    if (kind == u"export")
        servedExport() = body;
    body.clear();
    body.squeeze();

    // The window has painted before any reply arrives: faces and styles are loaded once, here.
    {
        auto* warm = new QWidget;
        auto* layout = new QVBoxLayout(warm);
        layout->addWidget(ReadingText::plain(QStringLiteral("Warm"), QFont(), Qt::white));
        layout->addWidget(new VitrelUI::EmptyNote(QStringLiteral("Warm")));
        std::unique_ptr<QWidget> host = page(warm, sizesOf(kind).first());
        host->show();
        pump(20);
        host->grab();
    }

    BusyWatch watch;
    const Row row = walk(service, kind, watch, chatTurns);
    QJsonArray asks;
    for (const qint64 ms : row.asksMs)
        asks.append(ms);
    QJsonObject line {{QStringLiteral("kind"), kind}, {QStringLiteral("delivery"), deliveryName(delivery)},
        {QStringLiteral("peakMiB"), double(peakKiB()) / 1024.0}, {QStringLiteral("readerMs"), readMs},
        {QStringLiteral("readBusyMs"), row.readBusyMs}, {QStringLiteral("viewBusyMs"), row.viewBusyMs},
        {QStringLiteral("readWallMs"), row.readWallMs}, {QStringLiteral("viewWallMs"), row.viewWallMs},
        {QStringLiteral("asksMs"), asks}, {QStringLiteral("paints"), row.paints},
        {QStringLiteral("timedOut"), row.timedOut}, {QStringLiteral("outcome"), row.outcome}};
    if (!row.asksOf.isEmpty())
        line.insert(QStringLiteral("asksOf"), row.asksOf);
    for (auto it = row.counts.constBegin(); it != row.counts.constEnd(); ++it)
        line.insert(it.key(), it.value());
    std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    // Leaving quickly: the stand-in's threads and the views are dropped with the process.
    std::_Exit(0);
}
