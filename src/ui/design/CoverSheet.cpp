#include "ui/design/CoverSheet.h"

#include "ui/design/FocusMark.h"
#include "ui/design/PlainWidgets.h"
#include "ui/design/Vitrel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QShortcut>
#include <QVBoxLayout>

namespace qv::VitrelUI {

CoverSheet* CoverSheet::present(QWidget* host, QWidget* content, std::function<void()> onDismiss)
{
    // The control the keyboard was on (the one that opened the sheet) has it back when the sheet closes.
    QWidget* focus = QApplication::focusWidget();
    const bool fromHost = focus && focus->window() == host->window();
    auto* sheet = new CoverSheet(host, content, std::move(onDismiss));
    if (fromHost)
        sheet->m_opener = Opener(focus);
    sheet->show();
    sheet->raise();
    // The keyboard starts on the content's first control, or on the sheet when it has none.
    if (!FocusMark::focusFirst(content))
        sheet->setFocus(Qt::OtherFocusReason);
    return sheet;
}

CoverSheet::CoverSheet(QWidget* host, QWidget* content, std::function<void()> onDismiss)
    : QWidget(host)
    , m_content(content)
    , m_onDismiss(std::move(onDismiss))
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Clicks that miss the content's controls stop here rather than reaching what lies under the sheet.
    setAttribute(Qt::WA_NoMousePropagation);
    // It holds the keyboard when nothing in it can, but is no stop of Tab: a stop that shows nothing.
    setFocusPolicy(Qt::ClickFocus);
    fillBackground(this, Vitrel::Palette::background);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    setGeometry(host->rect());
    host->installEventFilter(this);
    // Escape belongs to the sheet wherever the focus is in the window, as long as the sheet is up.
    if (m_onDismiss) {
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        escape->setContext(Qt::WindowShortcut);
        connect(escape, &QShortcut::activated, this, [this] { m_onDismiss(); });
    }
    // Deleting the content is one way for the presenter to end the sheet.
    connect(content, &QObject::destroyed, this, [this] { close(); });
}

CoverSheet::~CoverSheet()
{
    // The content goes with the sheet; its end must not close a sheet already being deleted.
    if (m_content)
        m_content->disconnect(this);
}

bool CoverSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

bool CoverSheet::focusNextPrevChild(bool next)
{
    QList<QWidget*> stops;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && !w->focusProxy())
            stops.append(w);
    if (stops.isEmpty())
        return true;
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    qsizetype to = 0;
    if (at < 0)
        to = next ? 0 : stops.size() - 1;
    else
        to = (at + (next ? 1 : stops.size() - 1)) % stops.size();
    QWidget* stop = stops.at(to);
    stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // The sheet moves the focus itself, past the scroll areas that would bring the stop into view.
    FocusMark::showInScrollAreas(stop);
    return true;
}

void CoverSheet::closeEvent(QCloseEvent* event)
{
    if (QWidget* host = parentWidget())
        host->removeEventFilter(this);
    QWidget::closeEvent(event);
    Q_EMIT closed();
    // After the host has heard of it, and so brought back in reach what lay under the sheet.
    m_opener.giveBack();
}

} // namespace qv::VitrelUI
