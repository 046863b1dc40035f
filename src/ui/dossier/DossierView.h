#pragma once

// The eight-tab reader of one finished report inside the report window: the tab rail with the play
// button, the selected tab's panel at the width it is given, and the three models that talk to the
// service (chat, deep analysis, memory lane), made once and kept while the dossier lives so that
// switching tabs keeps what they hold. An evidence focus from the reveal opens the evidence tab.
//
// Every tab draws from the reveal model; the panel is rebuilt when the model's report changes.
// Lives on the GUI thread.

#include "core/insights/DossierSection.h"
#include "core/insights/EvidenceFocus.h"
#include "core/reveal/RevealModel.h"
#include "ui/dossier/DossierSeams.h"

#include <memory>
#include <optional>

#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace qv {

class DeepAnalysisModel;
class MemoryLaneModel;
class QuorvelAPI;
class ReportChatModel;

class DossierView : public QWidget
{
    Q_OBJECT

public:
    using Section = DossierSection;

    struct Options
    {
        // The measurement whose evidence the user asked for.
        std::optional<EvidenceFocus> focus;
        // Whether the dossier scrolls by itself; otherwise it takes its natural height.
        bool scrollable = true;
        Section initialSection = Section::overview;
        // The client of the service models; the shared one when none is given.
        QuorvelAPI* api = nullptr;
        // The views of other areas; DossierSeams::shared() when none are given.
        std::optional<DossierSeams> seams;
    };

    static constexpr const char* chatCardTitle = "Chat with your chat history";
    static constexpr const char* chatCardNote
        = "Ask this conversation anything. Answers come from your own measurements.";
    static constexpr const char* noTimelineNote
        = "There is nothing to chart here \u2014 this export came without dates on "
          "the messages, so there is no timeline to draw.";
    static constexpr const char* signalLabSource = "Every message in this read, measured for both of you";
    // The built-in sample is read from the application's own resources and asks the service for
    // nothing; these two tabs say why they hold nothing there.
    static constexpr const char* sampleDeepAnalysisNote
        = "The deep analysis is written for your own reads, so the sample report does not have one.";
    static constexpr const char* sampleMemoryLaneNote
        = "Memory Lane is written for your own reads, so the sample report does not have one.";

    DossierView(RevealModel& model, double width, QWidget* parent = nullptr);
    DossierView(RevealModel& model, double width, Options options, QWidget* parent = nullptr);
    ~DossierView() override;

    RevealModel& model() const { return *m_model; }
    Section section() const { return m_section; }
    // The tabs in the rail: seven for the built-in sample report, eight otherwise.
    QList<Section> sections() const;
    double width() const { return m_width; }
    double narrowWidth() const;
    double wideWidth() const;
    const std::optional<EvidenceFocus>& evidenceFocus() const { return m_focus; }

    ReportChatModel& chat() const { return *m_chat; }
    DeepAnalysisModel& deepAnalysis() const { return *m_deepAnalysis; }
    MemoryLaneModel& memoryLane() const { return *m_memoryLane; }

    // The panel of the selected tab.
    QWidget* panel() const { return m_panel; }
    // The rail's button of a tab; none for a tab not in the rail.
    QAbstractButton* railButton(Section section) const;
    // The play button; none when the report has no scenes.
    QAbstractButton* playButton() const;

    // Selects a tab as the rail does.
    void select(Section section);
    // A new focus opens the evidence tab; clearing it keeps the tab.
    void setEvidenceFocus(std::optional<EvidenceFocus> focus);
    // The width the dossier lays its panels out for.
    void setWidth(double width);

Q_SIGNALS:
    // Leave the dossier and play the reveal.
    void playRequested();
    // The evidence panel dropped the focus.
    void clearFocusRequested();
    void sectionChanged(qv::DossierSection section);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildRail();
    enum class KeepScroll { no, yes };
    void rebuildPanel(KeepScroll keepScroll = KeepScroll::no);
    void fitPanel(double oldNarrow);
    QWidget* live(Section section);
    QWidget* chartsPanel();
    bool chartsPanelIsWide() const;
    QWidget* chatCard();
    void setSection(Section section);
    void runSectionTask();

    QPointer<RevealModel> m_model;
    double m_width;
    Options m_options;
    DossierSeams m_seams;
    std::optional<EvidenceFocus> m_focus;
    Section m_section = Section::overview;
    bool m_shown = false;
    std::unique_ptr<ReportChatModel> m_chat;
    std::unique_ptr<DeepAnalysisModel> m_deepAnalysis;
    std::unique_ptr<MemoryLaneModel> m_memoryLane;

    QWidget* m_rail = nullptr;
    QHBoxLayout* m_tabs = nullptr;
    QHBoxLayout* m_railRow = nullptr;
    // The tab row's sideways scroller when the dossier scrolls by itself.
    QScrollArea* m_tabScroller = nullptr;
    QAbstractButton* m_play = nullptr;
    QList<std::pair<Section, QAbstractButton*>> m_railButtons;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QPointer<QWidget> m_panel;
    // What holds the panel in the content column.
    QPointer<QWidget> m_holder;
};

} // namespace qv
