#include "ui/shell/ReportWindow.h"

#include "core/shell/AppAnalytics.h"
#include "ui/design/Vitrel.h"
#include "ui/shell/PlaceholderPage.h"
#include "ui/shell/ShellStyle.h"

#include <QBoxLayout>
#include <QShowEvent>

namespace qv {

ReportWindow::ReportWindow(const QString& jobId, QWidget* parent)
    : QWidget(parent)
    , m_jobId(jobId)
{
    const bool sample = jobId == QLatin1String(sampleJobId);
    setWindowTitle(windowTitleFor(jobId));
    setMinimumSize(sample ? kSampleMinimumSize : kMinimumSize);
    resize(sample ? kSampleDefaultSize : kDefaultSize);
    ShellStyle::fillBackground(this, Vitrel::Palette::background);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PlaceholderPage(sample ? QStringLiteral("Sample report") : QStringLiteral("Your read"),
        sample ? QStringLiteral("The sample report opens here once the reveal is part of this build.")
               : QStringLiteral("This read's report opens here once the reveal is part of this build."),
        this));
}

QString ReportWindow::windowTitleFor(const QString& jobId)
{
    return jobId == QLatin1String(sampleJobId) ? QStringLiteral("Sample report") : QStringLiteral("Quorvel");
}

void ReportWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        AppAnalytics::track(AppAnalytics::Milestone::readOpened);
}

} // namespace qv
