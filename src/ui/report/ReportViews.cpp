/*
 * Fills the view slots of the stage and the dossier with small factories for the concrete chart,
 * exhibit and reading widgets. Each factory captures nothing: it turns the caller's arguments into
 * one new widget, passes no parent and hands the widget back to be placed. The two stage views
 * that take progress come back paired with a setter from progressOf(), through which the caller
 * can go on driving them.
 */
#include "ui/report/ReportViews.h"

#include "core/util/Clock.h"
#include "ui/charts/ChartLabView.h"
#include "ui/charts/SceneChartView.h"
#include "ui/charts/SignalRibbonChart.h"
#include "ui/dossier/DossierSeams.h"
#include "ui/exhibits/SceneExhibitView.h"
#include "ui/reading/DeepAnalysisView.h"
#include "ui/reading/MemoryLaneView.h"
#include "ui/reading/ReportChatPanel.h"
#include "ui/reading/ReportDocumentView.h"
#include "ui/signallab/SignalLabView.h"
#include "ui/stage/StageViews.h"

#include <QPointer>

namespace qv::ReportViews {

namespace {

// A progress setter that outlives its view quietly.
template <typename View> std::function<void(double)> progressOf(View* view)
{
    // QPointer goes null when the view is destroyed, so the test has to run at each call rather
    // than once when the setter is made.
    return [guarded = QPointer<View>(view)](double progress) {
        if (guarded)
            guarded->setProgress(progress);
    };
}

} // namespace

void install()
{
    StageViews::setSceneChart([](const StageViews::SceneChartArgs& args) -> QWidget* {
        // A chart height of 0 or less asks for the default, while 240 is used as it stands; a null
        // clock falls back to the system clock.
        return new SceneChartView(args.scene, args.timeline, args.metrics, args.previous, args.sceneIndex,
            args.isStatic, args.chartHeight > 0 ? args.chartHeight : SceneChartView::defaultChartHeight,
            args.clock ? *args.clock : Clock::system());
    });
    StageViews::setRibbonChart([](const StageViews::RibbonArgs& args) {
        auto* chart = new SignalRibbonChart(
            args.playback, args.progress, args.height > 0 ? args.height : SignalRibbonChart::defaultHeight);
        return StageViews::ProgressView {chart, progressOf(chart)};
    });
    StageViews::setExhibit([](const StageViews::ExhibitArgs& args) {
        auto* exhibit = new SceneExhibitView(
            args.exhibit, args.names, args.provenance, args.chapter, args.progress, args.onOpenEvidence);
        return StageViews::ProgressView {exhibit, progressOf(exhibit)};
    });

    // Taken by reference: the slots set below are those of the shared object, and a second
    // install() would simply overwrite them.
    DossierSeams& dossier = DossierSeams::shared();
    // The unnamed double belongs to the slot's signature; this view is built without it.
    dossier.signalLab = [](const SignalLabData& data, const QString& title, const QString& source, double) -> QWidget* {
        SignalLabInputs inputs;
        inputs.title = title;
        // An empty source leaves the default of inputs.source in place instead of overwriting it
        // with empty text.
        if (!source.isEmpty())
            inputs.source = source;
        return new SignalLabView(data, inputs);
    };
    // The page holds the model by plain pointer, so the model has to outlive it.
    dossier.reportPage = [](RevealModel& model, double width, std::function<void()> onPlay) -> QWidget* {
        return new ReportDocumentView(model, width, std::move(onPlay));
    };
    dossier.chatPanel = [](ReportChatModel& chat, const QString& jobId, double width) -> QWidget* {
        return new ReportChatPanel(chat, jobId, width);
    };
    dossier.deepAnalysis = [](DeepAnalysisModel& model, const QString& jobId, std::optional<qint64> messageCount,
                               std::optional<double> healthScore, double width) -> QWidget* {
        return new DeepAnalysisView(model, jobId, messageCount, healthScore, width);
    };
    dossier.memoryLane = [](MemoryLaneModel& model, double width, const QString& partner) -> QWidget* {
        return new MemoryLaneView(model, width, partner);
    };
    dossier.chartBuilder
        = [](const TimelineSeries& timeline, double width) -> QWidget* { return new ChartLabView(timeline, width); };
}

} // namespace qv::ReportViews
