/*
 * Wraps one job's reveal in a widget: a RevealModel made from the supplied services, and a
 * RevealView that shows it. The constructor completes the reveal's services, then calls build(). A
 * close request closes a top-level window, but makes an embedded one build a new model and view.
 */
#include "ui/shell/ReportWindow.h"

#include "core/report/ReportAPI.h"
#include "core/shell/AppAnalytics.h"
#include "ui/design/FocusMark.h"
#include "ui/design/Vitrel.h"
#include "ui/reveal/RevealView.h"
#include "ui/shell/ShellStyle.h"

#include <QBoxLayout>
#include <QShowEvent>
#include <QTimer>

namespace qv {

ReportWindow::ReportWindow(const QString& jobId, QWidget* parent)
    : ReportWindow(jobId, Services(), parent)
{
}

ReportWindow::ReportWindow(const QString& jobId, Services services, QWidget* parent)
    : QWidget(parent)
    , m_jobId(jobId)
    , m_services(std::move(services))
{
    // What the reveal's own services leave unset comes from the window's; what they already set is
    // kept.
    if (!m_services.reveal.clock)
        m_services.reveal.clock = m_services.clock;
    if (!m_services.reveal.sleeper)
        m_services.reveal.sleeper = m_services.sleeper;
    if (!m_services.reveal.api)
        m_services.reveal.api = m_services.api;
    const bool sample = jobId == QLatin1String(sampleJobId);
    setWindowTitle(windowTitleFor(jobId));
    setMinimumSize(sample ? kSampleMinimumSize : kMinimumSize);
    resize(sample ? kSampleDefaultSize : kDefaultSize);
    ShellStyle::fillBackground(this, Vitrel::Palette::background);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
}

// Members are destroyed before the QWidget base deletes its children, so without the explicit
// delete the model would go first.
ReportWindow::~ReportWindow()
{
    // The views go before the model they read.
    delete m_view;
    m_view = nullptr;
}

void ReportWindow::build()
{
    // The old view has to go before the assignment below destroys the model it refers to.
    // References taken from model() or view() end here too.
    delete m_view;
    m_view = nullptr;
    const ReportAPI api = m_services.api ? ReportAPI(*m_services.api) : ReportAPI();
    m_model = std::make_unique<RevealModel>(m_jobId, api, m_services.clock ? *m_services.clock : Clock::system(),
        m_services.sleeper ? *m_services.sleeper : Sleeper::system(),
        m_services.settings ? *m_services.settings : Settings::shared());
    connect(m_model.get(), &RevealModel::windowTitleChanged, this, &ReportWindow::followTitle);
    m_view = new RevealView(*m_model, width(), m_services.reveal, this);
    connect(m_view, &RevealView::closeRequested, this, &ReportWindow::closeReveal);
    layout()->addWidget(m_view);
    // The signal reports only later changes, so the first title is fetched here.
    followTitle();
}

QString ReportWindow::windowTitleFor(const QString& jobId)
{
    return jobId == QLatin1String(sampleJobId) ? QStringLiteral("Sample report") : QStringLiteral("Quorvel");
}

void ReportWindow::followTitle()
{
    if (m_jobId != QLatin1String(sampleJobId))
        setWindowTitle(m_model->windowTitle());
}

void ReportWindow::closeReveal()
{
    if (isWindow()) {
        close();
        return;
    }
    // Inside the main window: start over once the button that asked has finished its click. The
    // keyboard on the reveal that goes goes into the one that replaces it, marked as it was.
    QTimer::singleShot(0, this, [this] {
        const VitrelUI::FocusMark::Keeper keeper(this);
        build();
        // A child added to a visible parent is not shown at once; it should be visible before the
        // keyboard is handed to it.
        if (m_view)
            m_view->show();
        keeper.handOver(m_view);
    });
}

void ReportWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window, and do
    // not count as opening a read.
    if (!event->spontaneous())
        AppAnalytics::track(AppAnalytics::Milestone::readOpened);
}

} // namespace qv
