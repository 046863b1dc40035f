#pragma once

// What the chat panel's tests share: a stand-in service and a chat model on it, the panel opened on
// its own or in a scroll area as the dossier's Chat tab holds it, and chats of many questions.

#include "RunTask.h"
#include "StandInService.h"

#include "AppAppearance.h"
#include "ReadingTestSupport.h"
#include "ScratchSettings.h"

#include "ui/design/LazyRows.h"
#include "ui/reading/ReportChatPanel.h"

#include <memory>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace qv::test {

inline const QString askPath = QStringLiteral("/quorvel/job/j1/ask");
inline const QString chatPath = QStringLiteral("/quorvel/report-chat");

class ReportChatFixture
{
protected:
    std::unique_ptr<ScratchSettings> settings;
    std::unique_ptr<AppAppearance> appearance;
    std::unique_ptr<StandInService> service;
    std::unique_ptr<QuorvelAPI> client;
    std::unique_ptr<ReportChatModel> model;
    std::unique_ptr<ReportChatPanel> panel;

    // For initTestCase, init and cleanup.
    void setUpCase()
    {
        appearance = std::make_unique<AppAppearance>();
        settings = std::make_unique<ScratchSettings>();
    }

    void setUp()
    {
        service = std::make_unique<StandInService>();
        client = std::make_unique<QuorvelAPI>(service->baseUrl());
        service->on("GET", "/csrf-token", StandInReply::json(200, R"({"csrfToken":"t1"})"));
        model = std::make_unique<ReportChatModel>(ReportInsightsAPI(*client));
    }

    void tearDown()
    {
        panel.reset();
        model.reset();
        client.reset();
        service.reset();
    }

    void open(double width = 640)
    {
        panel = std::make_unique<ReportChatPanel>(*model, QStringLiteral("j1"), width);
        settle(*panel, int(width));
    }

    // Sends `question` through the model and waits for its outcome.
    void answer(const QString& question) { runTask(model->ask(question, "j1")); }

    // A chat of `questions` questions, each answered by the measured route: twice as many turns.
    void longChat(int questions)
    {
        service->on("POST", askPath,
            StandInReply::json(200, R"({"status":"answered","claims":[{"text":"Four minutes.","citations":[]}]})"));
        for (int i = 0; i < questions; ++i)
            answer(QStringLiteral("Question %1?").arg(i));
    }

    // The panel in a scroll area `height` points tall, shown off screen, as the dossier's chat tab holds it.
    std::unique_ptr<QScrollArea> scrolled(int height = 400)
    {
        auto area = std::make_unique<QScrollArea>();
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->resize(700, height);
        area->setWidget(new ReportChatPanel(*model, QStringLiteral("j1"), 640));
        area->setAttribute(Qt::WA_DontShowOnScreen);
        area->show();
        settleTurns(*area);
        return area;
    }

    // Lets the turns near the screen be made: the list makes them a slice of time per turn of the event
    // loop, so a busy machine takes more turns for them than a quiet one.
    static void settleTurns(QScrollArea& area)
    {
        turnEventLoop(10);
        const auto* rows = area.widget()->findChild<VitrelUI::LazyRows*>();
        if (rows && !QTest::qWaitFor([rows] { return !rows->isMaking(); }, stateTimeoutMs))
            QFAIL("the chat's turns were still being made");
    }

    static ReportChatPanel& panelIn(QScrollArea& area) { return *static_cast<ReportChatPanel*>(area.widget()); }

    // Scrolls to `value` as the user does (the scroll bar tells of the user's move) and lets the turns
    // near the screen be made.
    static void scrollTo(QScrollArea& area, int value)
    {
        QScrollBar* bar = area.verticalScrollBar();
        bar->setSliderPosition(value);
        bar->triggerAction(QAbstractSlider::SliderMove);
        settleTurns(area);
    }
};

} // namespace qv::test
