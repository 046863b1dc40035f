/*
 * Asks in a modal box whether to open the download page for a newer version and returns the
 * answer; acting on a yes is left to the caller.
 */
#include "ui/shell/UpdatePrompt.h"

#include "ui/design/Alert.h"

#include <QAbstractButton>
#include <QApplication>

namespace qv::UpdatePrompt {

QString messageText(const QString& version)
{
    return QStringLiteral("Quorvel ") + version + QStringLiteral(" is available");
}

QString informativeText()
{
    return QStringLiteral("Get it from the download page for the latest fixes. Any read already running keeps going "
                          "on our servers.");
}

bool ask(const QString& version, QWidget* parent)
{
    VitrelUI::Alert box(messageText(version), informativeText(), parent);
    box.addButton(QStringLiteral("Later"), VitrelUI::Alert::Role::cancel);
    QAbstractButton* open = box.addButton(QStringLiteral("Open Download Page"), VitrelUI::Alert::Role::accept);
    box.setDefaultButton(open);
    if (QWidget* window = QApplication::activeWindow())
        window->activateWindow();
    box.exec();
    // Compared by button, so any result other than the download button, Later included, counts as
    // no.
    return box.clickedButton() == open;
}

} // namespace qv::UpdatePrompt
