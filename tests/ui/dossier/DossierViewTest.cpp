#include "StandInService.h"
#include "TestRegistry.h"

#include "DossierTestSupport.h"
#include "ScratchSettings.h"
#include "Snapshot.h"

#include "core/insights/DeepAnalysisModel.h"
#include "core/insights/MemoryLaneModel.h"
#include "core/insights/ReportChatModel.h"
#include "ui/design/EmptyNote.h"
#include "ui/design/LazyGrid.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/dossier/AnalyzerPanel.h"
#include "ui/dossier/DossierView.h"
#include "ui/dossier/EvidencePanel.h"
#include "ui/dossier/SignalsPanel.h"
#include "ui/report/ReportViews.h"
#include "ui/reveal/RevealView.h"

#include <QAbstractButton>
#include <QLocale>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

using Section = DossierView::Section;

// Seams that say which view they stand for and what they were given.
DossierSeams recordingSeams()
{
    DossierSeams seams = DossierSeams::placeholders();
    // The data itself is ignored. The title becomes the placeholder's text and the source line is
    // kept as a property, so chartsTab() can read both back from the panel.
    seams.signalLab = [](const SignalLabData&, const QString& title, const QString& source, double width) {
        QWidget* w = DossierSeams::placeholder(title);
        // The object name is how a test tells which seam made the panel on show.
        w->setObjectName(QStringLiteral("signalLab"));
        w->setProperty("source", source);
        w->setProperty("width", width);
        return w;
    };
    seams.chartBuilder = [](const TimelineSeries&, double width) {
        QWidget* w = DossierSeams::placeholder(QStringLiteral("chart builder"));
        w->setObjectName(QStringLiteral("chartBuilder"));
        w->setProperty("width", width);
        return w;
    };
    // The partner's name becomes the placeholder's text; the model is not touched here, so any
    // loading comes from the view.
    seams.memoryLane = [](MemoryLaneModel&, double width, const QString& partner) {
        QWidget* w = DossierSeams::placeholder(partner);
        w->setObjectName(QStringLiteral("memoryLane"));
        w->setProperty("width", width);
        return w;
    };
    return seams;
}

// Follows the order of sections(), so comparing the result checks the order of the tabs as well as
// their words.
QStringList railLabels(const DossierView& view)
{
    QStringList labels;
    for (Section section : view.sections())
        labels.append(view.railButton(section)->text());
    return labels;
}

} // namespace

// Each test gets its own settings, service and client through init() and cleanup(), so request
// counts and stored settings do not carry over from one test to the next.
class DossierViewTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScratchSettings> settings;
    // Counts the requests it receives and answers those a test has registered with on().
    std::unique_ptr<StandInService> service;
    std::unique_ptr<QuorvelAPI> client;

    // Sets the client and the recording seams over whatever the caller put in those two options;
    // the rest, such as focus or initialSection, passes through. A test that wants the installed
    // views must therefore construct DossierView itself. The view keeps using `model`, so the
    // caller declares the model first and it is destroyed last.
    std::unique_ptr<DossierView> open(RevealModel& model, double width, DossierView::Options options = {})
    {
        options.api = client.get();
        options.seams = recordingSeams();
        return std::make_unique<DossierView>(model, width, options);
    }

private Q_SLOTS:
    // Runs once, before the first test. Texts formatted through the default locale then read the
    // same on any machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Qt Test calls this before each test function and again before each data row, so a row never
    // sees requests made by the one before it.
    void init()
    {
        settings = std::make_unique<ScratchSettings>();
        service = std::make_unique<StandInService>();
        // The address comes from the running service, so the service has to be made first.
        client = std::make_unique<QuorvelAPI>(service->baseUrl());
    }

    // Takes things down in the reverse order of init(): the client goes while the service it talks
    // to is still there, and the settings go last.
    void cleanup()
    {
        client.reset();
        service.reset();
        settings.reset();
    }

    // The sample's job id is what removes the chat: the same report under another id has the chat
    // tab and card, as frameInTheReportWindow() checks.
    void sampleHasSevenTabsAndNoChatCard()
    {
        std::unique_ptr<RevealModel> model(presentedModel(ReportAPI::sample(), ReportAPI::sampleJobId));
        auto view = open(*model, 1200);
        QCOMPARE(railLabels(*view),
            QStringList(
                {"Overview", "Deep analysis", "Insights", "All metrics", "Chart builder", "Memory Lane", "Evidence"}));
        QCOMPARE(view->section(), Section::overview);
        QVERIFY(!view->panel()->findChild<QWidget*>(QStringLiteral("chatCard")));
        // The tooltip is compared word for word, so a change to that text has to be made here too.
        QCOMPARE(view->railButton(Section::insights)->toolTip(),
            QStringLiteral("What to watch, the patterns that keep repeating, and where things changed."));
    }

    // The same eight tabs appear for a read with very little in it: missing sections leave empty
    // panels, not missing tabs.
    void readHasEightTabsAndTheChatCard()
    {
        std::unique_ptr<RevealModel> model(presentedModel(jobWithResults(sparseResults()), QStringLiteral("job-1")));
        auto view = open(*model, 1200);
        QCOMPARE(view->sections().size(), 8);
        auto* card = view->panel()->findChild<QAbstractButton*>(QStringLiteral("chatCard"));
        QVERIFY(card);
        // 1200 less a margin of 48 on each side is 1104, so the narrow limit of 780 applies.
        QCOMPARE(card->width(), 780);
        // The card is a shortcut: pressing it must select the same tab as the rail's chat button.
        QTest::mouseClick(card, Qt::LeftButton);
        QCOMPARE(view->section(), Section::chat);
        // Without scenes there is nothing to play.
        QVERIFY(!view->playButton());
    }

    void railSelectsTabs()
    {
        std::unique_ptr<RevealModel> model(presentedModel(ReportAPI::sample(), ReportAPI::sampleJobId));
        auto view = open(*model, 1400);
        // Made after the view, so opening on the first tab is not counted and the single click
        // below must give exactly one signal.
        QSignalSpy changed(view.get(), &DossierView::sectionChanged);
        QTest::mouseClick(view->railButton(Section::metrics), Qt::LeftButton);
        QCOMPARE(view->section(), Section::metrics);
        QVERIFY(qobject_cast<AnalyzerPanel*>(view->panel()));
        // All metrics uses the wide width: 1400 less 96 is 1304, held to the limit of 1180.
        QCOMPARE(view->panel()->width(), 1180);
        QVERIFY(view->railButton(Section::metrics)->isChecked());
        QVERIFY(!view->railButton(Section::overview)->isChecked());
        QCOMPARE(changed.size(), 1);

        QSignalSpy played(view.get(), &DossierView::playRequested);
        // The button is absent for a read without scenes, so its presence is checked before it is
        // clicked.
        QVERIFY(view->playButton());
        QTest::mouseClick(view->playButton(), Qt::LeftButton);
        QCOMPARE(played.size(), 1);
    }

    // A focus can arrive in two ways, in the options when the view is made or later through
    // setEvidenceFocus(). Both must end on the evidence tab, the second even when another tab was
    // chosen before.
    void focusOpensTheEvidenceTab()
    {
        std::unique_ptr<RevealModel> model(presentedModel(jobWithResults(sparseResults()), QStringLiteral("job-1")));
        DossierView::Options options;
        options.focus = EvidenceFocus {{"m7"}, QStringLiteral("Apologies")};
        auto opened = open(*model, 1000, options);
        QCOMPARE(opened->section(), Section::evidence);

        auto view = open(*model, 1000);
        view->select(Section::insights);
        view->setEvidenceFocus(EvidenceFocus {{"m7"}, QStringLiteral("Apologies")});
        QCOMPARE(view->section(), Section::evidence);
        auto* panel = qobject_cast<EvidencePanel*>(view->panel());
        QVERIFY(panel);
        QSignalSpy cleared(view.get(), &DossierView::clearFocusRequested);
        // Emitted by hand in place of a press in the panel. The view passes the request on once,
        // and its owner answers by setting an empty focus, which the test does next.
        Q_EMIT panel->clearFocusRequested();
        QCOMPARE(cleared.size(), 1);
        view->setEvidenceFocus(std::nullopt);
        // Dropping the focus takes the focus widget away but leaves the reader on the evidence
        // tab.
        QCOMPARE(view->section(), Section::evidence);
        QVERIFY(!view->panel()->findChild<QWidget*>(QStringLiteral("focus")));
    }

    void memoryLaneLoadsOnce()
    {
        // Registered before the view exists, so the reply is ready whenever the request comes.
        service->on("GET", QStringLiteral("/metrics/memory-lane"),
            StandInReply::json(200, R"({"summary_stats": {"affection_messages": 4}})"));
        std::unique_ptr<RevealModel> model(presentedModel(jobWithResults(sparseResults()), QStringLiteral("job-1")));
        auto view = open(*model, 1000);
        view->resize(1000, 700);
        view->show();
        // Opening the dossier on its overview must not fetch memory lane; the request belongs to
        // the first visit to its tab.
        QCOMPARE(service->count("GET", QStringLiteral("/metrics/memory-lane")), 0);
        view->select(Section::memory);
        // The reply comes through the event loop, which this macro keeps running until the model
        // is ready or its time runs out.
        QTRY_COMPARE(view->memoryLane().state().kind, MemoryLaneModel::State::Kind::ready);
        QCOMPARE(view->panel()->objectName(), QStringLiteral("memoryLane"));
        QCOMPARE(view->panel()->property("width").toDouble(), 780.0);
        view->select(Section::evidence);
        view->select(Section::memory);
        // Leaves time for a second request, had the return to the tab sent one, to reach the
        // service before the count is read.
        QTest::qWait(50);
        QCOMPARE(service->count("GET", QStringLiteral("/metrics/memory-lane")), 1);
    }

    // The sample is read from the application's own resources: none of its tabs asks the service for
    // anything, signed in or not, and the two tabs written for the user's own reads say so plainly.
    void theSampleSendsNothingFromAnyTab()
    {
        // A copy taken before install() changes the shared seams. The guard below puts it back on
        // any way out, including the early return of a failed QVERIFY, so later tests in the same
        // process find the placeholders again.
        const DossierSeams placeholders = DossierSeams::shared();
        ReportViews::install();
        const auto restore = qScopeGuard([&] { DossierSeams::shared() = placeholders; });
        std::unique_ptr<RevealModel> model(presentedModel(ReportAPI::sample(), ReportAPI::sampleJobId));
        DossierView::Options options;
        options.api = client.get();
        // Made directly, since open() would put the recording seams in place of the installed
        // views.
        DossierView view(*model, 1100, options);
        view.resize(1100, 760);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, qv::test::stateTimeoutMs));
        // The second round returns to tabs already seen, which catches work that starts only on a
        // later visit.
        for (int round = 0; round < 2; ++round) {
            for (Section section : view.sections()) {
                view.select(section);
                // Whatever would start a tab's work is pressed.
                for (auto* run : view.panel()->findChildren<QAbstractButton*>(QStringLiteral("runButton")))
                    run->click();
                // Lets queued work run while the tab is still on show, so a request it would send
                // is not cut off by the next select().
                QCoreApplication::processEvents();
            }
        }
        // Idle after two rounds and the pressed run buttons means neither model was ever started,
        // which is stricter than finding no request at the service.
        QCOMPARE(view.memoryLane().state().kind, MemoryLaneModel::State::Kind::idle);
        QCOMPARE(view.deepAnalysis().state().kind, DeepAnalysisModel::State::Kind::idle);

        const QList<std::pair<Section, const char*>> notes {
            {Section::deep, DossierView::sampleDeepAnalysisNote}, {Section::memory, DossierView::sampleMemoryLaneNote}};
        for (const auto& [section, note] : notes) {
            view.select(section);
            // The note must match one shown text in full; a longer text that merely includes it
            // does not count. The joined list is there for the failure message.
            const QStringList shown = texts(*view.panel());
            QVERIFY2(shown.contains(QString::fromUtf8(note)), qPrintable(shown.join(u" | ")));
            // A plain sentence, not a failure's look, and nothing to press.
            QVERIFY(!view.panel()->findChild<VitrelUI::EmptyNote*>());
            QVERIFY(view.panel()->findChildren<QAbstractButton*>().isEmpty());
            QCOMPARE(view.panel()->width(), 780);
            snapshot(view, QStringLiteral("dossier-sample-") + DossierSections::rawValue(section).replace(' ', '-'));
        }
        // Checked last, so the visits made for the notes count too. The cast gives both sides the
        // same type, which QCOMPARE requires.
        QCOMPARE(service->requests().size(), size_t(0));
    }

    // A timeline that names thousands of signals opens the overview, whose signal traces hold the
    // chart builder, with its picker made near the screen: a few rows, not one per name.
    void overviewOverManySignalsMakesAScreenfulOfPicker()
    {
        const DossierSeams placeholders = DossierSeams::shared();
        ReportViews::install();
        const auto restore = qScopeGuard([&] { DossierSeams::shared() = placeholders; });
        // Opens a dossier over `job`, lets one pass of events lay it out and counts its widgets at
        // any depth. The view is declared after the model, so it is destroyed first, and both are
        // gone before the next count.
        const auto widgetsOpened = [](const JobReport& job) {
            std::unique_ptr<RevealModel> model(presentedModel(job, ReportAPI::sampleJobId));
            DossierView view(*model, 1100);
            view.setAttribute(Qt::WA_DontShowOnScreen);
            view.resize(1100, 860);
            view.show();
            QCoreApplication::processEvents();
            return view.findChildren<QWidget*>().size();
        };
        // The sample's own count is the baseline, so the difference below holds just what the
        // 2,000 added names cost.
        const qsizetype sample = widgetsOpened(ReportAPI::sample());
        const qsizetype many = widgetsOpened(sampleWithSignalNames(2000));
        // A screenful or two of picker rows at five widgets each; one row per name would be 10,000.
        QVERIFY2(
            many - sample < 500, qPrintable(QStringLiteral("%1 widgets, %2 for the sample").arg(many).arg(sample)));
    }

    void modelsOutliveTabChanges()
    {
        std::unique_ptr<RevealModel> model(presentedModel(jobWithResults(sparseResults()), QStringLiteral("job-1")));
        auto view = open(*model, 1000);
        // The addresses are kept to show that the view holds one model of each kind for its whole
        // life. A panel may go with its tab; a model made again would lose the draft.
        ReportChatModel* chat = &view->chat();
        DeepAnalysisModel* deep = &view->deepAnalysis();
        view->select(Section::chat);
        chat->setDraft(QStringLiteral("Why May?"));
        view->select(Section::metrics);
        view->select(Section::chat);
        QCOMPARE(&view->chat(), chat);
        QCOMPARE(&view->deepAnalysis(), deep);
        QCOMPARE(view->chat().draft(), QStringLiteral("Why May?"));
    }

    // Walks the order of preference for this tab: the signal lab if it has been built, else the
    // chart builder over the timeline, else a note.
    void chartsTab()
    {
        // A timeline but no signal-lab data: the chart builder at the wide width.
        std::unique_ptr<RevealModel> sample(presentedModel(ReportAPI::sample(), ReportAPI::sampleJobId));
        DossierView::Options charts;
        charts.initialSection = Section::charts;
        auto view = open(*sample, 1100, charts);
        // The lab is built in the background, so the chart builder is checked only while the lab
        // is still missing.
        if (!sample->signalLab()) {
            QCOMPARE(view->panel()->objectName(), QStringLiteral("chartBuilder"));
            // 1100 less 96 is 1004, under the wide limit of 1180, so the panel takes the whole of
            // it.
            QCOMPARE(view->panel()->width(), 1004);
        }
        // The lab, once built, wins over the timeline, 760 points high, titled by the route.
        QSignalSpy built(sample.get(), &RevealModel::signalLabChanged);
        // Runs the event loop until the lab arrives. The open view must then change its panel by
        // itself, without another select().
        QTRY_VERIFY(sample->signalLab());
        QCOMPARE(view->panel()->objectName(), QStringLiteral("signalLab"));
        QCOMPARE(view->panel()->height(), 760);
        QCOMPARE(view->panel()->property("source").toString(),
            QStringLiteral("Every message in this read, measured for both of you"));
        QVERIFY(view->panel()->findChild<VitrelUI::WrappedText*>()->text().startsWith(u"Watch your "));

        // Neither: the note, at the narrow width.
        std::unique_ptr<RevealModel> sparse(presentedModel(jobWithResults(sparseResults()), QStringLiteral("job-1")));
        // The sparse read has neither a timeline nor lab data. The note is the panel itself, not a
        // child of it, hence the cast.
        auto empty = open(*sparse, 1100, charts);
        auto* note = qobject_cast<VitrelUI::EmptyNote*>(empty->panel());
        QVERIFY(note);
        QCOMPARE(note->text(),
            QStringLiteral("There is nothing to chart here \u2014 this export came without dates on the messages, so "
                           "there is no timeline to draw."));
        QCOMPARE(note->width(), 780);
    }

    // The width left is the window's less 96, then held to 780 or 1180. At 1000 that leaves 904:
    // narrow stops at 780, wide takes 904. At 700 both take 604. At 60 the result would be -36,
    // which becomes 0.
    void widths_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("narrow");
        QTest::addColumn<int>("wide");
        QTest::newRow("wide window") << 1400 << 780 << 1180;
        QTest::newRow("in between") << 1000 << 780 << 904;
        QTest::newRow("small window") << 700 << 604 << 604;
        QTest::newRow("narrower than the margins") << 60 << 0 << 0;
    }
    void widths()
    {
        QFETCH(int, width);
        QFETCH(int, narrow);
        QFETCH(int, wide);
        std::unique_ptr<RevealModel> model(presentedModel(jobWithResults(sparseResults()), QStringLiteral("job-1")));
        DossierView::Options options;
        // Evidence stands for the narrow tabs and all metrics for the wide ones, so one view is
        // enough to check both widths.
        options.initialSection = Section::evidence;
        auto view = open(*model, width, options);
        QCOMPARE(view->panel()->width(), narrow);
        view->select(Section::metrics);
        QCOMPARE(view->panel()->width(), wide);
    }

    void emptyJobShowsEmptyStates()
    {
        // Only a job id: nothing was presented, so the tabs have no report to read. Each must
        // still give a panel, never null.
        RevealModel model(QStringLiteral("job-9"));
        auto view = open(model, 1000);
        for (Section section : view->sections()) {
            view->select(section);
            QVERIFY(view->panel());
        }
        view->select(Section::evidence);
        QCOMPARE(view->panel()->findChild<VitrelUI::EmptyNote*>()->text(),
            QStringLiteral("This read carried no quoted evidence."));
    }

    // The dossier as the report window shows it (the reveal's reader opened over the played report,
    // with the real report page), from the smallest window to a large screen: every tab label whole,
    // and every panel centred with the page's side margins, never from the window's edge.
    void frameInTheReportWindow_data()
    {
        // The id decides whether the chat tab and card are there; the report is the sample's in
        // each row. At 720 the wide width is 624. At 1276 it is exactly 1180, the first window in
        // which the wide limit is reached, with 48 left on each side.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("jobId");
        QTest::newRow("report window at its minimum") << QSize(720, 560) << QStringLiteral("job-1");
        QTest::newRow("sample window at its minimum") << QSize(720, 600) << ReportAPI::sampleJobId;
        QTest::newRow("main window at its minimum") << QSize(960, 620) << ReportAPI::sampleJobId;
        QTest::newRow("report window by default") << QSize(1000, 760) << QStringLiteral("job-1");
        QTest::newRow("main window by default") << QSize(1100, 720) << ReportAPI::sampleJobId;
        QTest::newRow("wide panels at their widest") << QSize(1276, 800) << QStringLiteral("job-1");
        QTest::newRow("large screen") << QSize(1600, 1000) << ReportAPI::sampleJobId;
    }
    void frameInTheReportWindow()
    {
        QFETCH(QSize, size);
        QFETCH(QString, jobId);
        const DossierSeams placeholders = DossierSeams::shared();
        ReportViews::install();
        const auto restore = qScopeGuard([&] { DossierSeams::shared() = placeholders; });

        JobReport job = ReportAPI::sample();
        std::unique_ptr<RevealModel> model(presentedModel(job, jobId));
        // The exhibits and the signal lab are built off the GUI thread, and each builds again the tab
        // it feeds when it arrives. The frames are those of the read once both have.
        QSignalSpy built(model.get(), &RevealModel::signalLabChanged);
        // Waiting here keeps a late arrival from replacing a panel while its place is being
        // measured.
        QTRY_COMPARE(built.size(), 1);
        QVERIFY(model->signalLab());
        QWidget window;
        window.resize(size);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        RevealServices services;
        services.api = client.get();
        // Leaves the intro without a way to make a player.
        services.intro.makePlayer = {};
        // Takes the events and does nothing with them, so nothing is tracked from a test.
        services.track = [](AppAnalytics::Cinematic, std::optional<int>, const QString&) {};
        auto* reveal = new RevealView(*model, size.width(), services);
        layout->addWidget(reveal);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, qv::test::stateTimeoutMs));
        // The dossier is made by opening the reader, so it can be asked for only after this call.
        reveal->openReader();
        DossierView* dossier = reveal->dossier();
        QVERIFY(dossier);
        QCOMPARE(dossier->width(), size.width());

        const double w = size.width();
        // Measured against the window and not the parent, so the offsets of scroll areas and
        // columns in between are included.
        const auto left = [&](QWidget* widget) { return widget->mapTo(&window, QPoint(0, 0)).x(); };
        // A panel put in shows and is laid out over the next turns of the event loop, however many a
        // machine takes; each check waits for the place it reads.
        const auto centred
            = [&](const QPointer<QWidget>& widget) { return widget && left(widget) == int((w - widget->width()) / 2); };

        // Each label at its full width, in the rail's row; a row wider than the window scrolls.
        auto* row = dossier->findChild<QScrollArea*>(QStringLiteral("tabScroller"));
        QVERIFY(row);
        QTRY_VERIFY(dossier->panel()->isVisible());
        const int rowWidth = row->widget()->sizeHint().width();
        const bool roomy = row->width() >= rowWidth;
        // The tabs get what the window leaves after 24, 16 and 24 points and the play button. The
        // scroller must have room for the whole row exactly when that space is enough, so a row
        // that scrolls without need fails as well.
        QCOMPARE(roomy, w - 24 - 16 - dossier->playButton()->width() - 24 >= rowWidth);
        for (Section section : dossier->sections()) {
            QAbstractButton* tab = dossier->railButton(section);
            const QFontMetricsF metrics(VitrelUI::SystemLabel::font(Vitrel::Typography::labelSm));
            // A tab narrower than its text in the label font would cut the label short.
            QVERIFY2(tab->width() >= metrics.horizontalAdvance(tab->text()), qPrintable(tab->text()));
            // The visible region is what the scroll area leaves unclipped, so equality means the
            // whole tab can be seen. In a tight window some tabs are scrolled away, and the check
            // waits for the next loop, where each is selected.
            if (roomy)
                QTRY_COMPARE(tab->visibleRegion().boundingRect(), tab->rect());
        }

        for (Section section : dossier->sections()) {
            dossier->select(section);
            // The selected tab is scrolled whole into view.
            QAbstractButton* tab = dossier->railButton(section);
            QTRY_COMPARE(tab->visibleRegion().boundingRect(), tab->rect());

            // A tab built again deletes its old panel; the pointer then turns null and centred()
            // answers false instead of reading a deleted widget.
            const QPointer<QWidget> panel = dossier->panel();
            QTRY_VERIFY(panel->isVisible());
            // The overview mixes widths: a reading column, wide signal traces and a narrow chat
            // card. Its parts are therefore checked one by one, and `continue` skips the check of
            // the panel as a whole.
            if (section == Section::overview) {
                auto* column = panel->findChild<QWidget*>(QStringLiteral("column"));
                QVERIFY(column);
                QTRY_VERIFY(centred(column));
                QVERIFY(left(column) >= 48);
                auto* traces = panel->findChild<SignalsPanel*>();
                QCOMPARE(traces->width(), int(dossier->wideWidth()));
                QTRY_VERIFY(centred(traces));
                if (auto* card = panel->findChild<QAbstractButton*>(QStringLiteral("chatCard"))) {
                    QCOMPARE(card->width(), int(dossier->narrowWidth()));
                    QTRY_VERIFY(centred(card));
                }
                QCOMPARE(!!panel->findChild<QAbstractButton*>(QStringLiteral("chatCard")), jobId != u"sample");
                continue;
            }
            QTRY_VERIFY2(centred(panel), qPrintable(DossierSections::rawValue(section)));
            // In the 720 window a wide panel is 624, so it starts at (720 - 624) / 2 = 48, right
            // at the limit.
            QVERIFY2(left(panel) >= 48, qPrintable(DossierSections::rawValue(section)));
        }
        // Taken after the loop, so the picture shows the last tab selected.
        saveSnapshot(
            window.grab().toImage(), QStringLiteral("dossier-window-%1x%2").arg(size.width()).arg(size.height()));

        // Asking for a measurement's evidence opens a new dossier on its last tab, in view.
        Q_EMIT dossier->playRequested();
        reveal->openEvidence({QStringLiteral("m-2266")}, QStringLiteral("Repair attempts"));
        // The dossier is asked for again from here on, since `dossier` points to the one from
        // before playing.
        QTRY_VERIFY(reveal->dossier());
        QCOMPARE(reveal->dossier()->section(), Section::evidence);
        QAbstractButton* evidence = reveal->dossier()->railButton(Section::evidence);
        QTRY_COMPARE(evidence->visibleRegion().boundingRect(), evidence->rect());
    }

    // A new width is taken by the panel on show: nothing typed, chosen or scrolled to is lost while
    // the window is resized.
    void aNewWidthKeepsThePanel_data()
    {
        // The section is carried as an int and turned back by Section(section) in the test.
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("panelWidth");
        QTest::newRow("chat") << int(Section::chat) << 700 << 604;
        QTest::newRow("deep analysis") << int(Section::deep) << 700 << 604;
        // 990 less 96 is 894, still over 780, so the narrow panel keeps its width. The wide tabs
        // below go from 904 to 894.
        QTest::newRow("insights, headline unchanged") << int(Section::insights) << 990 << 780;
        QTest::newRow("all metrics") << int(Section::metrics) << 990 << 894;
        QTest::newRow("chart builder") << int(Section::charts) << 990 << 894;
        QTest::newRow("memory lane") << int(Section::memory) << 700 << 604;
        QTest::newRow("evidence") << int(Section::evidence) << 700 << 604;
    }
    void aNewWidthKeepsThePanel()
    {
        QFETCH(int, section);
        QFETCH(int, to);
        QFETCH(int, panelWidth);
        // The sample's report under a read's id: every tab, with a timeline and the lab's data.
        std::unique_ptr<RevealModel> model(presentedModel(ReportAPI::sample(), QStringLiteral("job-1")));
        // The lab's arrival builds the charts tab again. Waiting first means that a changed panel
        // below can only come from the new width.
        QTRY_VERIFY(model->signalLab());
        DossierView::Options options;
        options.initialSection = Section(section);
        auto view = open(*model, 1000, options);
        QCOMPARE(view->section(), Section(section));
        // If the panel were deleted this would turn null, so a new panel that happened to get the
        // same address could not pass for the old one.
        const QPointer<QWidget> before = view->panel();
        view->setWidth(to);
        QCOMPARE(view->panel(), before.data());
        QCOMPARE(view->panel()->width(), panelWidth);
    }

    void aNewWidthKeepsTheOverview()
    {
        std::unique_ptr<RevealModel> model(presentedModel(ReportAPI::sample(), QStringLiteral("job-1")));
        auto view = open(*model, 1000);
        const QPointer<QWidget> before = view->panel();
        // 800 less 96 is 704, under both limits, so the narrow card (780 before) and the wide
        // traces (904 before) end at the same width.
        view->setWidth(800);
        QCOMPARE(view->panel(), before.data());
        QCOMPARE(view->panel()->findChild<QWidget*>(QStringLiteral("chatCard"))->width(), 704);
        QCOMPARE(view->panel()->findChild<SignalsPanel*>()->width(), 704);
    }

    // With the real reading views: the place read to stays where it was when the window narrows,
    // also when the insights are built again for a smaller headline.
    void resizingKeepsTheReadersPlace_data()
    {
        // From 1000 to 940 a narrow panel stays at 780 while the wide traces go from 904 to 844.
        // From 820 to 760 the narrow width itself drops from 724 to 664.
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("overview") << int(Section::overview) << 1000 << 940;
        QTest::newRow("insights, same headline") << int(Section::insights) << 1000 << 940;
        QTest::newRow("insights, smaller headline") << int(Section::insights) << 820 << 760;
        QTest::newRow("evidence") << int(Section::evidence) << 1000 << 940;
    }
    void resizingKeepsTheReadersPlace()
    {
        QFETCH(int, section);
        QFETCH(int, from);
        QFETCH(int, to);
        const DossierSeams placeholders = DossierSeams::shared();
        ReportViews::install();
        const auto restore = qScopeGuard([&] { DossierSeams::shared() = placeholders; });
        std::unique_ptr<RevealModel> model(presentedModel(ReportAPI::sample(), ReportAPI::sampleJobId));
        DossierView::Options options;
        options.api = client.get();
        options.initialSection = Section(section);
        DossierView view(*model, from, options);
        view.resize(from, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, qv::test::stateTimeoutMs));
        QCoreApplication::processEvents();
        // The view's own scroll area is looked for first among its direct children; failing that,
        // the last one found at any depth is used.
        auto* scroll = view.findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
        if (!scroll)
            scroll = view.findChildren<QScrollArea*>().constLast();
        QScrollBar* bar = scroll->verticalScrollBar();
        // A shorter page would clamp the value set next, and the final comparison would then say
        // nothing about the reader's place.
        QVERIFY(bar->maximum() > 400);
        bar->setValue(400);

        // Resizes the widget itself, so the new width arrives through the resize event as it does
        // in a window, not through setWidth().
        view.resize(to, 600);
        // Lets the layout and any rebuilt panel settle, since either could move the scroll bar
        // after the resize returns.
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), 400);
    }

    void sampleRendersEveryTab()
    {
        std::unique_ptr<RevealModel> model(presentedModel(ReportAPI::sample(), ReportAPI::sampleJobId));
        DossierView::Options options;
        // Without scrolling the view can be laid out at its full height, so the picture holds the
        // whole tab.
        options.scrollable = false;
        auto view = open(*model, 1100, options);
        for (Section section : view->sections()) {
            view->select(section);
            // Long lists make their cells near a screen; a picture of the whole tab shows them all.
            for (VitrelUI::LazyGrid* grid : view->findChildren<VitrelUI::LazyGrid*>())
                grid->makeAll();
            // Comes after the cells are made, because the height asked for depends on them.
            layOut(*view, 1100);
            snapshot(*view, QStringLiteral("dossier-") + DossierSections::rawValue(section).replace(' ', '-'));
        }
    }
};

// The class has Q_OBJECT and lives in a .cpp file, so the moc output must be included below, after
// the class is complete.
QV_TEST_CLASS(DossierViewTest)
#include "DossierViewTest.moc"
