#include "ui/design/FileDialogSize.h"

#include <algorithm>

#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>

namespace qv::VitrelUI::FileDialogSize {

QSize over(const QWidget* owner)
{
    // The window stays in sight around the dialog; the screen keeps room for the title bar.
    constexpr int windowMargin = 40;
    constexpr int frameAllowance = 40;
    QSize size = largest;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (owner) {
        const QWidget* window = owner->window();
        size = QSize(std::clamp(window->width() - 2 * windowMargin, smallest.width(), largest.width()),
            std::clamp(window->height() - 2 * windowMargin, smallest.height(), largest.height()));
        if (window->screen())
            screen = window->screen();
    }
    if (screen)
        size = size.boundedTo(screen->availableGeometry().size() - QSize(frameAllowance, frameAllowance));
    return size;
}

void apply(QFileDialog& dialog)
{
    dialog.resize(over(dialog.parentWidget()));
    // The detail list of Qt's own dialog; a desktop's native dialog has none and keeps its own shape.
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list)
        return;
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

} // namespace qv::VitrelUI::FileDialogSize
