#include "ui/shell/ReportWindows.h"

#include "ui/shell/RootView.h"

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
        raise(open);
        return open;
    }
    auto* window = new ReportWindow(jobId, m_services);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (m_prepare)
        m_prepare(window);
    m_reads.insert(jobId, window);
    raise(window);
    return window;
}

ReportWindow* ReportWindows::openSample()
{
    if (!m_sample) {
        m_sample = new ReportWindow(QString::fromLatin1(ReportWindow::sampleJobId), m_services);
        m_sample->setAttribute(Qt::WA_DeleteOnClose);
        if (m_prepare)
            m_prepare(m_sample);
    }
    raise(m_sample);
    return m_sample;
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
