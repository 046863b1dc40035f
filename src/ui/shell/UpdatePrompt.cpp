#include "ui/shell/UpdatePrompt.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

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
    QMessageBox box(parent);
    box.setTextFormat(Qt::PlainText);
    box.setText(messageText(version));
    box.setInformativeText(informativeText());
    QPushButton* open = box.addButton(QStringLiteral("Open Download Page"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
    box.setDefaultButton(open);
    if (QWidget* window = QApplication::activeWindow())
        window->activateWindow();
    box.exec();
    return box.clickedButton() == open;
}

} // namespace qv::UpdatePrompt
