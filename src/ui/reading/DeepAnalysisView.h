#pragma once

// The dossier's "Deep analysis" tab: says what the AI deep analysis does, starts and stops it, shows
// the analysis as paragraphs of inline Markdown while it streams in, offers a re-run and a copy of the
// raw text, and shows a failure as one sentence with a retry. Everything shown follows the model's
// state and text, so leaving the tab and coming back shows the same thing.

#include "core/insights/DeepAnalysisModel.h"

#include <optional>

#include <QPointer>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QLabel;

namespace qv {

class AnalysisProse;

namespace VitrelUI {
class EmptyNote;
class RowButton;
class SystemLabel;
} // namespace VitrelUI

class DeepAnalysisView : public QWidget
{
    Q_OBJECT

public:
    static constexpr char sectionNote[]
        = "A model reads your finished report — the rhythm of the thread, where it turned, and what each path "
          "forward looks like — and writes it out. Every other tab is measurement; this one is the read.";
    static constexpr char stoppedNote[] = "Stopped before completion. The text below is a partial response.";
    static constexpr char idleFootnote[] = "Takes under a minute on most reports. It reads the report that is "
                                           "already saved — nothing is uploaded again.";

    DeepAnalysisView(DeepAnalysisModel& model, QString jobId, std::optional<qint64> messageCount,
        std::optional<double> healthScore, double width, QWidget* parent = nullptr);

    AnalysisProse* prose() const { return m_prose; }
    // The running row's label: "Reading your report" or "Writing".
    QString runningLabel() const;

    // Copies the model's whole text, as received, to the clipboard as plain text.
    void copy() const;

private:
    void start();
    void showState();
    void showText();
    // The control a stage's Return would press: Run, Stop, Run it again or Try again.
    QWidget* stageControl(DeepAnalysisModel::State::Kind kind) const;

    QPointer<DeepAnalysisModel> m_model;
    QString m_jobId;
    std::optional<qint64> m_messageCount;
    std::optional<double> m_healthScore;

    QBoxLayout* m_content = nullptr;
    VitrelUI::EmptyNote* m_failedNote = nullptr;
    VitrelUI::RowButton* m_tryAgain = nullptr;
    QWidget* m_run = nullptr;
    VitrelUI::RowButton* m_stop = nullptr;
    VitrelUI::RowButton* m_again = nullptr;
    VitrelUI::EmptyNote* m_stoppedNote = nullptr;
    QWidget* m_idle = nullptr;
    QWidget* m_runningRow = nullptr;
    VitrelUI::SystemLabel* m_runningLabel = nullptr;
    QWidget* m_runningLedger = nullptr;
    AnalysisProse* m_prose = nullptr;
    QWidget* m_proseRow = nullptr;
    QWidget* m_resultRow = nullptr;
    DeepAnalysisModel::State::Kind m_shownKind = DeepAnalysisModel::State::Kind::idle;
};

} // namespace qv
