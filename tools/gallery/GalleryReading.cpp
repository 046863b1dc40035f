// The reading tabs' samples: the report page of the built-in sample report, of a sparse read and of an
// empty model; a new chat; the deep analysis before a run and a finished analysis's prose with every
// inline mark (and the block syntax and HTML it leaves as typed); the memory lane while it waits.
// States that need the service's replies are drawn by the views' tests (QV_SNAPSHOT_DIR).

#include "Gallery.h"
#include "GalleryWorkers.h"

#include "../../tests/ui/dossier/DossierFixtures.h"
#include "core/insights/DeepAnalysisModel.h"
#include "core/insights/MemoryLaneModel.h"
#include "core/insights/ReportChatModel.h"
#include "ui/design/PlainWidgets.h"
#include "ui/design/Vitrel.h"
#include "ui/reading/AnalysisProse.h"
#include "ui/reading/DeepAnalysisView.h"
#include "ui/reading/MemoryLaneView.h"
#include "ui/reading/ReportChatPanel.h"
#include "ui/reading/ReportDocumentView.h"

#include <QBoxLayout>

namespace qv::gallery {

namespace {

// `content` on the window's background with a margin, owning `owned` (the view's model).
QWidget* onBackground(QWidget* content, QObject* owned = nullptr, int margin = 24)
{
    auto* frame = new QWidget;
    VitrelUI::fillBackground(frame, Vitrel::Palette::background);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(content);
    if (owned)
        owned->setParent(frame);
    return frame;
}

QWidget* reportPage(const JobReport& job, double width)
{
    RevealModel* model = withPoolHeld([&] { return test::presentedModel(job, QStringLiteral("job-1")); });
    return onBackground(new ReportDocumentView(*model, width, {}), model, 0);
}

const char proseSample[] = "# A heading mark stays as typed\n"
                           "The thread runs **warm in the evenings** and *cooler* at work; `reply_rate` reads 0.62.\n"
                           "\n"
                           "1. A list number stays, and so does <b>raw HTML</b>.\n"
                           "> A quote mark stays. ~~Struck through~~ and [a web link](https://example.com) render; "
                           "[a file link](file:///etc/passwd) is only its text, and ![an image](file:///etc/passwd) "
                           "only its alt text.\n"
                           "```fence stays\n";

std::vector<Sample> readingSamples()
{
    std::vector<Sample> out;
    out.push_back(
        {QStringLiteral("reading-report-sample"), [] { return reportPage(ReportAPI::sample(), 1100); }, 1100});
    out.push_back({QStringLiteral("reading-report-sparse"),
        [] { return reportPage(test::jobWithResults(test::sparseResults()), 900); }, 900});
    out.push_back({QStringLiteral("reading-report-empty"),
        [] {
            auto* model = new RevealModel(QStringLiteral("job-0"));
            return onBackground(new ReportDocumentView(*model, 700, {}), model, 0);
        },
        700});
    out.push_back({QStringLiteral("reading-chat-new"),
        [] {
            auto* model = new ReportChatModel;
            return onBackground(new ReportChatPanel(*model, QStringLiteral("job-1"), 640), model);
        },
        688});
    out.push_back({QStringLiteral("reading-deep-idle"),
        [] {
            auto* model = new DeepAnalysisModel;
            return onBackground(new DeepAnalysisView(*model, QStringLiteral("job-1"), 1200, 0.6, 640), model);
        },
        688});
    out.push_back({QStringLiteral("reading-deep-prose"),
        [] {
            auto* prose = new AnalysisProse;
            prose->setText(QString::fromUtf8(proseSample));
            return onBackground(prose);
        },
        608});
    out.push_back({QStringLiteral("reading-memory-waiting"),
        [] {
            auto* model = new MemoryLaneModel;
            return onBackground(new MemoryLaneView(*model, 640, QStringLiteral("Sam")), model);
        },
        688});
    return out;
}

const GalleryPages pages(&readingSamples);
} // namespace

} // namespace qv::gallery
