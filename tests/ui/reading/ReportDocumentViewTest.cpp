/*
 * Builds report pages from JobReports made in memory and checks what a reader would find on them:
 * section order, figures, measurement rows, scene cards, tab order and column size. A report and
 * its metrics go into a RevealModel, ReportDocumentView is built on that model, and the tests then
 * look widgets up by object name or type and compare their texts, geometry or counts. Plain pages
 * are settled without a window. Tests of parts made lazily must show the page, or put it in its
 * scroll area, and wait for the event loop, since those parts do not exist before then.
 */
#include "TestRegistry.h"

#include "AppAppearance.h"
#include "ReadingTestSupport.h"
#include "ScratchSettings.h"
#include "Snapshot.h"
#include "TabChain.h"

#include "ui/charts/SceneChartView.h"
#include "ui/design/LazyGrid.h"
#include "ui/design/Section.h"
#include "ui/design/WrappedText.h"
#include "ui/reading/ReportDocumentView.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QJsonArray>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

// QTest::addColumn and QFETCH carry values through QVariant, so both optional types need a
// metatype. The declarations have to stand at global scope, before the first use in a _data slot.
Q_DECLARE_METATYPE(std::optional<qv::CinematicReport>)
Q_DECLARE_METATYPE(std::optional<qint64>)

using namespace qv;
using namespace qv::test;

namespace {

// Sets the id and headline only. Tests fill in further fields themselves, so whatever else a card
// shows comes from the test at hand.
CinematicScene scene(const QString& id, const QString& headline)
{
    CinematicScene scene;
    scene.id = id;
    scene.headline = headline;
    return scene;
}

// Fills every text and list that has its own section, plus one scene. The seven titles in
// sections_data, the count of 7 in followsTheModel and the three plan steps in mastheadAndPlan all
// rest on this content, so a change here must be carried to them.
CinematicReport fullReport()
{
    CinematicReport report;
    report.globalThesis = QStringLiteral("You carry the thread; they keep it warm.");
    report.signalAnchors = {QStringLiteral("Reply rate"), QStringLiteral("Repair attempts")};
    report.hardTruth = QStringLiteral("You start most conversations.");
    report.storyArc = QStringLiteral("It cooled in spring and came back.");
    report.secondaryInsight = QStringLiteral("They answer fast when it matters.");
    report.projection = QStringLiteral("More of the same, unless you ask.");
    report.actionPlan = {QStringLiteral("Ask first."), QStringLiteral("Wait."), QStringLiteral("Say it plainly.")};
    report.scenes = {scene(QStringLiteral("s1"), QStringLiteral("Who starts"))};
    return report;
}

// One metric for each case that measurements() checks: a pair that also has a score, a summary
// from a degraded run, data with nothing to show, and a pair whose larger side is zero. The third,
// quiet_metric, must yield no row, so four entries give three measurements.
QJsonObject sampleMetrics()
{
    return QJsonDocument::fromJson(R"({
        "reply_rate": {"success": true, "data": {"you": 3, "them": 1, "score": 0.9}},
        "tone_drift": {"success": true, "data": {"summary": "Warmer late at night.", "degraded_mode": true}},
        "quiet_metric": {"success": true, "data": {"other": 1}},
        "zero_split": {"success": true, "data": {"you": 0, "them": -2}}
    })")
        .object();
}

// Keeps a view together with the model it was built on. Members are destroyed in reverse order, so
// the view, declared after the model, goes first and never outlives it.
struct Page
{
    std::unique_ptr<RevealModel> model;
    std::unique_ptr<ReportDocumentView> view;
    // Raised by the play callback that pageFor hands to the view.
    int plays = 0;
};

// Settles the page at the given width but does not show it, so tests that need lazily made rows or
// cards must show it themselves. With withJob false the model gets an id and no job, and the
// report and results passed in go unused.
std::unique_ptr<Page> pageFor(
    std::optional<CinematicReport> report, QJsonObject results = {}, double width = 1000, bool withJob = true)
{
    auto page = std::make_unique<Page>();
    JobReport job = jobWithResults(results);
    job.report = std::move(report);
    if (withJob) {
        // presentedModel returns a raw pointer, and reset takes ownership of it.
        page->model.reset(presentedModel(job, QStringLiteral("job-1")));
    } else {
        page->model = std::make_unique<RevealModel>(QStringLiteral("job-1"));
    }
    // The callback captures the address of the Page, not the local unique_ptr. The Page lives on
    // the heap, so the address still holds after the pointer is moved out to the caller.
    Page* raw = page.get();
    page->view = std::make_unique<ReportDocumentView>(*page->model, width, [raw] { ++raw->plays; });
    settle(*page->view, int(width));
    return page;
}

// The scene cards of a page shown whole, once the `count` of them are made (a card is made when it
// comes near the screen), in page order.
QList<QWidget*> shownCards(QWidget& view, int count)
{
    // A window that is never exposed gives an empty list, and a wait that times out gives the
    // cards found so far. Either way the caller's check of the count fails, so callers must
    // compare the size before they index into the list.
    view.show();
    if (!QTest::qWaitForWindowExposed(&view, qv::test::stateTimeoutMs))
        return {};
    QList<QWidget*> cards;
    // Searches again at each poll, because cards are added while the wait runs the event loop.
    const auto made = [&] {
        cards = view.findChildren<QWidget*>("sceneCard");
        return cards.size() >= count;
    };
    if (!QTest::qWaitFor(made, test::stateTimeoutMs))
        return cards;
    settle(view, view.width());
    // findChildren follows the object tree, not the place on the page, so the cards are put in
    // order by their top edge. QWidget::y() is relative to the parent, which makes this valid for
    // cards that share one.
    std::sort(cards.begin(), cards.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    return cards;
}

// A picture of the whole page: its scene charts and long lists, made only near a screen, made now.
void snapshotWhole(QWidget& view, const QString& name)
{
    for (VitrelUI::LazyGrid* grid : view.findChildren<VitrelUI::LazyGrid*>())
        grid->makeAll();
    // A cell that made a lazy part of its own is measured again on the grid's next turn.
    QApplication::processEvents();
    // Making the cells changes the page's height, so the page is settled again before the picture
    // is taken.
    settle(view, view.width());
    snapshot(view, name);
}

} // namespace

// Qt Test runs initTestCase once before the other slots and calls a slot again for each row of its
// matching _data slot. Each test builds its own model and page; only the appearance and the
// settings are shared, and they live as long as the test object.
class ReportDocumentViewTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScratchSettings> settings;
    std::unique_ptr<AppAppearance> appearance;

private Q_SLOTS:
    void initTestCase()
    {
        appearance = std::make_unique<AppAppearance>();
        // Expected texts such as "12,345" need a comma between the groups, so the default locale
        // is fixed before a page is made, whatever the machine uses.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        settings = std::make_unique<ScratchSettings>();
    }

    // A model without a job still gives the masthead, an empty figures row and the "Every insight"
    // section, though there are no scenes to put in it.
    void emptyModelShowsOnlyTheFrame()
    {
        auto page = pageFor(std::nullopt, {}, 1000, false);
        QCOMPARE(sectionTitles(*page->view), QStringList {"Every insight"});
        const QStringList shown = shownTexts(*page->view);
        QVERIFY(shown.contains("The read"));
        QVERIFY(shown.contains("Every figure here is the server's own — nothing on this page is extrapolated"));
        QVERIFY(page->view->findChild<QWidget*>("figures"));
        QVERIFY(page->view->findChildren<QWidget*>("stat").isEmpty());
        QVERIFY(page->view->findChildren<QWidget*>("sceneCard").isEmpty());
        QVERIFY(!page->view->findChild<QWidget*>("routeLine"));
        snapshot(*page->view, "report-page-empty");
    }

    // Each row starts from the full report and takes something away, so the expected titles are
    // the full list less the sections that lost their content. The order of the titles counts as
    // well.
    void sections_data()
    {
        QTest::addColumn<std::optional<CinematicReport>>("report");
        QTest::addColumn<QStringList>("titles");
        const CinematicReport full = fullReport();
        const QStringList all {"What the read is anchored on", "The hard truth", "The arc", "Also true",
            "What happens next", "Action plan", "Every insight"};
        QTest::newRow("full") << std::optional(full) << all;
        CinematicReport noHardTruth = full;
        noHardTruth.hardTruth = QString();
        // Index 1 is "The hard truth". Joining mid(0, 1) and mid(2) leaves it out and keeps the
        // other six in order.
        QTest::newRow("empty hard truth") << std::optional(noHardTruth) << QStringList(all.mid(0, 1) + all.mid(2));
        CinematicReport spaceHardTruth = full;
        // The hard truth counts as present unless it is empty; it is not trimmed first. A scene's
        // uncertainty note differs: sceneCardParts expects one made of spaces to be left out.
        spaceHardTruth.hardTruth = QStringLiteral(" ");
        QTest::newRow("a space is present") << std::optional(spaceHardTruth) << all;
        CinematicReport noProjection = full;
        // Covers the other ways for content to be missing: an optional without a value and two
        // empty lists. Three sections go, and the remaining plates close up without gaps.
        noProjection.projection.reset();
        noProjection.actionPlan.clear();
        noProjection.signalAnchors.clear();
        QTest::newRow("plates stop at also true")
            << std::optional(noProjection) << QStringList {"The hard truth", "The arc", "Also true", "Every insight"};
        // The optional is spelled out with its type because a test row checks each value against
        // the type of its column.
        QTest::newRow("no report") << std::optional<CinematicReport>() << QStringList {"Every insight"};
    }

    void sections()
    {
        QFETCH(std::optional<CinematicReport>, report);
        QFETCH(QStringList, titles);
        // No results are passed, so there is no measurements section to add a title to the
        // expected list.
        auto page = pageFor(report);
        QCOMPARE(sectionTitles(*page->view), titles);
    }

    void mastheadAndPlan()
    {
        JobReport job = jobWithResults({});
        job.report = fullReport();
        job.messageCount = 12345;
        // Even a default route is enough for the route line to appear. Its expected text is taken
        // from summaryLine() itself, so the test fixes the "Read as: " prefix and not the wording
        // of the summary.
        job.route = ReportRoute {};
        std::unique_ptr<RevealModel> model(presentedModel(job, "job-1"));
        int plays = 0;
        ReportDocumentView view(*model, 1000, [&plays] { ++plays; });
        settle(view, 1000);

        QStringList stats;
        for (QWidget* stat : view.findChildren<QWidget*>("stat"))
            stats += shownTexts(*stat);
        // Each stat gives its value and then its label. fullReport sets no totalSceneCount, and
        // the expected 1 matches its single scene.
        QCOMPARE(stats, (QStringList {"12,345", "messages", "1", "insights"}));
        QCOMPARE(view.findChild<QWidget*>("routeLine")->accessibleName(),
            QStringLiteral("Read as: ") + job.route->summaryLine());
        QCOMPARE(view.findChild<VitrelUI::WrappedText*>("thesis")->text(), *job.report->globalThesis);

        const QStringList shown = shownTexts(view);
        const qsizetype plan = shown.indexOf("Action plan");
        // Three steps give six texts after the title, since each step shows its number and then
        // its words.
        QCOMPARE(shown.mid(plan + 1, 6), (QStringList {"1", "Ask first.", "2", "Wait.", "3", "Say it plainly."}));

        view.findChild<QAbstractButton*>("playButton")->click();
        QCOMPARE(plays, 1);
        snapshotWhole(view, "report-page-full");
    }

    // Zero messages must look the same as no message count: no stat at all. The last row shows
    // that the two figures are written differently, with 12345 grouped as "12,345" and 1200 left
    // as "1200".
    void figures_data()
    {
        QTest::addColumn<std::optional<qint64>>("messages");
        QTest::addColumn<qint64>("declared");
        QTest::addColumn<QStringList>("stats");
        QTest::newRow("none") << std::optional<qint64>() << qint64(0) << QStringList {};
        QTest::newRow("zero messages") << std::optional<qint64>(0) << qint64(0) << QStringList {};
        QTest::newRow("grouped messages, plain insights")
            << std::optional<qint64>(12345) << qint64(1200) << QStringList {"12,345", "messages", "1200", "insights"};
    }

    void figures()
    {
        QFETCH(std::optional<qint64>, messages);
        QFETCH(qint64, declared);
        QFETCH(QStringList, stats);
        JobReport job = jobWithResults({});
        CinematicReport report;
        // A declared count of 0 in a row means that the field is left unset, not that it holds
        // zero.
        if (declared > 0)
            report.totalSceneCount = declared;
        job.report = report;
        job.messageCount = messages;
        std::unique_ptr<RevealModel> model(presentedModel(job, "job-1"));
        // The page is built here without a play action, which it has to accept.
        ReportDocumentView view(*model, 1000, {});
        settle(view, 1000);
        QStringList shown;
        for (QWidget* stat : view.findChildren<QWidget*>("stat"))
            shown += shownTexts(*stat);
        QCOMPARE(shown, stats);
    }

    // Made again in an open window (a new width, the report come in), the page is read where it stands:
    // after what is above it and before what is below it.
    void tabReadsThePageMadeAgainWhereItStands()
    {
        std::unique_ptr<RevealModel> model(presentedModel(jobWithResults({}), "job-1"));
        // Adding the widgets to the layout makes them children of the window. The window is
        // declared after the model and so is destroyed before it, taking the view along while the
        // model still exists.
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* before = new QPushButton(QStringLiteral("Before"));
        auto* after = new QPushButton(QStringLiteral("After"));
        auto* view = new ReportDocumentView(*model, 1000, [] {});
        column->addWidget(before);
        column->addWidget(view);
        column->addWidget(after);
        window.resize(1000, 900);
        window.show();
        // Waits for the window to be active, not just exposed, because keyboard focus moves only
        // within the active window.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // A width other than the 1000 it was built with makes the page again. New widgets join the
        // end of Qt's focus chain by default, which would put the page after the "After" button
        // unless the view mends the order.
        view->setPageWidth(700);
        QCoreApplication::processEvents();
        const test::TabWalk walk = test::walkTabs(&window);
        QVERIFY(walk.cameRound);
        // The page it replaced goes once the event loop comes round: the play button is the one shown.
        qsizetype play = -1;
        // Picks the visible play button. If none is found or reached, play stays at -1, and the
        // first comparison below then fails, since no index is less than -1.
        for (QWidget* button : window.findChildren<QWidget*>(QStringLiteral("playButton")))
            if (button->isVisible())
                play = walk.reached.indexOf(button);
        QVERIFY2(walk.reached.indexOf(before) < play && play < walk.reached.indexOf(after),
            qPrintable(walk.stops.join(u',')));
    }

    // Widths 1000 and 1200 expect the same column of 760 and display size of 33.44, so both have
    // stopped growing by 1000. At 700 the column is 604, which is 96 less than the page, and the
    // display size is 30.
    void columnAndDisplaySize_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("column");
        QTest::addColumn<double>("display");
        QTest::newRow("1000") << 1000.0 << 760.0 << 33.44;
        QTest::newRow("700") << 700.0 << 604.0 << 30.0;
        QTest::newRow("1200") << 1200.0 << 760.0 << 33.44;
    }

    void columnAndDisplaySize()
    {
        QFETCH(double, width);
        QFETCH(double, column);
        QFETCH(double, display);
        QCOMPARE(ReportDocumentView::columnWidth(width), column);
        QVERIFY(qFuzzyCompare(ReportDocumentView::displaySize(width), display));
        auto page = pageFor(fullReport(), {}, width);
        // Widget widths are whole pixels, so the expected column is cut to an int before the
        // comparison.
        QCOMPARE(page->view->findChild<QWidget*>("column")->width(), int(column));
    }

    // A page of 60 is narrower than the 96 that a page of 700 loses beside its column. The column
    // must stop at 0 instead of going negative, even with a full report to lay out.
    void narrowWidthKeepsAColumnOfNothing()
    {
        auto page = pageFor(fullReport(), {}, 60);
        QCOMPARE(page->view->findChild<QWidget*>("column")->width(), 0);
    }

    // Whole values are written without decimals and others with two, so 0.5 gives "0.50" and 0.567
    // gives "0.57". Thousands are not grouped.
    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << 3.0 << "3";
        QTest::newRow("negative whole") << -2.0 << "-2";
        QTest::newRow("no grouping") << 1200.0 << "1200";
        QTest::newRow("half") << 0.5 << "0.50";
        QTest::newRow("rounded") << 0.567 << "0.57";
        // Negative zero compares equal to zero but keeps its sign when formatted, so it needs care
        // to come out as "0" and not "-0".
        QTest::newRow("negative zero") << -0.0 << "0";
        // 1e20 is a whole number too large for a 64-bit integer, so it cannot be written by
        // casting it to one first.
        QTest::newRow("beyond 64 bits") << 1e20 << "100000000000000000000";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "∞";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "—";
    }

    void numbers()
    {
        QFETCH(double, value);
        QFETCH(QString, shown);
        QCOMPARE(ReportDocumentView::number(value), shown);
    }

    void measurements()
    {
        // Checks the static functions first, without a page. This list decides which metrics get a
        // row; the page built below must agree with it, in count and in order.
        const QList<ReportDocumentView::Measurement> list
            = ReportDocumentView::measurements(MetricsBag(sampleMetrics()));
        QStringList keys;
        for (const auto& m : list)
            keys.append(m.key);
        QCOMPARE(keys, (QStringList {"reply_rate", "tone_drift", "zero_split"}));
        QCOMPARE(ReportDocumentView::measuredNote(1), "1 analyzer reported on this thread.");
        QCOMPARE(ReportDocumentView::measuredNote(3), "3 analyzers reported on this thread.");

        // The measurements come from the job's metrics alone, so the section appears even without
        // a report.
        auto page = pageFor(std::nullopt, {{"metrics", sampleMetrics()}});
        auto* section = page->view->findChild<VitrelUI::Section*>("measurements");
        QVERIFY(section);
        QCOMPARE(section->noteText()->text(), "3 analyzers reported on this thread.");

        // Rows are made once they come near the screen: the page is shown whole.
        page->view->show();
        QVERIFY(QTest::qWaitForWindowExposed(page->view.get(), qv::test::stateTimeoutMs));
        QTRY_COMPARE(page->view->findChildren<QWidget*>("measurement").size(), 3);
        settle(*page->view, 1000);
        const QList<QWidget*> rows = page->view->findChildren<QWidget*>("measurement");
        // A pair stands in for the score; the larger side fills its bar.
        QCOMPARE(shownTexts(*rows[0]), (QStringList {"reply rate", "3 · 1"}));
        // Each bar is its side divided by the larger one: for 3 and 1 that is 3/3 = 1 and 1/3.
        QList<QWidget*> bars = rows[0]->findChildren<QWidget*>("splitBar");
        QCOMPARE(bars.size(), 2);
        QCOMPARE(bars[0]->property("fraction").toDouble(), 1.0);
        QVERIFY(qFuzzyCompare(bars[1]->property("fraction").toDouble(), 1.0 / 3));
        // A summary alone: label, chip of a degraded run, no figure, no bars.
        QCOMPARE(shownTexts(*rows[1]), (QStringList {"tone drift", "degraded", "Warmer late at night."}));
        QVERIFY(rows[1]->findChildren<QWidget*>("splitBar").isEmpty());
        QCOMPARE(shownTexts(*rows[2]), (QStringList {"zero split", "0 · -2"}));
        // The larger side of 0 and -2 is 0, so plain division would give 0/0 for the first bar.
        // That is NaN, and NaN <= 0 is false, so the check catches it as well as a bar that has
        // some length.
        for (QWidget* bar : rows[2]->findChildren<QWidget*>("splitBar"))
            QVERIFY(bar->property("fraction").toDouble() <= 0);
        snapshotWhole(*page->view, "report-page-measurements");
    }

    // Years of daily buckets make every scene chart costly, and a report may measure thousands of
    // things: in its scrolling frame the page makes the rows and charts near the screen only.
    void rowsAndChartsAreMadeNearTheScreen()
    {
        constexpr int metricCount = 600;
        constexpr int sceneCount = 6;
        QJsonObject metrics;
        // The index is padded to three digits so that the keys sort in number order, with
        // metric_007 before metric_010. These entries have no "success" field and still get rows.
        for (int i = 0; i < metricCount; ++i)
            metrics.insert(QStringLiteral("metric_%1").arg(i, 3, 10, QLatin1Char('0')),
                QJsonObject {{"data", QJsonObject {{"score", i}, {"summary", "Steady over the years."}}}});
        QJsonArray buckets;
        // 864e5 is a day in milliseconds, so each bucket ends where the next begins. The
        // remainders make the counts and signals vary from day to day while warmth stays between 0
        // and 1.
        for (int i = 0; i < 60; ++i)
            buckets.append(QJsonObject {{"index", i}, {"start", 1.7e12 + 864e5 * i}, {"end", 1.7e12 + 864e5 * (i + 1)},
                {"message_count", 10 + i % 7},
                {"participant_message_count", QJsonObject {{"sent", 5 + i % 3}, {"received", 5 + i % 4}}},
                {"participant_signals",
                    QJsonObject {{"sent", QJsonObject {{"warmth", (i % 10) / 10.0}}},
                        {"received", QJsonObject {{"warmth", (i % 7) / 7.0}}}}}});
        CinematicReport report;
        for (int i = 0; i < sceneCount; ++i) {
            CinematicScene s = scene(QStringLiteral("s%1").arg(i), QStringLiteral("Headline %1").arg(i));
            // Names the signal that the buckets carry for both sides.
            s.signalKeys = {QStringLiteral("warmth")};
            report.scenes.append(s);
        }
        JobReport job = jobWithResults({{"metrics", metrics}, {"timeline", QJsonObject {{"buckets", buckets}}}});
        job.report = report;
        std::unique_ptr<RevealModel> model(presentedModel(job, QStringLiteral("job-1")));
        // body() returns a scroll area that the caller owns. It is declared after the model so
        // that it is destroyed first.
        std::unique_ptr<QScrollArea> scroll(ReportDocumentView::body(*model, 1000, {}));
        // The height of 700 decides how much counts as near the screen, and the limits on made
        // rows below depend on it.
        scroll->resize(1000, 700);
        scroll->show();
        QVERIFY(QTest::qWaitForWindowExposed(scroll.get(), qv::test::stateTimeoutMs));
        const auto rows = [&] { return scroll->findChildren<QWidget*>("measurement").size(); };
        const auto charts = [&] { return scroll->findChildren<SceneChartView*>().size(); };
        // Waits for the first rows, then gives the event loop one more turn so that a page making
        // too many has the chance to show it. The cards lie below 600 rows, so no chart may exist
        // yet.
        QTRY_VERIFY(rows() > 0);
        QApplication::processEvents();
        QVERIFY2(rows() < 60, qPrintable(QString::number(rows())));
        QCOMPARE(charts(), 0);

        // A jump to the end makes the last cards' charts, not the rows between.
        QScrollBar* bar = scroll->verticalScrollBar();
        auto* cards = scroll->findChild<VitrelUI::LazyGrid*>("sceneCards");
        QVERIFY(cards);
        QCOMPARE(cards->count(), sceneCount);
        // The jump is repeated at each poll because the scroll range can change as rows and cards
        // are made, so one setValue might stop short of the end. The cell may be null at first,
        // and its chart may come later than the cell.
        QTRY_VERIFY([&] {
            bar->setValue(bar->maximum());
            QWidget* last = cards->cell(sceneCount - 1);
            return last && last->findChildren<SceneChartView*>().size() == 1;
        }());
        QVERIFY2(rows() < metricCount / 2, qPrintable(QString::number(rows())));
    }

    // A report may narrate thousands of scenes: opening the page makes the first cards, and a jump
    // to the end makes the last ones, not every card between.
    void sceneCardsAreMadeNearTheScreen()
    {
        constexpr int sceneCount = 2000;
        CinematicReport report;
        for (int i = 0; i < sceneCount; ++i) {
            CinematicScene s = scene(QStringLiteral("s%1").arg(i), QStringLiteral("Headline %1").arg(i));
            s.insight = QStringLiteral("What changed in week %1, and what it meant for the two of you.").arg(i);
            report.scenes.append(s);
        }
        JobReport job = jobWithResults({});
        job.report = report;
        std::unique_ptr<RevealModel> model(presentedModel(job, QStringLiteral("job-1")));
        std::unique_ptr<QScrollArea> scroll(ReportDocumentView::body(*model, 1000, {}));
        scroll->resize(1000, 700);
        scroll->show();
        QVERIFY(QTest::qWaitForWindowExposed(scroll.get(), qv::test::stateTimeoutMs));
        QTRY_VERIFY(scroll->findChild<VitrelUI::LazyGrid*>("sceneCards"));
        auto* cards = scroll->findChild<VitrelUI::LazyGrid*>("sceneCards");
        QCOMPARE(cards->count(), sceneCount);
        QApplication::processEvents();
        QVERIFY2(cards->builtCount() < 40, qPrintable(QString::number(cards->builtCount())));

        QScrollBar* bar = scroll->verticalScrollBar();
        // Scrolls to the current maximum at each poll, as the range may still move while cards are
        // made.
        QTRY_VERIFY([&] {
            bar->setValue(bar->maximum());
            return cards->cell(sceneCount - 1) != nullptr;
        }());
        // Cards are numbered from one, so index 1999 shows "2000". value(0) gives an empty string
        // if the card has no texts, and the comparison then fails without an out-of-range access.
        QCOMPARE(shownTexts(*cards->cell(sceneCount - 1)).value(0), QString::number(sceneCount));
        QVERIFY2(cards->builtCount() < 80, qPrintable(QString::number(cards->builtCount())));
    }

    // Read to its end a screenful at a time, a page of two hundred scenes keeps a few screenfuls of
    // cards (each with its chart) around what is shown, not every card passed.
    void sceneCardsFarOffScreenAreLetGo()
    {
        constexpr int sceneCount = 200;
        CinematicReport report;
        for (int i = 0; i < sceneCount; ++i)
            report.scenes.append(scene(QStringLiteral("s%1").arg(i), QStringLiteral("Week %1").arg(i + 1)));
        JobReport job = jobWithResults({});
        job.report = report;
        std::unique_ptr<RevealModel> model(presentedModel(job, QStringLiteral("job-1")));
        std::unique_ptr<QScrollArea> scroll(ReportDocumentView::body(*model, 1000, {}));
        scroll->resize(1000, 700);
        scroll->show();
        QVERIFY(QTest::qWaitForWindowExposed(scroll.get(), qv::test::stateTimeoutMs));
        QTRY_VERIFY(scroll->findChild<VitrelUI::LazyGrid*>("sceneCards"));
        auto* cards = scroll->findChild<VitrelUI::LazyGrid*>("sceneCards");
        QScrollBar* bar = scroll->verticalScrollBar();
        // The largest number of cards held at any stop on the way. Checking only at the end would
        // miss a page that piles cards up and lets them go late.
        int most = 0;
        // Both conditions are needed: the last card can be made before the bar reaches the end,
        // and the maximum can move as cards are made.
        while (!cards->cell(sceneCount - 1) || bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + bar->pageStep());
            // Counts only once the grid has finished making cards for this position. If it does
            // not finish in time, the macro returns from the test, which also ends the loop.
            QTRY_VERIFY(!cards->isMaking());
            most = std::max(most, cards->builtCount());
        }
        QCOMPARE(shownTexts(*cards->cell(sceneCount - 1)).value(0), QString::number(sceneCount));
        QVERIFY2(most <= 30, qPrintable(QString::number(most)));
        QVERIFY2(cards->builtCount() <= 30, qPrintable(QString::number(cards->builtCount())));
        // Charts have to go together with their cards; letting go of the cards alone would not be
        // enough.
        QVERIFY(scroll->findChildren<SceneChartView*>().size() <= 30);
        // A cell that was let go reads as null again, like one that was never made.
        QVERIFY(!cards->cell(0));
    }

    // A scene's texts show a card's lines, the rest on a click on each; the card's height follows.
    void sceneTextsShowACardsLines()
    {
        QString insight;
        // The phrase has 42 characters, so the loop stops after 239 rounds with 10,038 characters.
        while (insight.size() < 10'000)
            insight += QStringLiteral("and then the whole week went quiet again, ");
        // The same long text serves as headline, insight and reason, so three texts of the card
        // must match it below.
        CinematicScene s = scene(QStringLiteral("s1"), insight);
        s.insight = insight;
        s.whyItMatters = insight;
        CinematicReport report;
        report.scenes = {s};
        auto page = pageFor(report);
        const QList<QWidget*> cards = shownCards(*page->view, 1);
        QCOMPARE(cards.size(), 1);
        QWidget* card = cards.first();
        QList<VitrelUI::WrappedText*> texts;
        // Matches on text(), which holds the whole string even while only a part is shown.
        for (VitrelUI::WrappedText* text : card->findChildren<VitrelUI::WrappedText*>())
            if (text->text() == insight)
                texts.append(text);
        QCOMPARE(texts.size(), 3);
        for (VitrelUI::WrappedText* text : texts) {
            // A cut text ends in an ellipsis (U+2026) and lays out less than half of its
            // characters, so a very long one does not cost its full length until it is opened.
            QVERIFY(text->isCut());
            QVERIFY(text->shownText().endsWith(QChar(0x2026)));
            QVERIFY2(text->laidOutLength() < 5'000, qPrintable(QString::number(text->laidOutLength())));
        }
        const int before = card->height();
        // Opens the first text only. The second must stay cut, as each one opens on its own click.
        QTest::mouseClick(texts.first(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(texts.first()->shownText(), texts.first()->text());
        QVERIFY(texts.at(1)->isCut());
        // The card's list learns of its new height from the card's layout, a turn of the event loop on.
        QTRY_VERIFY(card->height() > before);
    }

    // The anchors and the action plan may each come thousands long: their rows are made as they near
    // the screen.
    void longAnchorsAndPlanAreMadeNearTheScreen()
    {
        constexpr int count = 2000;
        CinematicReport report = fullReport();
        report.signalAnchors.clear();
        report.actionPlan.clear();
        for (int i = 0; i < count; ++i) {
            report.signalAnchors.append(QStringLiteral("Anchor %1").arg(i));
            report.actionPlan.append(QStringLiteral("Step %1: make one plan a week.").arg(i));
        }
        JobReport job = jobWithResults({});
        job.report = report;
        std::unique_ptr<RevealModel> model(presentedModel(job, QStringLiteral("job-1")));
        std::unique_ptr<QScrollArea> scroll(ReportDocumentView::body(*model, 1000, {}));
        scroll->resize(1000, 700);
        scroll->show();
        QVERIFY(QTest::qWaitForWindowExposed(scroll.get(), qv::test::stateTimeoutMs));
        QList<VitrelUI::LazyGrid*> lists;
        // Finds the two lists by their count of 2000; the scene grid holds one card and does not
        // match. The list is cleared at each poll so that a retry does not count a grid twice.
        QTRY_VERIFY([&] {
            lists.clear();
            for (VitrelUI::LazyGrid* grid : scroll->findChildren<VitrelUI::LazyGrid*>())
                if (grid->count() == count)
                    lists.append(grid);
            return lists.size() == 2;
        }());
        QApplication::processEvents();
        for (VitrelUI::LazyGrid* rows : lists) {
            QVERIFY2(rows->builtCount() < 80, qPrintable(QString::number(rows->builtCount())));
            QScrollBar* bar = scroll->verticalScrollBar();
            QTRY_VERIFY([&] {
                // Takes the bottom edge of this list in the coordinates of the scrolled content
                // and puts the top of the view 300 pixels above it, so the last row falls inside
                // the 700-pixel height. It is worked out anew at each poll because the list's
                // height can change as rows are made.
                bar->setValue(rows->mapTo(scroll->widget(), QPoint(0, rows->height())).y() - 300);
                return rows->cell(count - 1) != nullptr;
            }());
            // Both "Anchor 1999" and "Step 1999: ..." contain the last index, so one check serves
            // either list.
            QVERIFY(shownTexts(*rows->cell(count - 1)).join(' ').contains(QString::number(count - 1)));
            QVERIFY2(rows->builtCount() < 200, qPrintable(QString::number(rows->builtCount())));
        }
    }

    // A metric whose data is empty gives no measurement, and with none left the section is not
    // made at all, rather than shown empty.
    void noMeasurementsNoSection()
    {
        auto page = pageFor(std::nullopt, {{"metrics", QJsonObject {{"a", QJsonObject {{"data", QJsonObject {}}}}}}});
        QVERIFY(!page->view->findChild<VitrelUI::Section*>("measurements"));
    }

    // Positions count from zero and the numbers shown from one, padded to two digits: 0 gives
    // "01", 9 gives "10" and 99 grows to "100".
    void sceneCards_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("number");
        QTest::newRow("first") << 1 << 0 << "01";
        QTest::newRow("tenth") << 10 << 9 << "10";
        QTest::newRow("hundredth") << 100 << 99 << "100";
    }

    void sceneCards()
    {
        QFETCH(int, count);
        QFETCH(int, position);
        QFETCH(QString, number);
        QCOMPARE(ReportDocumentView::scenePosition(position), number);
        // The hundredth row checks the number format only and skips building a page of a hundred
        // cards.
        if (count > 10)
            return;
        CinematicReport report;
        for (int i = 0; i < count; ++i)
            report.scenes.append(scene(QStringLiteral("s%1").arg(i), QStringLiteral("Headline %1").arg(i)));
        auto page = pageFor(report);
        const QList<QWidget*> cards = shownCards(*page->view, count);
        QCOMPARE(cards.size(), count);
        QCOMPARE(shownTexts(*cards[position]).value(0), number);
    }

    // The first scene has its optional texts filled in, which fixes their order on the card; the
    // second has almost none. Underscores in the story role become spaces, and the evidence line
    // is singular for one reference and plural for three.
    void sceneCardParts()
    {
        CinematicScene full = scene("s1", "Who starts");
        full.storyRole = QStringLiteral("turning_point");
        full.confidenceBand = QStringLiteral("high");
        full.subhead = QStringLiteral("The first message of the day");
        full.insight = QStringLiteral("You open 70% of days.");
        full.whyItMatters = QStringLiteral("Starting is a kind of care.");
        full.uncertaintyNote = QStringLiteral("Based on six weeks.");
        full.evidenceRefs = {"m1"};
        CinematicScene bare = scene("s2", "Bare");
        // A note of spaces only must not take up a line on the card.
        bare.uncertaintyNote = QStringLiteral("   ");
        bare.evidenceRefs = {"m1", "m2", "m3"};
        CinematicReport report;
        report.scenes = {full, bare};
        auto page = pageFor(report);
        const QList<QWidget*> cards = shownCards(*page->view, 2);
        QCOMPARE(cards.size(), 2);
        QCOMPARE(shownTexts(*cards[0]),
            (QStringList {"01", "turning point", "high", "Who starts", "The first message of the day",
                "You open 70% of days.", "Starting is a kind of care.", "Based on six weeks.",
                "1 evidence reference"}));
        const QStringList bareTexts = shownTexts(*cards[1]);
        QCOMPARE(bareTexts.first(), "02");
        QVERIFY(bareTexts.contains("Bare"));
        QCOMPARE(bareTexts.last(), "3 evidence references");
        QVERIFY(!bareTexts.contains("   "));
        QCOMPARE(cards[0]->findChildren<QWidget*>("chartFrame").size(), 1);
        snapshotWhole(*page->view, "report-page-scenes");
    }

    // The model's report arriving later rebuilds the page.
    void followsTheModel()
    {
        // The model starts without a job, and the view is built before the report is there. The
        // view must notice present() by itself, as nothing here tells it to update.
        RevealModel model(QStringLiteral("job-1"));
        ReportDocumentView view(model, 1000, {});
        settle(view, 1000);
        QCOMPARE(sectionTitles(view), QStringList {"Every insight"});
        JobReport job = jobWithResults({});
        job.report = fullReport();
        model.present(job, RevealPresentation::prepare(*job.report, job.metrics), 0);
        settle(view, 1000);
        // Six plates from fullReport and "Every insight" make seven.
        QCOMPARE(sectionTitles(view).size(), 7);
    }
};

// The class has Q_OBJECT in a .cpp file, so its moc output is included below, after the class
// definition that it needs.
QV_TEST_CLASS(ReportDocumentViewTest)
#include "ReportDocumentViewTest.moc"
