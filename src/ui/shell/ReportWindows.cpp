#include "ui/shell/ReportWindows.h"

#include "ui/reveal/RevealView.h"
#include "ui/shell/RootView.h"

#include <QApplication>
#include <QEvent>

namespace qv {

namespace {

void raise(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

ReportWindows::ReportWindows(std::function<void(QWidget*)> prepare, ReportWindow::Services services, QObject* parent)
    : QObject(parent)
    , m_prepare(std::move(prepare))
    , m_services(std::move(services))
{
}

ReportWindows::~ReportWindows()
{
    for (const QPointer<ReportWindow>& window : std::as_const(m_reads))
        delete window.data();
    delete m_sample.data();
}

void ReportWindows::follow(RootView& root)
{
    connect(&root, &RootView::openReportWindow, this, &ReportWindows::open);
    connect(&root, &RootView::sampleWindowRequested, this, &ReportWindows::openSample);
    connect(&root, &RootView::accountEnded, this, &ReportWindows::closeReads);
}

ReportWindow* ReportWindows::open(const QString& jobId)
{
    if (jobId.isEmpty())
        return nullptr;
    if (QPointer<ReportWindow> open = m_reads.value(jobId)) {
        rememberOpener(open);
        raise(open);
        return open;
    }
    auto* window = new ReportWindow(jobId, m_services);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (m_prepare)
        m_prepare(window);
    m_reads.insert(jobId, window);
    rememberOpener(window);
    raise(window);
    startKeyboard(window);
    return window;
}

ReportWindow* ReportWindows::openSample()
{
    const bool made = !m_sample;
    if (made) {
        m_sample = new ReportWindow(QString::fromLatin1(ReportWindow::sampleJobId), m_services);
        m_sample->setAttribute(Qt::WA_DeleteOnClose);
        if (m_prepare)
            m_prepare(m_sample);
    }
    rememberOpener(m_sample);
    raise(m_sample);
    if (made)
        startKeyboard(m_sample);
    return m_sample;
}

void ReportWindows::startKeyboard(ReportWindow* window)
{
    // Marked when the control that opened it was: the user came by key.
    if (RevealView* view = window->view())
        view->takeKeyboard(m_openers.value(window).isMarked());
}

void ReportWindows::rememberOpener(ReportWindow* window)
{
    // Asked from inside the window itself (its own menu), nothing outside it opened it.
    QWidget* focused = QApplication::focusWidget();
    if (focused && window->isAncestorOf(focused))
        return;
    if (!m_openers.contains(window)) {
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, [this, window] { m_openers.remove(window); });
    }
    m_openers.insert(window, VitrelUI::Opener(focused));
}

bool ReportWindows::eventFilter(QObject* watched, QEvent* event)
{
    // The window in front closes: once it is gone, the control that opened it has the keyboard again
    // (not the first control of the window under it, where counted Tabs would reach something else).
    if (event->type() == QEvent::Close && m_openers.contains(watched)
        && static_cast<QWidget*>(watched)->isActiveWindow()) {
        m_openers.value(watched).giveBackOnceClosed();
    }
    return QObject::eventFilter(watched, event);
}

QList<ReportWindow*> ReportWindows::reads() const
{
    QList<ReportWindow*> open;
    for (const QPointer<ReportWindow>& window : m_reads) {
        if (window)
            open.append(window);
    }
    return open;
}

ReportWindow* ReportWindows::read(const QString& jobId) const
{
    return m_reads.value(jobId);
}

void ReportWindows::closeReads()
{
    const QHash<QString, QPointer<ReportWindow>> reads = std::exchange(m_reads, {});
    for (const QPointer<ReportWindow>& window : reads) {
        // Closed, not deleted here: this may run inside one of the window's own actions.
        if (window)
            window->close();
    }
}

} // namespace qv
