#include "ui/design/SheetHost.h"

#include "ui/design/Vitrel.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace qv::VitrelUI {

SheetHost* SheetHost::present(QWidget* anchor, QWidget* content, QSize size, std::function<void()> onDismiss)
{
    auto* sheet = new SheetHost(anchor, content, size, std::move(onDismiss));
    sheet->open();
    return sheet;
}

SheetHost::SheetHost(QWidget* anchor, QWidget* content, QSize size, std::function<void()> onDismiss)
    : QDialog(anchor ? anchor->window() : nullptr)
    , m_content(content)
    , m_onDismiss(std::move(onDismiss))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(content->windowTitle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    resize(size);
    // Deleting the content is one way for the presenter to end the sheet.
    connect(content, &QObject::destroyed, this, [this] {
        m_closing = true;
        close();
    });
}

void SheetHost::reject()
{
    if (m_onDismiss && !m_closing) {
        m_onDismiss();
        return;
    }
    QDialog::reject();
}

void SheetHost::closeEvent(QCloseEvent* event)
{
    // The window manager's close button acts like the content's cancel; close() from code closes.
    if (m_onDismiss && !m_closing && event->spontaneous()) {
        event->ignore();
        m_onDismiss();
        return;
    }
    // Closing from code ends the sheet: the dialog's own close would otherwise reject, and a
    // rejection is routed back to the content's cancel.
    m_closing = true;
    QDialog::closeEvent(event);
}

} // namespace qv::VitrelUI
