#include "ui/design/SheetHost.h"

#include "ui/design/Vitrel.h"

#include <algorithm>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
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
    resize(size.width(), std::min(size.height(), availableHeightOver(parentWidget())));
    connect(this, &QDialog::finished, this, [this] { m_opener.giveBackOnceClosed(); });
    // Deleting the content is one way for the presenter to end the sheet.
    connect(content, &QObject::destroyed, this, [this] {
        m_closing = true;
        close();
    });
}

int SheetHost::availableHeightOver(const QWidget* owner)
{
    // Room for the title bar the window manager puts on the sheet.
    constexpr int frameAllowance = 40;
    int height = QWIDGETSIZE_MAX;
    if (owner) {
        height = owner->window()->height();
        if (const QScreen* screen = owner->window()->screen())
            height = std::min(height, screen->availableGeometry().height() - frameAllowance);
    }
    return std::max(height, 0);
}

int SheetHost::availableHeight(const QWidget* content)
{
    const QWidget* host = content->window();
    if (host == content || !host->parentWidget())
        return QWIDGETSIZE_MAX;
    return availableHeightOver(host->parentWidget());
}

void SheetHost::fitToContent(QWidget* content)
{
    QWidget* host = content->window();
    if (host == content)
        return;
    // The layout first takes the content's new size as its bounds, or the window could not shrink.
    if (QLayout* layout = host->layout())
        layout->activate();
    host->resize(host->width(), content->height());
}

void SheetHost::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter belong to the content's own default action, which the content binds for its
    // whole window, never to the dialog's search for a default push button. A key that reaches the
    // sheet has come up from the content, which ignored it: it is not handed back down, where it
    // would be ignored and come up again.
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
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
