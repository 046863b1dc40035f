/*
 * Titles and sizes the main window and fills it with a RootView built from the given environment,
 * which the window owns as central widget.
 */
#include "ui/shell/MainWindow.h"

namespace qv {

MainWindow::MainWindow(RootView::Environment environment, QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Quorvel"));
    setMinimumSize(kMinimumSize);
    resize(kDefaultSize);
    m_root = new RootView(std::move(environment), this);
    m_root->setObjectName(QStringLiteral("rootArea"));
    setCentralWidget(m_root);
}

QWidget* MainWindow::rootArea() const
{
    return centralWidget();
}

} // namespace qv
