// Runs the stand-in service on 127.0.0.1 until interrupted, and prints its base address as the
// first line of its output so a script can point the application at it.
//
// --withhold-insights=N: the first N report fetches of finished reads answer "completed" without the
// insights, so the reveal's wait for them can be watched.
//
// `--misbehave <kind>` makes it answer some requests the way a broken or hostile server does, to
// watch the application cope:
//   report-without-end    a finished read's report is a body that never ends
//   trickling-report      the report comes one byte every 5 s, without end
//   redirected-sign-in    signing in is redirected to another host (127.0.0.2), which reports on
//                         standard error whatever reaches it
//   error-without-end     signing in is refused with an error body that never ends
//   stream-burst          a job's event stream brings 100,000 progress frames at once, then ends
//   comment-flood         a job's event stream brings 2 MB of comment frames, then ends
//   slow-logout           a sign-out is answered (and its session ended) 20 s after it arrives
// or answers with replies grown far past what a sound service sends, each within the client's own
// cap on a reply (16 MiB), to watch the application stay responsive:
//   crowded-who-is-who    who is who (a job's snapshot while it waits for the answer) offers 50,000
//                         people: the file's own senders, then "Member 00001" and on
//   claim-flood           a measured answer (the job's ask) makes 50,000 claims (about 9 MB)
//   long-chat-answer      a report chat answer is 12 MiB of text with 20,000 suggested questions
//   read-flood            the list of reads holds 100,002 (about 13 MB), whatever limit was asked for
//   long-file-names       the list of reads holds ten, each file name 1.5 MiB long
//   long-account          signing in, signing up and the session answer with an e-mail, name and id
//                         of 4 MiB each
//   unbroken-analysis     the deep analysis streams 15 MiB of text without a line break

#include "StandInAccounts.h"
#include "StandInService.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

using qv::test::StandInReply;
using qv::test::StandInRequest;
using qv::test::StandInService;

const QStringList misbehaviours {QStringLiteral("report-without-end"), QStringLiteral("trickling-report"),
    QStringLiteral("redirected-sign-in"), QStringLiteral("error-without-end"), QStringLiteral("stream-burst"),
    QStringLiteral("comment-flood"), QStringLiteral("slow-logout")};

// How long "slow-logout" takes to answer a sign-out.
constexpr std::chrono::seconds slowLogout {20};

bool isReportFetch(const StandInRequest& request)
{
    static const QRegularExpression job(QStringLiteral("^/quorvel/job/[^/]+$"));
    return request.method == "GET" && job.match(request.path).hasMatch()
        && request.query.hasQueryItem(QStringLiteral("includeResults"));
}

bool isStream(const StandInRequest& request)
{
    static const QRegularExpression stream(QStringLiteral("^/quorvel/job/[^/]+/stream$"));
    return request.method == "GET" && stream.match(request.path).hasMatch();
}

// Installs `kind` on the service; `elsewhere` is the other host some misbehaviours send to.
void misbehave(const QString& kind, StandInService& service, StandInService& elsewhere)
{
    StandInService::Interceptor interceptor;
    if (kind == QLatin1String("report-without-end")) {
        interceptor = [](const StandInRequest& request) -> std::optional<StandInReply> {
            if (!isReportFetch(request))
                return std::nullopt;
            return StandInReply::endless(200, QByteArray(65536, ' '));
        };
    } else if (kind == QLatin1String("trickling-report")) {
        interceptor = [](const StandInRequest& request) -> std::optional<StandInReply> {
            if (!isReportFetch(request))
                return std::nullopt;
            return StandInReply::trickle(R"({"status":"completed","results":{)", std::chrono::seconds(5), true);
        };
    } else if (kind == QLatin1String("redirected-sign-in")) {
        const QUrl target = elsewhere.url(QStringLiteral("/login"));
        interceptor = [target](const StandInRequest& request) -> std::optional<StandInReply> {
            if (request.method != "POST" || request.path != QLatin1String("/login"))
                return std::nullopt;
            return StandInReply::redirect(307, target);
        };
        elsewhere.intercept([](const StandInRequest& request) -> std::optional<StandInReply> {
            std::fprintf(
                stderr, "The other host received %s %s\n", request.method.constData(), qPrintable(request.path));
            return StandInReply::json(200, R"({"user":{"id":"elsewhere"}})");
        });
    } else if (kind == QLatin1String("error-without-end")) {
        interceptor = [](const StandInRequest& request) -> std::optional<StandInReply> {
            if (request.method != "POST" || request.path != QLatin1String("/login"))
                return std::nullopt;
            return StandInReply::endless(400, QByteArray(65536, 'e'));
        };
    } else if (kind == QLatin1String("stream-burst") || kind == QLatin1String("comment-flood")) {
        const QByteArray body = kind == QLatin1String("stream-burst")
            ? QByteArray("data: {\"status\":\"processing\",\"progress\":1}\n\n").repeated(100000)
            : QByteArray(": still here\n\n").repeated(150000);
        interceptor = [body](const StandInRequest& request) -> std::optional<StandInReply> {
            if (!isStream(request))
                return std::nullopt;
            return StandInReply::text(200, body, "text/event-stream");
        };
    }
    service.intercept(std::move(interceptor));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QString kind;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--misbehave")); at >= 0) {
        kind = arguments.value(at + 1);
        if (!misbehaviours.contains(kind) && !qv::standin::StandInAccounts::grownKinds().contains(kind)) {
            std::fprintf(stderr, "--misbehave takes one of: %s\n",
                qPrintable((misbehaviours + qv::standin::StandInAccounts::grownKinds()).join(QStringLiteral(", "))));
            return 2;
        }
    }
    QFile sample(QStringLiteral(QV_SAMPLE_REPORT_PATH));
    if (!sample.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "The sample report could not be read from %s.\n", QV_SAMPLE_REPORT_PATH);
        return 1;
    }
    // A few seconds per step, so a person can watch a read move on and answer its question.
    qv::standin::StandInReads reads(sample.readAll());
    const QString withhold = QStringLiteral("--withhold-insights=");
    for (const QString& argument : QCoreApplication::arguments()) {
        if (argument.startsWith(withhold))
            reads.withholdInsights(argument.mid(withhold.size()).toInt());
    }
    qv::standin::StandInAccounts accounts(reads);
    StandInService service;
    accounts.install(service);
    std::unique_ptr<StandInService> elsewhere;
    if (accounts.grow(kind)) {
        std::fprintf(stderr, "Replies grown: %s\n", qPrintable(kind));
    } else if (kind == QLatin1String("slow-logout")) {
        accounts.holdLogouts([] { std::this_thread::sleep_for(slowLogout); });
    } else if (!kind.isEmpty()) {
        elsewhere = std::make_unique<StandInService>(QStringLiteral("127.0.0.2"));
        misbehave(kind, service, *elsewhere);
    }
    std::printf("%s\n", qPrintable(service.baseUrl().toString()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
