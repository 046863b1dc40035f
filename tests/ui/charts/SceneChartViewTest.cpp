/*
 * Qt Test cases that check how a scene is turned into a chart and how that chart draws itself in.
 * Small fixtures build a scene, a timeline and a bag of metrics; SceneVisual picks the kind of
 * chart from them, SceneChartForm::make builds it, and SceneChartView adds the caption, the
 * timestamp note and the timed draw-in around it. The pure functions are checked through tables of
 * numbers, while the chart tests set a drawn fraction from 0 to 1 and read back the marks in the
 * chart's scene. Time comes from a ManualClock where a draw-in is timed, so no test waits for an
 * animation. The tests over long timelines do wait, because their lines are made on a worker and
 * arrive through the event loop.
 */
#include "TestRegistry.h"

#include "../../core/charts/TimelineFixtures.h"
#include "../design/DesignTestSupport.h"
#include "AppAppearance.h"
#include "FakeTime.h"
#include "ScratchSettings.h"
#include "Snapshot.h"
#include "core/design/MotionSettings.h"
#include "ui/charts/SceneChartForm.h"
#include "ui/charts/SceneChartView.h"
#include "ui/design/chart/ChartView.h"
#include "ui/design/chart/LineMark.h"

#include <cmath>
#include <memory>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTest>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;

namespace {

// The two scores cover both ways a score is read: 0.62 is a fraction and 62 a percentage, and
// gaugeFraction gives 0.62 for either. The all-zero balance covers a comparison with no total to
// take shares of.
MetricsBag metricsBag()
{
    return MetricsBag(QJsonDocument::fromJson(R"({
        "reply_balance": {"data": {"counts": {"you": 40, "them": 60}}},
        "zero_balance": {"data": {"counts": {"you": 0, "them": 0}}},
        "health_index": {"score": 0.62},
        "big_score": {"score": 62}})")
                          .object());
}

// With no kind given, visualSpec stays unset and the visual follows from the other two lists:
// signal keys give signal lines, a metric binding gives a comparison or a gauge, and empty lists
// give volume.
CinematicScene sceneOf(QStringList signalKeys = {}, QStringList bindings = {}, std::optional<QString> kind = {})
{
    CinematicScene scene;
    scene.id = QStringLiteral("scene");
    scene.signalKeys = std::move(signalKeys);
    scene.metricBindings = std::move(bindings);
    if (kind)
        scene.visualSpec = CinematicScene::VisualSpec {kind};
    return scene;
}

// A scene with this kind and empty lists resolves to bloom, where the same scene without it
// resolves to volume.
const QString bloomKind = SceneVisual::rawValue(SceneVisual::Kind::signalBloom);

// `buckets` indexed buckets whose signals k0, k1, ... differ by bucket, key and side.
TimelineSeries keyedTimeline(int buckets, int keys)
{
    QList<TimelineBucket> made;
    made.reserve(buckets);
    for (int i = 0; i < buckets; ++i) {
        TimelineBucket bucket;
        bucket.index = i;
        for (int k = 0; k < keys; ++k) {
            // The two sides repeat at different periods, so a mixed-up key or side shows in the
            // values: bucket 3 of k1 has (3 + 1) % 10 / 10 = 0.4 sent and (9 + 1) % 7 / 7 = 3/7
            // received.
            bucket.sentSignals.insert(QStringLiteral("k%1").arg(k), ((i + k) % 10) / 10.0);
            bucket.receivedSignals.insert(QStringLiteral("k%1").arg(k), ((i * 3 + k) % 7) / 7.0);
        }
        made.append(bucket);
    }
    return TimelineSeries::indexed(made);
}

} // namespace

// QTest runs the private slots as tests and calls a slot once for each row made by the slot of the
// same name ending in _data. QFETCH reads a column by its name and exact type, so a column's name
// and type have to change in both slots together.
class SceneChartViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Figures are formatted through the default QLocale, so expected texts such as "0.62" need a
    // locale with a decimal point, whatever the machine uses. The default is process-wide, hence
    // the reset when the class is done.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    // The pause is held between 900 and 9000 ms before the draw-in is worked out. The draw-in has
    // limits of its own: a pause of 0.9 s still gets 1.4 s, longer than the pause itself, while
    // one of 9 s gets only 4.5 s.
    void drawInTimeComesFromThePause_data()
    {
        QTest::addColumn<std::optional<qint64>>("pauseMs");
        QTest::addColumn<double>("seconds");
        QTest::newRow("absent") << std::optional<qint64>() << 2.21;
        QTest::newRow("500 is held at 900") << std::optional<qint64>(500) << 1.4;
        QTest::newRow("4000") << std::optional<qint64>(4000) << 3.4;
        QTest::newRow("20000 is held at 9000") << std::optional<qint64>(20000) << 4.5;
    }
    void drawInTimeComesFromThePause()
    {
        QFETCH(std::optional<qint64>, pauseMs);
        QFETCH(double, seconds);
        // pauseMs holds the raw value; pause() is what supplies the default and the limits, so the
        // test goes through it instead of handing pauseMs to drawInSeconds directly.
        CinematicScene scene;
        scene.pauseMs = pauseMs;
        QCOMPARE(SceneChartView::drawInSeconds(scene.pause()), seconds);
    }

    // The fraction is elapsed time over duration, kept within 0 and 1. With a duration of 2 s, 1 s
    // gives 0.5, -0.5 s gives 0 and 9 s gives 1.
    void drawnGrowsLinearly_data()
    {
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<double>("drawn");
        QTest::newRow("before the start") << -0.5 << 0.0;
        QTest::newRow("half way") << 1.0 << 0.5;
        QTest::newRow("at the end") << 2.0 << 1.0;
        QTest::newRow("after") << 9.0 << 1.0;
    }
    void drawnGrowsLinearly()
    {
        QFETCH(double, elapsed);
        QFETCH(double, drawn);
        QCOMPARE(SceneChartView::drawnFraction(elapsed, 2.0), drawn);
    }

    // The note needs three things together: a visual laid out over time (signal lines or volume),
    // a timeline with buckets, and buckets without dates. Comparison, gauge and bloom get the same
    // undated timeline and show no note. Volume without any buckets has no form at all, so there
    // is nothing to caution about.
    void captionKeysNoteAndForm_data()
    {
        QTest::addColumn<CinematicScene>("scene");
        QTest::addColumn<std::optional<TimelineSeries>>("timeline");
        QTest::addColumn<int>("visual");
        QTest::addColumn<bool>("keys");
        QTest::addColumn<bool>("note");
        QTest::addColumn<bool>("form");
        // QTest matches a row's value to its column by exact type, so the timelines are wrapped in
        // std::optional here and the visual's case is passed as an int.
        const auto dated = std::optional<TimelineSeries>(wanderingTimeline(12));
        const auto undated = std::optional<TimelineSeries>(wanderingTimeline(12, false));
        // Two buckets with message counts but no signals, which is enough for a volume chart.
        const auto countsOnly = std::optional<TimelineSeries>(timeline({{3, 4, {}, {}}, {5, 2, {}, {}}}, false));
        using C = SceneVisual::Case;
        QTest::newRow("signal lines, dated")
            << sceneOf({"warmth"}) << dated << int(C::signalLines) << true << false << true;
        QTest::newRow("signal lines, undated: the caution card")
            << sceneOf({"warmth"}) << undated << int(C::signalLines) << true << true << true;
        QTest::newRow("volume, undated: the caution card")
            << sceneOf() << countsOnly << int(C::volume) << true << true << true;
        QTest::newRow("no timeline: neither card nor chart")
            << sceneOf() << std::optional<TimelineSeries>() << int(C::volume) << true << false << false;
        QTest::newRow("no buckets: neither card nor chart")
            << sceneOf() << std::optional<TimelineSeries>(TimelineSeries()) << int(C::volume) << true << false << false;
        QTest::newRow("comparison never warns")
            << sceneOf({}, {"reply_balance"}) << undated << int(C::comparison) << true << false << true;
        QTest::newRow("gauge: caption alone")
            << sceneOf({}, {"health_index"}) << undated << int(C::gauge) << false << false << true;
        QTest::newRow("bloom never warns")
            << sceneOf({}, {}, bloomKind) << undated << int(C::bloom) << true << false << true;
    }
    void captionKeysNoteAndForm()
    {
        QFETCH(CinematicScene, scene);
        QFETCH(std::optional<TimelineSeries>, timeline);
        QFETCH(int, visual);
        QFETCH(bool, keys);
        QFETCH(bool, note);
        QFETCH(bool, form);
        // Declared first, so it is destroyed last and outlives the appearance and the view.
        ScratchSettings settings;
        AppAppearance appearance;
        // The last argument makes the view static, so the picture taken below shows the finished
        // chart without a clock to advance.
        SceneChartView view(scene, timeline, metricsBag(), std::nullopt, 0, true);
        QCOMPARE(int(view.visual().which()), visual);
        QCOMPARE(view.caption(), view.visual().caption());
        QCOMPARE(view.showsKeys(), keys);
        QCOMPARE(view.showsTimestampNote(), note);
        QCOMPARE(view.form() != nullptr, form);
        // The picture is named after the row, with spaces turned into dashes and colons dropped:
        // "gauge: caption alone" becomes scene-chart-gauge-caption-alone.
        layOutAndGrab(view, 520,
            QStringLiteral("scene-chart-")
                + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').remove(':'));
    }

    // Each row turns on just one of the two conditions, which shows that either is enough by
    // itself to skip the draw-in.
    void staticAndReducedMotionDrawComplete_data()
    {
        QTest::addColumn<bool>("isStatic");
        QTest::addColumn<bool>("reduce");
        QTest::newRow("static") << true << false;
        QTest::newRow("reduced motion") << false << true;
    }
    void staticAndReducedMotionDrawComplete()
    {
        QFETCH(bool, isStatic);
        QFETCH(bool, reduce);
        ScratchSettings settings;
        // Set before the view is made, so the view meets reduced motion from its construction on.
        Vitrel::Motion::setReduceMotion(reduce);
        ManualClock clock;
        SceneChartView view(
            sceneOf({"warmth"}), wanderingTimeline(12), metricsBag(), std::nullopt, 0, isStatic, 132, clock);
        view.show();
        QVERIFY(!view.isAnimated());
        QCOMPARE(view.drawn(), 1.0);
        QCOMPARE(view.form()->drawn(), 1.0);
        // The chart is whole because it does not animate, not because a draw-in was ended: isSwept
        // stays false here, while hiding an animated view sets it.
        QVERIFY(!view.isSwept());
    }

    void drawsInAndStaysCompleteOnceOffScreen()
    {
        ScratchSettings settings;
        // The clock moves only when the test advances it, so the fractions below are exact and do
        // not depend on the speed of the machine.
        ManualClock clock;
        CinematicScene scene = sceneOf({"warmth"});
        scene.pauseMs = 4000; // a draw-in of 3.4 s
        SceneChartView view(scene, wanderingTimeline(10), metricsBag(), std::nullopt, 0, false, 200, clock);
        view.resize(520, 300);
        view.show();
        QVERIFY(view.isAnimated());
        QCOMPARE(view.form()->drawn(), 0.0);
        // The chart takes the height given to the constructor, not one derived from the view's
        // 300.
        QCOMPARE(view.form()->chart()->height(), 200);
        // 1.7 s of a 3.4 s draw-in is 0.5. Moving the clock does not redraw by itself;
        // advanceFrame carries the new time into the form.
        clock.advance(1700ms);
        view.advanceFrame();
        QCOMPARE(view.form()->drawn(), 0.5);
        // Leaving the screen half way ends the draw-in for good: coming back shows it whole.
        view.hide();
        QVERIFY(view.isSwept());
        QCOMPARE(view.drawn(), 1.0);
        QCOMPARE(view.form()->drawn(), 1.0);
        view.show();
        // The clock still stands at 1.7 s, so a draw-in that went on would give 0.5 here and one
        // that began again would give 0. Only a view that remembers it was swept gives 1.
        view.advanceFrame();
        QCOMPARE(view.form()->drawn(), 1.0);
    }

    // Signal lines round the shown count and volume cuts it down, and both show at least one
    // bucket. Ten buckets at 0.25 are 2.5, giving 3 and 2; one bucket at 0.4 would come to 0
    // either way and is raised to 1.
    void shownBuckets_data()
    {
        QTest::addColumn<int>("buckets");
        QTest::addColumn<double>("drawn");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("volume");
        QTest::newRow("drawn 0 still shows one") << 10 << 0.0 << 1 << 1;
        QTest::newRow("a quarter of ten: 2.5 rounds up, cuts down") << 10 << 0.25 << 3 << 2;
        QTest::newRow("complete") << 10 << 1.0 << 10 << 10;
        QTest::newRow("one bucket") << 1 << 0.4 << 1 << 1;
    }
    void shownBuckets()
    {
        QFETCH(int, buckets);
        QFETCH(double, drawn);
        QFETCH(int, lines);
        QFETCH(int, volume);
        QCOMPARE(SceneChartForm::shownSignalBuckets(buckets, drawn), lines);
        QCOMPARE(SceneChartForm::shownVolumeBuckets(buckets, drawn), volume);
    }

    void signalLinesSitByPositionWithHeadsWhileDrawing()
    {
        // Bucket indices from the service start at 7; the lines start at position 0 all the same.
        const TimelineSeries series
            = timeline({{1, 2, {{"warmth", 0.2}}, {{"warmth", 0.6}}}, {1, 2, {{"warmth", 0.4}}, {{"warmth", 0.3}}},
                           {1, 2, {{"warmth", 0.5}}, {{"warmth", 0.1}}}, {1, 2, {{"warmth", 0.3}}, {{"warmth", 0.9}}}},
                true, 7);
        SceneChartForm* form = SceneChartForm::make(SceneVisual::signalLines({"warmth"}), series, metricsBag(), 132);
        QVERIFY(form);
        // make returns a plain pointer that the caller owns; the form has no parent here to delete
        // it.
        std::unique_ptr<SceneChartForm> owner(form);
        form->setDrawn(0.5);
        ChartScene& scene = form->chart()->scene();
        // The x domain covers all four positions, 0 to 3, although only two buckets are shown at
        // 0.5. The axis therefore stays still while the lines grow along it.
        QCOMPARE(scene.xScale().domainMin, 0.0);
        QCOMPARE(scene.xScale().domainMax, 3.0);
        auto& you = static_cast<LineMark&>(scene.mark(0));
        QCOMPARE(you.series().x, (std::vector<double> {0, 1}));
        QCOMPARE(scene.markCount(), 4); // two lines and two heads
        form->setDrawn(1);
        QCOMPARE(scene.markCount(), 2);
        // The mark is fetched again instead of reusing `you`, since completing the drawing changes
        // the marks the scene holds: the two heads go and only the lines remain.
        QCOMPARE(static_cast<LineMark&>(scene.mark(0)).series().x, (std::vector<double> {0, 1, 2, 3}));
        QVERIFY(static_cast<LineMark&>(scene.mark(0)).style().centripetal);
        // The value domain spans both sides' range widened by 15%: 0.1 … 0.9 gives 0.02 … 0.98.
        QCOMPARE(scene.yScale().domainMin, 0.1 - 0.8 * 0.15);
        QCOMPARE(scene.yScale().domainMax, 0.9 + 0.8 * 0.15);
    }

    // Every scene's chart draws the series the timeline worked out once, not a copy of its own, at
    // every frame of its draw-in.
    void chartsShareTheTimelinesSeries()
    {
        QJsonArray buckets;
        for (int i = 0; i < 5000; ++i) {
            // The buckets carry no index and no dates; decode has to make a usable timeline from
            // counts and signals alone. With one key, 5000 buckets must stay within
            // signalPointsMadeAtOnce, since the line marks are read below without waiting for a
            // worker.
            buckets.append(
                QJsonObject {{"participant_message_count", QJsonObject {{"sent", i % 7}, {"received", i % 5}}},
                    {"participant_signals",
                        QJsonObject {{"sent", QJsonObject {{"warmth", (i % 10) / 10.0}}},
                            {"received", QJsonObject {{"warmth", (i % 3) / 3.0}}}}}});
        }
        const std::optional<TimelineSeries> read = TimelineSeries::decode(QJsonObject {{"buckets", buckets}});
        QVERIFY(read);
        // These hold the timeline's own series, the addresses every chart's marks are compared
        // with.
        const TimelineSeries::Volume volume = read->volume();
        const TimelineSeries::SignalLines warmth = read->signalLines("warmth");
        std::vector<std::unique_ptr<SceneChartForm>> forms;
        for (int card = 0; card < 3; ++card) {
            forms.emplace_back(SceneChartForm::make(SceneVisual::volume(), read, metricsBag(), 132));
            forms.emplace_back(SceneChartForm::make(SceneVisual::signalLines({"warmth"}), read, metricsBag(), 132));
        }
        for (const auto& form : forms) {
            QVERIFY(form);
            for (const double drawn : {0.5, 1.0}) {
                form->setDrawn(drawn);
                ChartScene& scene = form->chart()->scene();
                if (form->kind() == SceneVisual::Case::volume) {
                    // Volume puts its two areas first and its two lines after them, you before
                    // them in each pair. The casts below rely on that order, as a static_cast to
                    // the wrong mark type would not be caught.
                    QCOMPARE(scene.markCount(), 4);
                    QCOMPARE(static_cast<AreaMark&>(scene.mark(0)).source().shared().get(), volume.you.get());
                    QCOMPARE(static_cast<AreaMark&>(scene.mark(1)).source().shared().get(), volume.them.get());
                    QCOMPARE(static_cast<LineMark&>(scene.mark(2)).source().shared().get(), volume.you.get());
                    QCOMPARE(static_cast<LineMark&>(scene.mark(3)).source().shared().get(), volume.them.get());
                    // The shared series keeps all 5000 points; the source's size alone limits what
                    // is drawn, 2500 at 0.5. Growing the chart thus needs no new series.
                    QCOMPARE(static_cast<LineMark&>(scene.mark(2)).source().size(), int(5000 * drawn));
                } else {
                    QCOMPARE(static_cast<LineMark&>(scene.mark(0)).source().shared().get(), warmth.you.get());
                    QCOMPARE(static_cast<LineMark&>(scene.mark(1)).source().shared().get(), warmth.them.get());
                }
            }
        }
    }

    // A chart works its series out once, whatever the timeline's origin: a timeline read from a reply
    // (indexed once) or one made by hand without an index, dated in local time or not. Every frame of
    // its draw-in shows more of the same series.
    void chartsWorkTheirSeriesOutOnce_data()
    {
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("dated");
        QTest::addColumn<bool>("volume");
        for (const bool volume : {true, false}) {
            const char* form = volume ? "volume" : "signal lines";
            QTest::addRow("%s, read from a reply", form) << true << true << volume;
            QTest::addRow("%s, made by hand in local time", form) << false << true << volume;
            QTest::addRow("%s, made by hand without dates", form) << false << false << volume;
        }
    }
    void chartsWorkTheirSeriesOutOnce()
    {
        QFETCH(bool, read);
        QFETCH(bool, dated);
        QFETCH(bool, volume);
        // Both kinds of row start from this timeline. The read rows send its values through JSON
        // and decode, so the values expected at the end can come from it in every case.
        const TimelineSeries byHand = wanderingTimeline(120, dated);
        QJsonArray buckets;
        for (const TimelineBucket& b : byHand.buckets) {
            QJsonObject bucket {{"index", b.index},
                {"participant_message_count", QJsonObject {{"sent", b.sent}, {"received", b.received}}},
                {"participant_signals",
                    QJsonObject {{"sent", QJsonObject {{"warmth", b.sentSignals.value("warmth")}}},
                        {"received", QJsonObject {{"warmth", b.receivedSignals.value("warmth")}}}}}};
            // Dates go in as milliseconds since the epoch, and only when the bucket has both ends.
            if (b.start && b.end) {
                bucket.insert("start", b.start->toMSecsSinceEpoch());
                bucket.insert("end", b.end->toMSecsSinceEpoch());
            }
            buckets.append(bucket);
        }
        const TimelineSeries series = read ? *TimelineSeries::decode(QJsonObject {{"buckets", buckets}}) : byHand;
        // Confirms that the row really takes the path it is named for: a decoded timeline comes
        // with its signals indexed, one made by hand does not.
        QCOMPARE(series.signalsIndexed(), read);
        const SceneVisual visual = volume ? SceneVisual::volume() : SceneVisual::signalLines({"warmth"});
        std::unique_ptr<SceneChartForm> form(SceneChartForm::make(visual, series, metricsBag(), 132));
        QVERIFY(form);
        // The first frame fills this with the series of you and them, and the later frames are
        // compared with it. A chart that built a new series for each frame would show another
        // address at 0.5.
        std::vector<const ChartSeries*> drawnFrom;
        for (const double drawn : {0.25, 0.5, 0.75, 1.0}) {
            form->setDrawn(drawn);
            ChartScene& scene = form->chart()->scene();
            for (int m = 0; m < 2; ++m) {
                // Marks 0 and 1 are areas in a volume chart and lines in a signal chart, so the
                // cast has to follow the visual.
                const ChartSeries* shared = volume ? static_cast<AreaMark&>(scene.mark(m)).source().shared().get()
                                                   : static_cast<LineMark&>(scene.mark(m)).source().shared().get();
                if (drawnFrom.size() < 2)
                    drawnFrom.push_back(shared);
                QCOMPARE(shared, drawnFrom[size_t(m)]);
            }
        }
        // The pointers are borrowed from the chart's marks, so they are good only while the form
        // lives and keeps that series.
        const ChartSeries& you = *drawnFrom[0];
        QCOMPARE(you.size(), 120);
        const TimelineSeries::Volume expected = byHand.volume();
        for (int k = 0; k < 120; ++k) {
            const double want = volume ? expected.you->y[size_t(k)] : byHand.buckets[k].sentSignals.value("warmth");
            QVERIFY2(std::abs(you.y[size_t(k)] - want) < 1e-9, qPrintable(QString::number(k)));
        }
    }

    // Signal lines over a long timeline are made off the window thread: the chart stands empty, its
    // value axis set, until they arrive, then draws the same lines a short timeline draws at once,
    // as far as its draw-in has come meanwhile.
    void longTimelinesLinesArriveLater_data()
    {
        QTest::addColumn<int>("buckets");
        QTest::addColumn<int>("keys");
        QTest::addColumn<bool>("later");
        // The bound counts buckets times keys, not buckets alone. A quarter of it with four keys
        // does not pass it and is drawn at once; an eighth plus one bucket with eight keys is
        // always past it, even if the division drops a remainder.
        constexpr int bound = int(SceneChartForm::signalPointsMadeAtOnce);
        QTest::newRow("one key over a short timeline") << 1000 << 1 << false;
        QTest::newRow("four keys, points at the bound") << bound / 4 << 4 << false;
        QTest::newRow("one key, a bucket past the bound") << bound + 1 << 1 << true;
        QTest::newRow("eight keys past the bound") << bound / 8 + 1 << 8 << true;
    }
    void longTimelinesLinesArriveLater()
    {
        QFETCH(int, buckets);
        QFETCH(int, keys);
        QFETCH(bool, later);
        AppAppearance appearance;
        const TimelineSeries series = keyedTimeline(buckets, keys);
        QStringList names;
        for (int k = 0; k < keys; ++k)
            names.append(QStringLiteral("k%1").arg(k));
        std::unique_ptr<SceneChartForm> form(
            SceneChartForm::make(SceneVisual::signalLines(names), series, metricsBag(), 132));
        QVERIFY(form);
        // The fraction is set while the lines may still be on their way. When they arrive they
        // have to be shown at 0.5, without another call to setDrawn.
        form->setDrawn(0.5);
        ChartScene& scene = form->chart()->scene();
        QCOMPARE(form->linesPending(), later);
        // The value domain is worked out from the timeline straight away, so the axis does not
        // jump when the lines come in.
        const auto [lo, hi] = SceneChartForm::signalDomain(series, names);
        QCOMPARE(scene.yScale().domainMin, lo);
        QCOMPARE(scene.yScale().domainMax, hi);
        if (later)
            QCOMPARE(scene.markCount(), 0);
        form->resize(480, form->height());
        snapshot(*form, QStringLiteral("signal-lines-%1x%2-asked").arg(buckets).arg(keys));
        // QTRY_VERIFY keeps the event loop running while it retries, which lets the finished lines
        // be delivered. Rows made at once pass on the first try.
        QTRY_VERIFY(!form->linesPending());
        snapshot(*form, QStringLiteral("signal-lines-%1x%2-arrived").arg(buckets).arg(keys));
        QCOMPARE(scene.markCount(), 2 * keys + 2); // each key's two lines and the two heads
        const int shown = SceneChartForm::shownSignalBuckets(buckets, 0.5);
        // Key k has its lines at marks 2k and 2k + 1, you and then them; the heads come after the
        // lines. First, middle and last shown points are compared, enough to reveal a shifted or
        // cut series.
        for (int k = 0; k < keys; ++k) {
            const SeriesSource& you = static_cast<LineMark&>(scene.mark(2 * k)).source();
            const SeriesSource& them = static_cast<LineMark&>(scene.mark(2 * k + 1)).source();
            QCOMPARE(you.size(), shown);
            for (const int at : {0, shown / 3, shown - 1}) {
                QCOMPARE(you.y(at), series.buckets[at].sentSignals.value(names[k]));
                QCOMPARE(them.y(at), series.buckets[at].receivedSignals.value(names[k]));
            }
        }
        // No wait is needed this time: the lines that arrived cover the whole timeline, and
        // completing the drawing only shows more of them. Two marks for each key are left once the
        // heads go.
        form->setDrawn(1);
        QCOMPARE(scene.markCount(), 2 * keys);
        QCOMPARE(static_cast<LineMark&>(scene.mark(0)).source().size(), buckets);
    }

    // The lines made on the worker come reduced to the chart's columns at its size: a layout there maps
    // those, as it would map the reduction of the shown buckets. Resized, the chart keeps drawing the
    // columns it has and asks for its new size's.
    void longLinesArriveReducedToTheChartsColumns_data()
    {
        QTest::addColumn<double>("drawn");
        QTest::addColumn<int>("resizedTo");
        // 0 means the chart keeps its first size, so the test ends after the first layout.
        QTest::newRow("drawn whole") << 1.0 << 0;
        QTest::newRow("drawn halfway") << 0.5 << 0;
        QTest::newRow("narrowed after they came") << 1.0 << 300;
        QTest::newRow("widened while drawing in") << 0.6 << 700;
    }
    void longLinesArriveReducedToTheChartsColumns()
    {
        QFETCH(double, drawn);
        QFETCH(int, resizedTo);
        // 24,000 points, past the bound for lines made at once, as the check for pending lines
        // confirms.
        constexpr int buckets = 6'000, keys = 4;
        const TimelineSeries series = keyedTimeline(buckets, keys);
        const SceneVisual visual = SceneVisual::signalLines({"k0", "k1", "k2", "k3"});
        std::unique_ptr<SceneChartForm> form(SceneChartForm::make(visual, series, metricsBag(), 132));
        // Lets show() run the real layout, which gives the chart its scale, without putting a
        // window on the screen.
        form->setAttribute(Qt::WA_DontShowOnScreen);
        form->setDrawn(drawn);
        form->resize(480, form->height());
        form->show();
        QVERIFY(form->linesPending());
        QTRY_VERIFY(!form->linesPending());
        ChartScene& scene = form->chart()->scene();
        // Compares each line with a plain source over the same shared series and shown count that
        // has no columns made beforehand. Both must lay out the same number of points, and the
        // columns must belong to the present x scale and pixel ratio, since a reduction made for
        // another width would not fit.
        const auto laidOutAsTheWhole = [&] {
            const int shown = SceneChartForm::shownSignalBuckets(buckets, drawn);
            for (int k = 0; k < 2 * keys; ++k) {
                const auto& line = static_cast<LineMark&>(scene.mark(k));
                QCOMPARE(line.source().size(), shown);
                QVERIFY(line.source().columns().points);
                QCOMPARE(line.source().columns().x, scene.xScale());
                QCOMPARE(line.source().columns().ratio, scene.devicePixelRatio());
                ChartSeries scratch;
                const int whole = SeriesSource(line.source().shared(), shown)
                                      .forLayout(scene.xScale(), scene.devicePixelRatio(), scratch)
                                      .count;
                QCOMPARE(line.laidOutPoints(), whole);
                // Without this the comparison could pass with nothing reduced: at 0.5, 3000
                // buckets are shown and the layout must use fewer points than that.
                QVERIFY(whole < shown);
            }
        };
        laidOutAsTheWhole();
        if (!resizedTo)
            return;
        // A copy, not a reference, because the resize changes the scene's own scale.
        const ChartScale before = scene.xScale();
        form->resize(resizedTo, form->height());
        QVERIFY(!(scene.xScale() == before));
        QVERIFY(form->linesPending());
        // The old lines stay on the chart while the new columns are made: 8 marks when whole, 10
        // with the heads while drawing in. An empty chart here would flicker on each resize.
        QCOMPARE(scene.markCount(), 2 * keys + (drawn < 1 ? 2 : 0));
        QTRY_VERIFY(!form->linesPending());
        laidOutAsTheWhole();
    }

    // A chart let go while its lines are being made (a card scrolled past) drops them; the next chart
    // over the same timeline still gets its own.
    void chartLetGoBeforeItsLinesArrive()
    {
        const TimelineSeries series = keyedTimeline(int(SceneChartForm::signalPointsMadeAtOnce), 8);
        const SceneVisual visual = SceneVisual::signalLines({"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7"});
        // Each form is destroyed at the end of its turn with its lines still pending, so work
        // begun for it may finish after it is gone and must not reach it.
        for (int card = 0; card < 4; ++card) {
            std::unique_ptr<SceneChartForm> form(SceneChartForm::make(visual, series, metricsBag(), 132));
            QVERIFY(form->linesPending());
        }
        std::unique_ptr<SceneChartForm> kept(SceneChartForm::make(visual, series, metricsBag(), 132));
        QTRY_VERIFY(!kept->linesPending());
        // Eight keys with two lines each and no heads: a form whose fraction was never set counts
        // as fully drawn.
        QCOMPARE(kept->chart()->scene().markCount(), 16);
    }

    // All values are 0.5, so the range has no width and widening it by a share of itself would
    // leave it at zero. A key the timeline lacks adds no values and does not upset the result.
    void signalDomainFallsBackToUnit()
    {
        const TimelineSeries flat
            = timeline({{1, 1, {{"calm", 0.5}}, {{"calm", 0.5}}}, {1, 1, {{"calm", 0.5}}, {{"calm", 0.5}}}});
        QCOMPARE(SceneChartForm::signalDomain(flat, {"calm", "absent"}), std::make_pair(0.0, 1.0));
    }

    // A gauge counts up with the drawing, 62 showing 31 at 0.5, while a comparison ignores the
    // fraction and has 40 and 60 from the start. A balance of 0 and 0 still gives two readable
    // figures.
    void figuresCountUp_data()
    {
        QTest::addColumn<QStringList>("bindings");
        QTest::addColumn<double>("drawn");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("gauge at 0 shows zero with decimals")
            << QStringList {"health_index"} << 0.0 << QStringList {"0.00"};
        QTest::newRow("gauge complete") << QStringList {"health_index"} << 1.0 << QStringList {"0.62"};
        QTest::newRow("a large score has no decimals") << QStringList {"big_score"} << 0.5 << QStringList {"31"};
        QTest::newRow("comparison shows its values at once")
            << QStringList {"reply_balance"} << 0.0 << QStringList {"You", "40", "Them", "60"};
        QTest::newRow("comparison of nothing")
            << QStringList {"zero_balance"} << 1.0 << QStringList {"You", "0.00", "Them", "0.00"};
    }
    void figuresCountUp()
    {
        QFETCH(QStringList, bindings);
        QFETCH(double, drawn);
        QFETCH(QStringList, texts);
        AppAppearance appearance;
        const SceneVisual visual
            = SceneVisual::resolve(sceneOf({}, bindings), std::nullopt, metricsBag(), std::nullopt, 0);
        // Gauges and comparisons draw from the metrics alone, so make returns a form for them
        // without a timeline; a volume chart in the same position gets none.
        std::unique_ptr<SceneChartForm> form(SceneChartForm::make(visual, std::nullopt, metricsBag(), 132));
        QVERIFY(form);
        form->setDrawn(drawn);
        QCOMPARE(form->texts(), texts);
        layOutAndGrab(
            *form, 420, QStringLiteral("scene-form-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
    }

    // A score above 1 is read as a percentage and capped at a full gauge: 7.5 gives 0.075, and 250
    // gives 2.5, cut to 1. There is no lower limit, so -3 comes back as it is.
    void gaugeFraction_data()
    {
        QTest::addColumn<double>("score");
        QTest::addColumn<double>("fraction");
        QTest::newRow("a fraction is itself") << 0.62 << 0.62;
        QTest::newRow("a percentage") << 62.0 << 0.62;
        QTest::newRow("7.5") << 7.5 << 0.075;
        QTest::newRow("capped") << 250.0 << 1.0;
        QTest::newRow("negative stays below zero") << -3.0 << -3.0;
    }
    void gaugeFraction()
    {
        QFETCH(double, score);
        QFETCH(double, fraction);
        QCOMPARE(SceneChartForm::gaugeFraction(score), fraction);
        // Scores below 10 have two decimals and others none, so 7.5 reads 7.50, 62 reads 62 and -3
        // reads -3.00.
        QCOMPARE(SceneChartForm::figure(score, score), QLocale().toString(score, 'f', score < 10 ? 2 : 0));
    }

    // The drawing is shared out evenly and in order: a row's progress is the fraction times the
    // number of rows, less the row's position, kept within 0 and 1. At 0.625 of four rows that is
    // 2.5, so rows 0 and 1 are full, row 2 is at 0.5 and row 3 has not begun.
    void bloomRowsOpenOneAfterAnother_data()
    {
        QTest::addColumn<double>("drawn");
        QTest::addColumn<QList<double>>("progress");
        QTest::newRow("nothing yet") << 0.0 << QList<double> {0, 0, 0, 0};
        QTest::newRow("half: two rows complete") << 0.5 << QList<double> {1, 1, 0, 0};
        QTest::newRow("part of the third") << 0.625 << QList<double> {1, 1, 0.5, 0};
        QTest::newRow("complete") << 1.0 << QList<double> {1, 1, 1, 1};
    }
    void bloomRowsOpenOneAfterAnother()
    {
        QFETCH(double, drawn);
        QFETCH(QList<double>, progress);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(SceneChartForm::bloomRowProgress(drawn, 4, i), progress[i]);
    }
};

// The moc file has to be included after the class, because a Q_OBJECT class defined in a .cpp file
// has no header from which its meta-object code could be built separately.
QV_TEST_CLASS(SceneChartViewTest)
#include "SceneChartViewTest.moc"
