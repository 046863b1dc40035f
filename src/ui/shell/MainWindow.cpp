#include "ui/shell/MainWindow.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qv {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Quorvel"));
    setMinimumSize(kMinimumSize);
    resize(kDefaultSize);

    auto* root = new QWidget(this);
    root->setObjectName(QStringLiteral("rootArea"));
    auto* layout = new QVBoxLayout(root);
    auto* mark = new QLabel(QStringLiteral("Quorvel"), root);
    mark->setObjectName(QStringLiteral("placeholderMark"));
    mark->setAlignment(Qt::AlignCenter);
    QFont font = mark->font();
    font.setPixelSize(30);
    font.setWeight(QFont::DemiBold);
    mark->setFont(font);
    mark->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(mark);
    setCentralWidget(root);
}

QWidget* MainWindow::rootArea() const
{
    return centralWidget();
}

} // namespace qv
