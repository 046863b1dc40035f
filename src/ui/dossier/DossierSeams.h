#pragma once

// Where the dossier gets the views that other areas build: the report page, the chat, deep-analysis
// and memory-lane panels, the signal lab and the chart builder. Each is a factory; until an area's
// view is wired in, its factory gives a plain placeholder that names what will stand there. The
// application sets the real factories once, on `shared()`, before any dossier opens.

#include "core/report/TimelineSeries.h"
#include "core/signallab/SignalLabData.h"

#include <functional>
#include <optional>

#include <QString>

class QWidget;

namespace qv {

class DeepAnalysisModel;
class MemoryLaneModel;
class ReportChatModel;
class RevealModel;

struct DossierSeams
{
    // The long-form report page over the whole model, at the dossier's full width; `onPlay` plays
    // the reveal.
    std::function<QWidget*(RevealModel& model, double width, std::function<void()> onPlay)> reportPage;
    std::function<QWidget*(ReportChatModel& chat, const QString& jobId, double width)> chatPanel;
    std::function<QWidget*(DeepAnalysisModel& model, const QString& jobId, std::optional<qint64> messageCount,
        std::optional<double> healthScore, double width)>
        deepAnalysis;
    std::function<QWidget*(MemoryLaneModel& model, double width, const QString& partnerName)> memoryLane;
    // The signal lab over the read's data, with its title and source line; default kicker, no
    // initial signals, not filling the height, not starting finished.
    std::function<QWidget*(const SignalLabData& data, const QString& title, const QString& source, double width)>
        signalLab;
    // The chart builder over the timeline, no close action, no initial selection.
    std::function<QWidget*(const TimelineSeries& timeline, double width)> chartBuilder;

    // Every factory set to its placeholder.
    static DossierSeams placeholders();
    // The factories every new dossier uses.
    static DossierSeams& shared();
    // A quiet box naming the view to come, as the placeholders show.
    static QWidget* placeholder(const QString& what);
};

} // namespace qv
