// Reads one of the service's replies (other than the report) through the client and shows it in the
// view that shows it, the way the window does, and prints what that cost as one JSON line: the peak
// resident memory, the window thread's longest busy stretch while the reply was fetched and read
// and while its view was built, painted and scrolled to the end, and how long the client's reader
// takes over the same bytes on its own.
//
//   qv_reply_walk --sound KIND OUT    writes the stand-in's own reply of KIND to OUT
//   qv_reply_walk KIND FILE           serves FILE as the reply of KIND and walks it
//
// Kinds: account, reads, job, who-is-who, ask, chat, deep-analysis, memory-lane, pre-report, and
// job-events: a job's event stream (its frames), followed as the analysis sheet follows it and its
// last phase shown in the sheet's progress view.
// Everything else a walk needs (an account, its reads) comes from the runnable stand-in's own
// routes on a loopback stand-in service inside this process. tools/reply-walk/sweep.py grows every
// place of every reply and runs this on each, several processes at once.

#include "StandInAccounts.h"
#include "StandInReads.h"
#include "StandInService.h"

#include "core/analysis/AnalyzeModel.h"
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
#include "ui/analysis/ExtractionNoticeCard.h"
#include "ui/analysis/ParticipantPicker.h"
#include "ui/analysis/PreReportCard.h"
#include "ui/analysis/TimestampNoticeCard.h"
#include "ui/design/DarkAppearance.h"
#include "ui/design/EmptyNote.h"
#include "ui/library/HistoryView.h"
#include "ui/reading/DeepAnalysisView.h"
#include "ui/reading/MemoryLaneView.h"
#include "ui/reading/ReadingText.h"
#include "ui/reading/ReportChatPanel.h"
#include "ui/shell/AccountView.h"
#include "ui/shell/SidebarView.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include <QAbstractEventDispatcher>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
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

// The report window's default size, where every report tab opens.
constexpr QSize windowSize {1000, 760};
const QString email = QStringLiteral("walker@example.com");
const QString password = QStringLiteral("Walk-the-replies-42");
// A question the stand-in measures (who replies faster) and one it does not, which goes to the chat.
const QString measuredQuestion = QStringLiteral("Who replies faster?");
const QString chatQuestion = QStringLiteral("What should I say to open things up again?");

// The longest time the window's thread spent busy at once. The event dispatcher says when it wakes
// (awake) and when it is about to wait (aboutToBlock); both dispatchers on Linux also hand out socket
// and timer work inside the wait itself, after aboutToBlock, so a reply read as it arrives falls
// outside those marks. A heartbeat every couple of milliseconds catches that work too: the longest
// gap between two beats, less the beat, is the longest the thread could not turn.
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
            }
        });
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { settle(); });
        m_beat.setTimerType(Qt::PreciseTimer);
        m_beat.setInterval(beatMs);
        connect(&m_beat, &QTimer::timeout, this,
            [this] { m_longest = std::max(m_longest, m_lastBeat.restart() - beatMs); });
        m_lastBeat.start();
        m_beat.start();
    }

    // Starts a new phase; a stretch under way counts from now.
    void reset()
    {
        m_longest = 0;
        m_lastBeat.restart();
        if (m_busy)
            m_since.start();
    }
    qint64 longest()
    {
        settle();
        return m_longest;
    }

private:
    static constexpr int beatMs = 2;

    void settle()
    {
        if (m_busy) {
            m_longest = std::max(m_longest, m_since.elapsed());
            m_busy = false;
        }
    }

    bool m_busy = true; // the program runs until its first wait
    QElapsedTimer m_since {};
    QElapsedTimer m_lastBeat {};
    QTimer m_beat;
    qint64 m_longest = 0;
};

void pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs a task nobody else awaits to its end, within `limitMs`; false when it did not end.
bool finish(QCoro::Task<void> task, int limitMs = 120'000)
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
    if (kind == u"who-is-who")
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
    return std::nullopt;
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

    // From now on the reply of `kind` is `body`; a chat kind answers the measured route with 404.
    void serve(const QString& kind, const QByteArray& body)
    {
        const Route route = *routeOf(kind);
        const bool chat = kind == u"chat";
        service->intercept([route, body, kind, chat](const StandInRequest& request) -> std::optional<StandInReply> {
            if (chat && request.method == "POST" && request.path.endsWith(u"/ask"))
                return StandInReply::json(404, R"({"error": "not found"})");
            if (request.method != route.method || !route.path.match(request.path).hasMatch())
                return std::nullopt;
            // Sent plain, in pieces: the server would deflate a whole body, and a body that
            // deflates as well as a repeated list is refused by the client as a decompression bomb
            // before anything reads it. A service that grows a reply sends it as it is.
            QList<QByteArray> pieces;
            for (qsizetype at = 0; at < body.size(); at += 1024 * 1024)
                pieces.append(body.mid(at, 1024 * 1024));
            if (kind == u"deep-analysis")
                return StandInReply::stream(pieces, {}, "text/plain; charset=utf-8");
            if (kind == u"job-events")
                return StandInReply::stream(pieces, {}, "text/event-stream");
            return StandInReply::stream(pieces, {}, "application/json");
        });
    }
};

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
    else if (kind == u"who-is-who")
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
    else
        return std::nullopt;
    std::optional<QByteArray> body;
    finish([](QuorvelAPI& api, Endpoint endpoint, std::optional<QByteArray>& out) -> QCoro::Task<void> {
        out = co_await api.sendRaw(std::move(endpoint));
    }(*s.api, endpoint, body));
    if (body && kind == u"deep-analysis")
        body->replace(DeepAnalysisModel::heartbeat, "");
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
        else if (kind == u"job" || kind == u"who-is-who")
            (void)JobSnapshot::fromJson(QuorvelAPI::parseJson(body));
        else if (kind == u"ask")
            (void)QuorvelAPI::decode<AskAnswer>(body);
        else if (kind == u"chat")
            (void)QuorvelAPI::decode<ReportChatReply>(body);
        else if (kind == u"memory-lane")
            (void)QuorvelAPI::decode<MemoryLanePacket>(body);
        else if (kind == u"job-events")
            (void)eventFrames(body);
        else if (kind != u"deep-analysis")
            (void)QuorvelAPI::parseJson(body);
    } catch (...) {
    }
    return clock.elapsed();
}

// Every scroll area under `root` to its end, again while the end moves (a lazy list grows as it
// goes), painting each time; the number of paints.
int scrollToEnd(QWidget& root)
{
    int paints = 0;
    for (int round = 0; round < 40; ++round) {
        bool moved = false;
        for (QAbstractScrollArea* area : root.findChildren<QAbstractScrollArea*>()) {
            if (!area->isVisible())
                continue;
            QScrollBar* bar = area->verticalScrollBar();
            if (bar->value() != bar->maximum()) {
                bar->setValue(bar->maximum());
                moved = true;
            }
        }
        if (!moved)
            break;
        pump(20);
        root.grab();
        ++paints;
    }
    return paints;
}

// A page of the report window: the view in a scroll area at the window's size, as the dossier
// hosts its reading tabs.
std::unique_ptr<QWidget> page(QWidget* view, bool scrolls = true)
{
    auto host = std::make_unique<QWidget>();
    host->resize(windowSize);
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
    int paints = 0;
    bool timedOut = false;
};

// Fetches the reply through its model or endpoint wrapper and shows it. Views that are on screen
// before their reply arrives (the chat, the deep analysis) take it in while open.
Row walk(Service& s, const QString& kind, BusyWatch& watch)
{
    Row row;
    QuorvelAPI& api = *s.api;
    const double width = DossierSections::narrowWidth(windowSize.width());
    std::unique_ptr<QWidget> host;
    std::unique_ptr<QObject> keep[4];

    const auto show = [&](std::unique_ptr<QWidget> made) {
        host = std::move(made);
        host->show();
        pump(50);
        host->grab();
        ++row.paints;
    };
    const auto fetched = [&](bool ended) {
        row.timedOut = !ended;
        pump(20);
        row.readBusyMs = watch.longest();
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
        made->resize(windowSize);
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
        show(page(new HistoryView(content, HistoryView::Actions {}, true), false));
        row.outcome = QStringLiteral("%1 rows").arg(model->jobs().size());
        if (model->failure())
            row.outcome += QStringLiteral(", failed: ") + model->failure()->left(80);
    } else if (kind == u"job" || kind == u"who-is-who") {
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
            show(page(new ParticipantPicker(*selection, true), false));
            row.outcome = QStringLiteral("%1 candidates").arg(selection->candidates().size());
        } else {
            auto* column = new QWidget;
            auto* layout = new QVBoxLayout(column);
            int cards = 0;
            if (auto notice = snapshot->pendingTimestampNotice(); notice && ++cards)
                layout->addWidget(new TimestampNoticeCard(*notice, snapshot->qualityReport));
            if (auto notice = snapshot->pendingExtractionNotice(); notice && ++cards)
                layout->addWidget(new ExtractionNoticeCard(*notice));
            layout->addStretch(1);
            show(page(column));
            row.outcome = QStringLiteral("%1 notices").arg(cards);
        }
    } else if (kind == u"ask" || kind == u"chat") {
        auto* model = new ReportChatModel(ReportInsightsAPI(api));
        keep[0].reset(model);
        show(page(new ReportChatPanel(*model, s.readyId, width)));
        watch.reset();
        fetched(finish(model->ask(kind == u"ask" ? measuredQuestion : chatQuestion, s.readyId)));
        pump(1500); // the arriving turn fades in
        const auto kindOf = model->turns().isEmpty() ? -1 : int(model->turns().last().body.kind);
        row.outcome = QStringLiteral("%1 turns, last kind %2").arg(model->turns().size()).arg(kindOf);
    } else if (kind == u"deep-analysis") {
        auto* model = new DeepAnalysisModel(api);
        keep[0].reset(model);
        show(page(new DeepAnalysisView(*model, s.readyId, 4812, 0.7, width)));
        watch.reset();
        model->start(s.readyId, 4812, 0.7);
        QElapsedTimer clock;
        clock.start();
        while (model->state().kind == DeepAnalysisModel::State::Kind::running && clock.elapsed() < 120'000)
            pump(10);
        fetched(model->state().kind != DeepAnalysisModel::State::Kind::running);
        pump(200);
        row.outcome = QStringLiteral("state %1, %2 characters").arg(int(model->state().kind)).arg(model->text().size());
    } else if (kind == u"memory-lane") {
        auto* model = new MemoryLaneModel(api);
        keep[0].reset(model);
        watch.reset();
        fetched(finish(model->load(s.readyId)));
        show(page(new MemoryLaneView(*model, width, QStringLiteral("Sam"))));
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
    } else if (kind == u"pre-report") {
        std::optional<PreReport> report;
        watch.reset();
        fetched(finish([](QuorvelAPI& api, QString id, std::optional<PreReport>& out) -> QCoro::Task<void> {
            out = co_await ReportInsightsAPI(api).preReport(id);
        }(api, s.readyId, report)));
        if (report)
            show(page(new PreReportCard(*report, QStringLiteral("Jordan"), QStringLiteral("Sam"))));
        row.outcome = report ? QStringLiteral("shown") : QStringLiteral("none");
    }
    if (host) {
        row.paints += scrollToEnd(*host);
        pump(100);
        host->grab();
        ++row.paints;
    }
    row.viewBusyMs = watch.longest();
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
    const QStringList args = app.arguments().mid(1);
    const bool sound = args.value(0) == u"--sound";
    const QString kind = args.value(sound ? 1 : 0);
    const QString path = args.value(sound ? 2 : 1);
    if (!routeOf(kind) || path.isEmpty()) {
        std::fprintf(stderr, "usage: qv_reply_walk [--sound] KIND FILE\n");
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
    service.serve(kind, body);
    body.clear();
    body.squeeze();

    // The window has painted before any reply arrives: faces and styles are loaded once, here.
    {
        auto* warm = new QWidget;
        auto* layout = new QVBoxLayout(warm);
        layout->addWidget(ReadingText::plain(QStringLiteral("Warm"), QFont(), Qt::white));
        layout->addWidget(new VitrelUI::EmptyNote(QStringLiteral("Warm")));
        std::unique_ptr<QWidget> host = page(warm);
        host->show();
        pump(20);
        host->grab();
    }

    BusyWatch watch;
    const Row row = walk(service, kind, watch);
    const QJsonObject line {{QStringLiteral("kind"), kind}, {QStringLiteral("peakMiB"), double(peakKiB()) / 1024.0},
        {QStringLiteral("readerMs"), readMs}, {QStringLiteral("readBusyMs"), row.readBusyMs},
        {QStringLiteral("viewBusyMs"), row.viewBusyMs}, {QStringLiteral("paints"), row.paints},
        {QStringLiteral("timedOut"), row.timedOut}, {QStringLiteral("outcome"), row.outcome}};
    std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    // Leaving quickly: the stand-in's threads and the views are dropped with the process.
    std::_Exit(0);
}
