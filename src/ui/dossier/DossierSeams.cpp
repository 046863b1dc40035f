/*
 * Fills a set of view factories with placeholders. Each lambda ignores the model and width it is
 * handed and returns a new note without a parent, which the caller must put into a layout or own
 * itself.
 */
#include "ui/dossier/DossierSeams.h"

#include "ui/design/EmptyNote.h"

namespace qv {

QWidget* DossierSeams::placeholder(const QString& what)
{
    auto* note = new VitrelUI::EmptyNote(what);
    note->setObjectName(QStringLiteral("placeholder"));
    return note;
}

DossierSeams DossierSeams::placeholders()
{
    DossierSeams seams;
    seams.reportPage = [](RevealModel&, double, std::function<void()>) {
        return placeholder(QStringLiteral("The report page will be shown here."));
    };
    seams.chatPanel = [](ReportChatModel&, const QString&, double) {
        return placeholder(QStringLiteral("The chat with your report will be shown here."));
    };
    seams.deepAnalysis = [](DeepAnalysisModel&, const QString&, std::optional<qint64>, std::optional<double>, double) {
        return placeholder(QStringLiteral("The deep analysis will be shown here."));
    };
    seams.memoryLane = [](MemoryLaneModel&, double, const QString&) {
        return placeholder(QStringLiteral("Memory Lane will be shown here."));
    };
    // The title goes in front of the sentence, so a title that ends in a full stop reads as a
    // sentence of its own.
    seams.signalLab = [](const SignalLabData&, const QString& title, const QString&, double) {
        return placeholder(title + QStringLiteral(" The signal lab will be shown here."));
    };
    seams.chartBuilder = [](const TimelineSeries&, double) {
        return placeholder(QStringLiteral("The chart builder will be shown here."));
    };
    return seams;
}

DossierSeams& DossierSeams::shared()
{
    // Built on the first call and then shared by reference, so a factory assigned through the
    // result is what later callers get.
    static DossierSeams seams = placeholders();
    return seams;
}

} // namespace qv
