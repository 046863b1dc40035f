#include "core/api/QuorvelAPI.h"
#include "core/util/BundleInfo.h"
#include "platform/KeyringCookieStore.h"
#include "ui/design/AppPalette.h"
#include "ui/shell/MainWindow.h"

#include <memory>

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationVersion(qv::BundleInfo::version());
    QApplication::setDesktopFileName(QStringLiteral("quorvel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quorvel.svg")));
    qv::applyDarkAppearance(app);
    // The signed-in session outlives a restart only in the desktop keyring.
    qv::QuorvelAPI::setSharedCookieStore(std::make_shared<qv::KeyringCookieStore>());

    qv::MainWindow window;
    window.show();
    return QApplication::exec();
}
