// qv_key_walk [--seed N] [--seeds K] [--seconds S] [--busy-ms MS] [--fail-busy-ms MS] [--steps-dir DIR]
//             [--keep-steps] [--verbose] [--focus-check [--focus-fail] [--findings FILE]]
// qv_key_walk --replay FILE [--seconds S]
//
// Opens the real application in this process, offscreen, against the stand-in service (the whole
// life of a read: upload, job, who is who, report and its tabs) with the fixture Library in a scratch
// home, and walks it: every screen and sheet, every key a user may press, every enabled button, in an
// order drawn from the seed, for S seconds per seed (K seeds from N on), animations and timers
// running in real time. It ends on a crash, a sanitizer report, or a turn of the window thread that
// took more than --fail-busy-ms of that thread's CPU time (300 unless given; turns over --busy-ms are
// reported either way). The thread's own CPU time is measured, not the time on the clock, so a busy
// machine does not make a turn look long.
//
// Every step is written to DIR/key-walk-seed-N.steps as it is taken (the current folder unless
// given); the file stays when a walk fails (or with --keep-steps) and --replay takes the same steps
// again, at the same times. At the end of each seed one line gives its counts: the screens visited
// (of the list the walk sets out for), keys pressed, clicks, navigation steps, the quits, closed main
// windows and sign-outs it came back from, the longest turn and the time.
//
// With --focus-check, every screen and sheet the walk reaches (and every sheet, dialog and popover it
// opens) is also walked by Tab and Shift+Tab once it has settled, and the buttons Tab reaches have
// their Return, Enter and Space compared with their click, one button at a time as the walk goes on
// (FocusCheck.h); so do the places a view paints that answer a click (Tab reaches each, or a control
// standing for it, and Return or Space there opens what a click opens). After every press the walk makes,
// where the focus went is looked at (FocusMove.h), and a stage with a default action has its Return
// pressed where it put the focus. Each finding is printed as it is found (and appended to FILE with
// --findings); at the end a table gives the counts per screen. The findings fail the run only with
// --focus-fail.
//
// Nothing of the user's is touched: HOME and the XDG folders point into a scratch folder that goes
// with the walk, the session lives in memory, no desktop bus is reached, addresses are handed to a
// stand-in xdg-open that opens nothing, and the network goes no further than this computer.

#include "FixtureLibrary.h"
#include "FocusCheck.h"
#include "KeyWalk.h"
#include "QuorvelApp.h"
#include "StandInAccounts.h"
#include "StandInReads.h"
#include "StandInService.h"

#include "core/library/ReadTitles.h"
#include "ui/design/DarkAppearance.h"
#include "ui/report/ReportViews.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <glib.h>
#include <memory>
#include <set>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#define QV_KEY_WALK_SANITIZED 1
#endif

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QNetworkProxyFactory>
#include <QSet>
#include <QTemporaryDir>
#include <QThreadPool>

namespace {

using namespace qv;

// A turn of the window thread longer than this, in ms of its CPU time, is reported and ends the walk.
constexpr double defaultBusyMs = 300;
constexpr double defaultSeconds = 60;

// Requests go to this computer only: the stand-in answers; anything else (the update check, a page
// of the product's site) fails at once at a proxy that is not there.
class LoopbackOnly : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        const QString host = query.peerHostName();
        if (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost"))
            return {QNetworkProxy::NoProxy};
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9)};
    }
};

// Takes the addresses the application opens through the toolkit, so no browser starts.
class UrlSink : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void open(const QUrl&) { }
};

volatile sig_atomic_t noted = 0;

void writeCrashNote()
{
    if (noted)
        return;
    noted = 1;
    const char* note = keywalk::crashNoteText();
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, note, std::strlen(note));
}

#ifndef QV_KEY_WALK_SANITIZED
void onFatalSignal(int fatal)
{
    writeCrashNote();
    std::signal(fatal, SIG_DFL);
    std::raise(fatal);
}
#endif

// HOME, the XDG folders and PATH's xdg-open point into `scratch`; no desktop bus is reached.
void keepToScratch(const QString& scratch)
{
    for (const char* folder : {"config", "data", "cache", "state", "runtime", "bin", "saved"})
        QDir(scratch).mkpath(QString::fromLatin1(folder));
    QFile::setPermissions(scratch + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", scratch.toUtf8());
    qputenv("XDG_CONFIG_HOME", (scratch + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (scratch + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (scratch + QStringLiteral("/cache")).toUtf8());
    qputenv("XDG_STATE_HOME", (scratch + QStringLiteral("/state")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (scratch + QStringLiteral("/runtime")).toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + scratch + QStringLiteral("/no-bus")).toUtf8());
    qunsetenv("QV_API_BASE_URL");
    QFile opener(scratch + QStringLiteral("/bin/xdg-open"));
    if (opener.open(QIODevice::WriteOnly)) {
        opener.write("#!/bin/sh\nexit 0\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("PATH", (scratch + QStringLiteral("/bin:") + qEnvironmentVariable("PATH")).toUtf8());
}

// An export from a phone: two people over a few weeks, in the "stamp - Sender: text" form.
QString writeExport(const QString& scratch)
{
    const QString path = scratch + QStringLiteral("/exports/Chat with Riley.txt");
    QDir(scratch).mkpath(QStringLiteral("exports"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return path;
    static const char* const lines[] = {"are you still up?", "yes! how was the thing", "long. I miss you",
        "miss you too, call tomorrow?", "sorry about earlier", "it's ok, thank you for saying it", "dinner friday?",
        "always", "that was the best night", "love you"};
    const QDateTime start(QDate(2025, 3, 2), QTime(21, 4));
    for (int i = 0; i < 240; ++i) {
        const QDateTime at = start.addSecs(qint64(i) * 5417);
        const char* sender = i % 3 == 1 ? "Riley" : "Sam";
        file.write(QStringLiteral("%1 - %2: %3\n")
                       .arg(at.toString(QStringLiteral("M/d/yy, h:mm AP")), QString::fromLatin1(sender),
                           QString::fromLatin1(lines[i % 10]))
                       .toUtf8());
    }
    return path;
}

QString valueOf(const QStringList& arguments, const QString& name, const QString& fallback = {})
{
    const qsizetype at = arguments.indexOf(name);
    return at > 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : fallback;
}

#ifdef QV_KEY_WALK_SANITIZED
// The threads of this process other than the caller, each with whether it runs (or may run) now.
std::set<std::pair<long, bool>> otherThreads()
{
    std::set<std::pair<long, bool>> threads;
    const long self = long(gettid());
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return threads;
    while (const dirent* entry = readdir(tasks)) {
        const long tid = std::strtol(entry->d_name, nullptr, 10);
        if (tid <= 0 || tid == self)
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/task/%ld/stat", tid);
        FILE* stat = std::fopen(path, "re");
        if (!stat)
            continue;
        char line[512] = {};
        const bool read = std::fgets(line, sizeof line, stat) != nullptr;
        std::fclose(stat);
        // The state follows the name in parentheses, which may hold spaces or parentheses itself.
        const char* state = read ? std::strrchr(line, ')') : nullptr;
        const bool runs = !state || state[1] != ' ' || (state[2] != 'S' && state[2] != 'D' && state[2] != 'I');
        threads.insert({tid, runs});
    }
    closedir(tasks);
    return threads;
}

// Waits until no other thread starts, ends or runs: the toolkit's threads end detached after their
// owner stopped waiting for them, and one still on its way out as the leak check stops every thread
// can crash the checker's tracer (a rare abort with no report). Given up after a while: the check
// runs then all the same.
void waitForQuietThreads()
{
    constexpr int stillTimes = 5;
    constexpr auto pause = std::chrono::milliseconds(20);
    constexpr int mostWaits = 1500;
    std::set<std::pair<long, bool>> last = otherThreads();
    int still = 0;
    for (int wait = 0; wait < mostWaits && still < stillTimes; ++wait) {
        std::this_thread::sleep_for(pause);
        std::set<std::pair<long, bool>> now = otherThreads();
        const bool quiet = now == last
            && std::none_of(
                now.cbegin(), now.cend(), [](const std::pair<long, bool>& thread) { return thread.second; });
        still = quiet ? still + 1 : 0;
        last = std::move(now);
    }
    if (still < stillTimes)
        std::fprintf(stderr, "key-walk: other threads still came, went or ran before the leak check\n");
}
#endif

int walk(int argc, char* argv[]);

} // namespace

#ifdef QV_KEY_WALK_SANITIZED
// The runtime's reading of a dynamic TLS block takes a block that happens to start at a certain offset
// in its page for an old C library's, and reads a made-up range before it: the checker's tracer then
// dies on it now and then (a crash with no report). Without it the blocks are still found, as the heap
// blocks the thread's own TLS points at, and scanned as such.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

int main(int argc, char* argv[])
{
    const int result = walk(argc, argv);
#ifdef QV_KEY_WALK_SANITIZED
    // Everything the walks made is gone now, the application object too, and with it the pool of threads
    // it waited for. The leak check runs here, once no thread comes or goes, not at exit, where the
    // toolkit's global objects end their threads as the checker stops them all; nothing the walks left is
    // freed after this point, so it sees all of it.
    g_thread_pool_stop_unused_threads();
    waitForQuietThreads();
    __lsan_do_leak_check();
#endif
    return result;
}

namespace {

int walk(int argc, char* argv[])
{
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fprintf(stderr, "key-walk: no scratch folder could be made\n");
        return 2;
    }
    keepToScratch(scratch.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The toolkit's own dispatcher, which says when the thread wakes for each turn.
    qputenv("QT_NO_GLIB", "1");
#ifdef QV_KEY_WALK_SANITIZED
    __sanitizer_set_death_callback(writeCrashNote);
    // The leak check at exit stops every thread; one that ends on its own idle timer at that moment can
    // crash the checker's tracer (a rare abort with no report). Idle pool threads here wait instead of ending.
    g_thread_pool_set_max_idle_time(0);
#else
    for (int fatal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        std::signal(fatal, onFatalSignal);
#endif

    QApplication app(argc, argv);
#ifdef QV_KEY_WALK_SANITIZED
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
#endif
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QApplication::setDesktopFileName(QStringLiteral("quorvel"));
    applyDarkAppearance(app);
    ReadTitles::shared().setPath(ReadTitles::defaultPath());
    ReportViews::install();
    QNetworkProxyFactory::setApplicationProxyFactory(new LoopbackOnly);
    UrlSink urls;
    for (const char* scheme : {"http", "https", "file", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &urls, "open");

    const QStringList arguments = QCoreApplication::arguments();
    bool ok = true;
    keywalk::Options options;
    options.seed = valueOf(arguments, QStringLiteral("--seed"), QString::number(QDateTime::currentMSecsSinceEpoch()))
                       .toULongLong(&ok);
    const int seeds = valueOf(arguments, QStringLiteral("--seeds"), QStringLiteral("1")).toInt();
    options.seconds = valueOf(arguments, QStringLiteral("--seconds"), QString::number(defaultSeconds)).toDouble();
    options.reportBusyMs = valueOf(arguments, QStringLiteral("--busy-ms"), QString::number(defaultBusyMs)).toDouble();
    options.failBusyMs
        = valueOf(arguments, QStringLiteral("--fail-busy-ms"), QString::number(options.reportBusyMs)).toDouble();
    options.replayPath = valueOf(arguments, QStringLiteral("--replay"));
    options.verbose = arguments.contains(QStringLiteral("--verbose"));
    options.focusCheck = arguments.contains(QStringLiteral("--focus-check"));
    const bool focusFail = arguments.contains(QStringLiteral("--focus-fail"));
    keywalk::FocusReport::shared().setFindingsPath(valueOf(arguments, QStringLiteral("--findings")));
    const QString stepsDir = valueOf(arguments, QStringLiteral("--steps-dir"), QDir::currentPath());
    const bool keepSteps = arguments.contains(QStringLiteral("--keep-steps"));
    if (!ok || seeds < 1 || options.seconds <= 0 || options.reportBusyMs <= 0) {
        std::fprintf(stderr,
            "usage: qv_key_walk [--seed N] [--seeds K] [--seconds S] [--busy-ms MS] [--fail-busy-ms MS] "
            "[--steps-dir DIR] [--keep-steps] [--verbose] [--focus-check [--focus-fail] [--findings FILE]] | --replay "
            "FILE\n");
        return 2;
    }

    try {
        fixture::writeLibrary(scratch.path(), fixture::Options());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "key-walk: the fixture Library could not be written: %s\n", error.what());
        return 2;
    }
    options.exportFile = writeExport(scratch.path());
    options.saveFolder = scratch.filePath(QStringLiteral("saved"));

    QFile sample(QStringLiteral(QV_SAMPLE_REPORT_PATH));
    if (!sample.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "key-walk: the sample report could not be read from %s\n", QV_SAMPLE_REPORT_PATH);
        return 2;
    }
    standin::StandInReads reads(sample.readAll(), standin::StandInReads::Timings::fast());
    standin::StandInAccounts accounts(reads);
    test::StandInService service;
    accounts.install(service);
    qputenv("QV_API_BASE_URL", service.baseUrl().toString().toUtf8());

    keywalk::Counts total;
    int failed = 0;
    QSet<QString> visited;
    for (int run = 0; run < (options.replayPath.isEmpty() ? seeds : 1); ++run) {
        keywalk::Options one = options;
        one.seed = options.seed + quint64(run);
        one.stepsPath = QDir(stepsDir).filePath(QStringLiteral("key-walk-seed-%1.steps").arg(one.seed));
        if (!one.replayPath.isEmpty())
            one.stepsPath = QDir(stepsDir).filePath(QStringLiteral("key-walk-replay.steps"));
        std::printf("key-walk: seed %llu for %.0f s; steps in %s\n", static_cast<unsigned long long>(one.seed),
            one.seconds, qPrintable(one.stepsPath));
        std::fflush(stdout);
        keywalk::KeyWalk walk(one);
        const keywalk::Counts counts = walk.run();
        QStringList missing;
        for (const QString& screen : keywalk::KeyWalk::screens())
            if (!counts.visited.contains(screen))
                missing << screen;
        int listed = 0;
        for (const QString& screen : counts.visited) {
            visited.insert(screen);
            listed += keywalk::KeyWalk::screens().contains(screen) ? 1 : 0;
        }
        std::printf("key-walk: seed %llu: %s; %.0f s, screens %d of %lld%s, keys %d, clicks %d, navigation steps "
                    "%d, quits %d, main window closed %d, sign-outs %d, sign-ins %d, busy turns %d, longest turn "
                    "%.0f ms\n",
            static_cast<unsigned long long>(one.seed),
            counts.failure.isEmpty() ? "ran its time" : qPrintable(QStringLiteral("FAILED: ") + counts.failure),
            counts.seconds, listed, static_cast<long long>(keywalk::KeyWalk::screens().size()),
            missing.isEmpty()
                ? ""
                : qPrintable(QStringLiteral(" (not reached: ") + missing.join(QStringLiteral(", ")) + QLatin1Char(')')),
            counts.keys, counts.clicks, counts.navigations, counts.quits, counts.mainWindowCloses, counts.signOuts,
            counts.signIns, counts.busyTurns, counts.longestTurnMs);
        std::fflush(stdout);
        total.keys += counts.keys;
        total.clicks += counts.clicks;
        total.seconds += counts.seconds;
        total.busyTurns += counts.busyTurns;
        total.longestTurnMs = std::max(total.longestTurnMs, counts.longestTurnMs);
        if (!counts.failure.isEmpty()) {
            ++failed;
            std::printf("key-walk: replay with: qv_key_walk --replay %s\n", qPrintable(one.stepsPath));
            break;
        }
        if (!keepSteps)
            QFile::remove(one.stepsPath);
    }
    int listed = 0;
    for (const QString& screen : visited)
        listed += keywalk::KeyWalk::screens().contains(screen) ? 1 : 0;
    std::printf("key-walk: all seeds: screens %d of %lld, keys %d, clicks %d, busy turns %d, longest turn %.0f ms, "
                "%.0f s\n",
        listed, static_cast<long long>(keywalk::KeyWalk::screens().size()), total.keys, total.clicks, total.busyTurns,
        total.longestTurnMs, total.seconds);
    if (options.focusCheck) {
        const keywalk::FocusReport& focus = keywalk::FocusReport::shared();
        std::printf("key-walk: focus check, per screen:\n%s\nkey-walk: focus check: %d findings%s\n",
            qPrintable(focus.table()), focus.findings(),
            focus.findings() && focusFail ? " (they fail the run)"
                : focus.findings()        ? " (reported only)"
                                          : "");
        if (focusFail && focus.findings())
            ++failed;
    }
    for (const char* scheme : {"http", "https", "file", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    keywalk::noteEnd();
    // No event loop runs any more: what still waits on a reply is not woken into what goes now.
    keywalk::KeyWalk::retired().clear();
    return failed ? 1 : 0;
}

} // namespace

#include "main.moc"
