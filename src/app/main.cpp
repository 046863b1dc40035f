#include "core/util/BundleInfo.h"
#include "ui/design/DarkAppearance.h"
#include "ui/shell/MainWindow.h"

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

    qv::MainWindow window;
    window.show();
    return QApplication::exec();
}
