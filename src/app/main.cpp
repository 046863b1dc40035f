#include "QuorvelApp.h"
#include "core/api/QuorvelAPI.h"
#include "core/library/ReadTitles.h"
#include "core/sources/ThreadExporter.h"
#include "core/util/BundleInfo.h"
#include "platform/KeyringCookieStore.h"
#include "ui/design/DarkAppearance.h"
#include "ui/report/ReportViews.h"

#include <cstdio>
#include <memory>

#include <QApplication>
#include <QIcon>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The application writes no log of its own. Release builds also silence the toolkit's chatter
// (missing runtime folders, font fallbacks) unless QV_DEBUG is set; fatal messages still abort.
[[maybe_unused]] void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    static const bool verbose = qEnvironmentVariableIsSet("QV_DEBUG");
    if (type == QtFatalMsg || type == QtCriticalMsg || verbose)
        fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char* argv[])
{
#ifdef NDEBUG
    qInstallMessageHandler(quietMessages);
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationVersion(qv::BundleInfo::version());
    QApplication::setDesktopFileName(QStringLiteral("quorvel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quorvel.svg")));
    qv::applyDarkAppearance(app);
    // The names of reads started from Messages and Mail, as the user saw them, kept on this computer.
    qv::ReadTitles::shared().setPath(qv::ReadTitles::defaultPath());
    qv::ReportViews::install();
    // The signed-in session outlives a restart only in the desktop keyring.
    qv::QuorvelAPI::setSharedCookieStore(std::make_shared<qv::KeyringCookieStore>());
    // A run that was killed or crashed during a read left its transcript, a whole conversation,
    // behind; reads still running in another instance of the application keep theirs.
    (void)QtConcurrent::run(&qv::ThreadExporter::removeUnusedTranscripts);

    qv::QuorvelApp quorvel;
    quorvel.showMainWindow();
    return QApplication::exec();
}
