#include "platform/UrlOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace qv {

namespace {

// How long an xdg-open is watched for a refusal; one still running then has found its application.
constexpr int watchMs = 20000;

std::function<void(const QUrl&)>& lateRefusal()
{
    static std::function<void(const QUrl&)> handler;
    return handler;
}

// xdg-open says by its exit status whether an application took the address; the toolkit's own
// opener only says whether xdg-open started. It runs behind a shell so that the application it
// starts outlives this process, whatever becomes of the watch.
bool openWithXdgOpen(const QString& xdgOpen, const QUrl& url)
{
    // The application owns the watch, so one still running when the application ends goes with it
    // (the shell behind it only; what xdg-open started stays).
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(QStringLiteral("/bin/sh"));
    process->setArguments({QStringLiteral("-c"), QStringLiteral("\"$0\" \"$1\" </dev/null >/dev/null 2>&1 & wait $!"),
        xdgOpen, url.toString(QUrl::FullyEncoded)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, [process, url](int code, QProcess::ExitStatus status) {
        if (status == QProcess::NormalExit && code != 0 && lateRefusal())
            lateRefusal()(url);
        process->deleteLater();
    });
    process->start();
    if (!process->waitForStarted(3000)) {
        delete process;
        return false;
    }
    QTimer::singleShot(watchMs, process, [process] {
        QObject::disconnect(process, &QProcess::finished, nullptr, nullptr);
        process->deleteLater();
    });
    return true;
}

} // namespace

UrlOpener systemUrlOpener()
{
    return [](const QUrl& url) {
        const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        return xdgOpen.isEmpty() ? QDesktopServices::openUrl(url) : openWithXdgOpen(xdgOpen, url);
    };
}

void setLateRefusalHandler(std::function<void(const QUrl&)> handler)
{
    lateRefusal() = std::move(handler);
}

QString shownAddress(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
}

QString refusedSentence(const QUrl& url)
{
    if (url.isLocalFile())
        return QStringLiteral("This desktop could not open the folder %1 \u2014 copy its path to open it in your "
                              "file manager.")
            .arg(shownAddress(url));
    return QStringLiteral("This desktop could not open %1 \u2014 copy the address to open it in your browser.")
        .arg(shownAddress(url));
}

} // namespace qv
