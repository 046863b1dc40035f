/*
 * Builds a PatternsPanel from pieces of report JSON and reads back the widgets it made: their
 * texts, names, glyphs, colours and heights. The JSON goes through osOf into a RelationshipOS, the
 * panel takes that and a width, and the cases find its parts by object name. Many of the short
 * cases look at the panel straight after construction. The long-list cases put it in a scrolled
 * area and turn the event loop, because the panel makes its rows as they near the screen. The last
 * cases lay out the sample report at several widths and compare heights with what the contents
 * need.
 */
#include "TestRegistry.h"

#include "DossierTestSupport.h"
#include "Snapshot.h"

#include "ui/design/ConfidenceBar.h"
#include "ui/design/Figure.h"
#include "ui/design/LazyGrid.h"
#include "ui/design/Plate.h"
#include "ui/design/PlateGrid.h"
#include "ui/design/SymbolView.h"
#include "ui/dossier/JSONDetail.h"
#include "ui/dossier/PatternsPanel.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace qv;

namespace {

// Takes the whole report object, not one layer of it: relationshipIntelligenceOS, patternMemory
// and messageGapInsights are siblings at its top level.
RelationshipOS osOf(const QString& json)
{
    return RelationshipOS::build(JSONValue::parse(json.toUtf8()));
}

// The texts of the plates named `name`, one list per plate.
QList<QStringList> plates(QWidget& panel, const QString& name)
{
    QList<QStringList> out;
    // The search goes through all descendants and matches the whole object name. Plates come back
    // in child order, so the cases that compare full lists also pin the order in which the panel
    // adds its plates.
    for (VitrelUI::Plate* plate : panel.findChildren<VitrelUI::Plate*>(name))
        out.append(test::texts(*plate));
    return out;
}

} // namespace

class PatternsPanelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first case. Expected figures such as "12,345" and "3,110" need a locale
    // that groups thousands with a comma, whatever the machine is set to.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void emptyLayerDrawsNothing()
    {
        PatternsPanel panel(RelationshipOS::build(JSONValue()), 780);
        test::layOut(panel, 780);
        QVERIFY(test::texts(panel).isEmpty());
        // With nothing to draw, the laid-out panel is still 1 high, not 0.
        QCOMPARE(panel.height(), 1);
    }

    // The title turns on whether the timeline has a previousRun. Neither row gives a currentRun.
    void timelineTitle_data()
    {
        QTest::addColumn<QString>("timeline");
        QTest::addColumn<QString>("title");
        QTest::newRow("first run") << R"({"changeSummary": "Started"})"
                                   << "Your tracker starts here";
        QTest::newRow("previous run without a current one")
            << R"({"changeSummary": "Moved", "previousRun": {"messageCount": 5}})"
            << "What changed since last time";
    }
    void timelineTitle()
    {
        QFETCH(QString, timeline);
        QFETCH(QString, title);
        PatternsPanel panel(osOf(R"({"relationshipIntelligenceOS": {"relationshipTimeline": )" + timeline + "}}"), 780);
        QCOMPARE(test::sectionTitles(panel), QStringList({title}));
        // A previousRun alone changes the title but brings no run plate, even though it carries a
        // messageCount.
        QVERIFY(plates(panel, QStringLiteral("run")).isEmpty());
    }

    // Known directions are matched whatever their case and shown capitalised, so "WORSENING" reads
    // "Worsening". A word the panel does not know, such as "flat", is shown as it was sent and
    // takes the accent edge.
    void changePlateTone_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QColor>("edge");
        QTest::newRow("Improving") << "Improving"
                                   << "Improving" << Vitrel::Palette::positive;
        QTest::newRow("WORSENING") << "WORSENING"
                                   << "Worsening" << Vitrel::Palette::caution;
        QTest::newRow("flat") << "flat"
                              << "flat" << Vitrel::Palette::accent;
    }
    void changePlateTone()
    {
        QFETCH(QString, direction);
        QFETCH(QString, shown);
        QFETCH(QColor, edge);
        PatternsPanel panel(osOf(R"({"relationshipIntelligenceOS": {"relationshipTimeline": {"direction": ")"
                                + direction + R"(", "changeSummary": "Less conflict."}}})"),
            780);
        auto* change = panel.findChild<VitrelUI::Plate*>(QStringLiteral("change"));
        QVERIFY(change);
        QCOMPARE(change->edge(), edge);
        QCOMPARE(test::texts(*change), QStringList({shown, "Less conflict."}));
    }

    // Keys are ordered by code point before they are humanised: "Volume" comes first because "V"
    // (U+0056) sorts before "r" (U+0072) and "t" (U+0074).
    void deltasInCodePointOrder()
    {
        PatternsPanel panel(osOf(R"({"relationshipIntelligenceOS": {"relationshipTimeline": {
            "deltas": {"reply_rate": 0.12, "Volume": -3, "tone": 0}}}})"),
            780);
        // The sign is left to the glyph, so -3 reads "3". The fractions read as percentages with
        // one decimal: 0.12 gives "12.0%" and 0 gives "0.0%".
        QCOMPARE(plates(panel, QStringLiteral("delta")),
            QList<QStringList>({{"Volume", "3"}, {"Reply rate", "12.0%"}, {"Tone", "0.0%"}}));
        const QList<VitrelUI::SymbolView*> glyphs = panel.findChildren<VitrelUI::SymbolView*>();
        QStringList names;
        for (VitrelUI::SymbolView* glyph : glyphs)
            names.append(glyph->name());
        // Glyphs follow the order of the plates: down for -3, up for 0.12, minus for 0. The search
        // is not limited to the delta plates, so any other symbol on the panel would break this
        // comparison.
        QCOMPARE(names, QStringList({"arrow.down", "arrow.up", "minus"}));
        QCOMPARE(glyphs.at(0)->color(), Vitrel::Palette::caution);
        QCOMPARE(glyphs.at(2)->color(), Vitrel::Palette::textTertiary);
    }

    void runPlates()
    {
        PatternsPanel panel(osOf(R"({"relationshipIntelligenceOS": {"relationshipTimeline": {
            "currentRun": {"messageCount": 12345, "episodeCount": 1200}}}})"),
            780);
        const QList<QStringList> runs = plates(panel, QStringLiteral("run"));
        // The message count is grouped by the locale, the episode count is not: 12345 becomes
        // "12,345" while 1200 stays "1200".
        QCOMPARE(runs, QList<QStringList>({{"This run", "12,345 msgs", "1200 episodes"}}));
        QCOMPARE(panel.findChild<VitrelUI::Plate*>(QStringLiteral("run"))->edge(), Vitrel::Palette::accent);
    }

    // Two panels: one with a score alone, which gives a tile and a bar, and one with an attachment
    // trait of "Unknown" and a key the panel has no place for.
    void identity()
    {
        PatternsPanel tiles(
            osOf(R"({"relationshipIntelligenceOS": {"relationshipIdentity": {"recurrenceScore": 0.4}}})"), 780);
        QCOMPARE(
            test::texts(*tiles.findChild<QWidget*>(QStringLiteral("scoreTiles"))), QStringList({"Recurrence", "40%"}));
        auto* bar = tiles.findChild<VitrelUI::ConfidenceBar*>();
        QVERIFY(bar);

        PatternsPanel unknown(
            osOf(
                R"({"relationshipIntelligenceOS": {"relationshipIdentity": {"attachmentDynamics": "Unknown", "extra_note": "kept"}}})"),
            780);
        // A trait whose value is "Unknown" counts as absent, so the traits block is not made at
        // all.
        QVERIFY(!unknown.findChild<QWidget*>(QStringLiteral("traits")));
        // A key without a place of its own, here extra_note, is kept in a JSONDetail that starts
        // closed and opens from its header.
        auto* extras = unknown.findChild<JSONDetail*>();
        QVERIFY(extras);
        QCOMPARE(extras->title(), QStringLiteral("Also recorded"));
        QVERIFY(!extras->isOpen());
        QTest::mouseClick(extras->header(), Qt::LeftButton);
        QVERIFY(extras->isOpen());
    }

    // Optional fields add texts only when they are present: a loop with just a title shows just
    // that, and a trigger without a response has no "Then". The occurrence count is a text apart
    // from "times" and is not grouped, so 12000 stays "12000".
    void triggersAndLoops()
    {
        PatternsPanel panel(osOf(R"({"relationshipIntelligenceOS": {
            "loopAlerts": [{"title": "Pursue and withdraw"}],
            "triggerPatterns": [{"trigger": "A missed plan"}, {"trigger": "Work", "response": "Silence", "occurrences": 12000}]}})"),
            780);
        QCOMPARE(plates(panel, QStringLiteral("loop")), QList<QStringList>({{"Pursue and withdraw"}}));
        QCOMPARE(plates(panel, QStringLiteral("trigger")),
            QList<QStringList>(
                {{"Trigger", "A missed plan"}, {"Trigger", "Work", "Then", "Silence", "12000", "times"}}));
    }

    void forecastAndMemory()
    {
        PatternsPanel panel(osOf(R"({"relationshipIntelligenceOS": {"forecastCalibration": {
            "summary": "Repair came late.", "forecastHit": false,
            "horizon_24h": {"repairLikelihood": 0.3},
            "horizon_72h": {"escalationRisk": 0.55, "disconnectRisk": 0.2, "likelyStates": ["calm_repair"]}}},
            "patternMemory": {"recurrenceRate": 0.42, "runCount": 1}})"),
            780);
        QVERIFY(test::sectionTitles(panel).contains(QStringLiteral("What the model expects next")));
        auto* hit = panel.findChild<VitrelUI::SymbolView*>(QStringLiteral("hit"));
        QVERIFY(hit);
        QCOMPARE(hit->name(), QStringLiteral("xmark.circle"));
        // The plates' texts hold the horizon's name and its likely states, humanised from
        // "calm_repair" to "Calm repair". The likelihood and risk figures are not among them.
        QCOMPARE(plates(panel, QStringLiteral("horizon")),
            QList<QStringList>({{"Next 24 hours"}, {"Next 3 days", "Likely", "Calm repair"}}));
        const QStringList memory = test::texts(*panel.findChild<QWidget*>(QStringLiteral("memory")));
        QVERIFY(memory.isEmpty()); // the bar draws its own label and figure
        QVERIFY(test::texts(panel).contains(QStringLiteral("1 runs on this relationship.")));
    }

    void gaps()
    {
        PatternsPanel panel(
            osOf(R"({"messageGapInsights": {"medianGapSeconds": 5400, "messageCount": 3110, "burstiness": 0.4}})"),
            780);
        // 5400 seconds are 90 minutes, hence "1h 30m". The checks use contains, so other gap
        // plates and their order are left open.
        const QList<QStringList> shown = plates(panel, QStringLiteral("gap"));
        QVERIFY(shown.contains(QStringList({"Typical gap", "1h 30m"})));
        QVERIFY(shown.contains(QStringList({"Messages", "3,110"})));
    }

    // A report may send any of its lists thousands long: opening the panel makes a few rows of each,
    // and the rest come as the page scrolls to them.
    void longListsMakeWhatNearsTheScreen_data()
    {
        // `json` is the report with %1 where the joined items go, `item` is one entry with %1 for
        // its number, and `last` is the text the final entry shows once it is made.
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("last");
        QTest::newRow("loops") << R"({"relationshipIntelligenceOS": {"loopAlerts": [%1]}})"
                               << R"({"title": "Loop %1"})"
                               << "Loop 1999";
        QTest::newRow("triggers") << R"({"relationshipIntelligenceOS": {"triggerPatterns": [%1]}})"
                                  << R"({"trigger": "Trigger %1"})"
                                  << "Trigger 1999";
        QTest::newRow("watchlist") << R"({"relationshipIntelligenceOS": {"forecastCalibration": {"watchlist": [%1]}}})"
                                   << R"("Watch %1")"
                                   << "Watch 1999";
        QTest::newRow("likely states")
            << R"({"relationshipIntelligenceOS": {"forecastCalibration": {"horizon_24h": {"likely_states": [%1]}}}})"
            << R"("State %1")"
            << "State 1999";
        QTest::newRow("highlights")
            << R"({"relationshipIntelligenceOS": {"relationshipTimeline": {"highlights": [%1]}}})"
            << R"("Highlight %1")"
            << "Highlight 1999";
        // Keys in code-point order: the last of delta_0 ... delta_1999 is delta_999.
        QTest::newRow("movement") << R"({"relationshipIntelligenceOS": {"relationshipTimeline": {"deltas": {%1}}}})"
                                  << R"("delta_%1": 0.1)"
                                  << "Delta 999";
        QTest::newRow("dominant loops") << R"({"patternMemory": {"dominant_loops": [%1]}})"
                                        << R"({"label": "loop %1", "share": 0.2})"
                                        << "";
    }

    void longListsMakeWhatNearsTheScreen()
    {
        QFETCH(QString, json);
        QFETCH(QString, item);
        QFETCH(QString, last);
        QStringList items;
        for (int i = 0; i < 2000; ++i)
            items.append(item.arg(i));
        auto* panel = new PatternsPanel(osOf(json.arg(items.join(QLatin1Char(',')))), 780);
        // Counted before any scrolling. With 2,000 entries, even one widget for each would go well
        // past this limit, so it fails if construction makes the whole list.
        QVERIFY(panel->findChildren<QWidget*>().size() < 500);
        if (last.isEmpty()) {
            // The panel was built without a parent and has not been handed to a ScrolledPanel yet,
            // so this early return has to delete it.
            delete panel;
            return;
        }

        test::ScrolledPanel scrolled(panel);
        QScrollArea& area = scrolled.area;
        QVERIFY(!test::texts(*panel).contains(last));
        // The scroll range appears only after the event loop has laid the panel out, so wait for
        // it; a jump to a maximum of 0 would go nowhere.
        QTRY_VERIFY(area.verticalScrollBar()->maximum() > 0);
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
        QTRY_VERIFY(test::texts(*panel).contains(last));
        // Jumping from the top to the end must not make all the entries in between.
        QVERIFY(panel->findChildren<QWidget*>().size() < 1000);
    }

    // Read to its end a screenful at a time, a long Movement map holds the plates around the screen,
    // not every plate it passed; going back makes them again, each where it stood.
    void movementReadToItsEndHoldsAFewScreenfuls()
    {
        QStringList items;
        // Odd numbers get 0.1 and even ones -3, so both rising and falling plates occur along the
        // way.
        for (int i = 0; i < 2000; ++i)
            items.append(QStringLiteral("\"delta_%1\": %2").arg(i).arg(i % 2 ? 0.1 : -3));
        auto* panel = new PatternsPanel(
            osOf(QStringLiteral(R"({"relationshipIntelligenceOS": {"relationshipTimeline": {"deltas": {%1}}}})")
                     .arg(items.join(QLatin1Char(',')))),
            780);
        test::ScrolledPanel scrolled(panel);
        QScrollArea& area = scrolled.area;
        QScrollBar* bar = area.verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        const auto made = [&] { return panel->findChildren<VitrelUI::Plate*>(QStringLiteral("delta")).size(); };
        // Gives the top of the plate in the panel's own coordinates, which scrolling does not
        // change, or nullopt when no plate made at the moment has that text. The match is on a
        // whole text, so "Delta 4" does not find "Delta 40".
        const auto shownAt = [&](const QString& text) -> std::optional<int> {
            for (VitrelUI::Plate* plate : panel->findChildren<VitrelUI::Plate*>(QStringLiteral("delta"))) {
                if (test::texts(*plate).contains(text))
                    return plate->mapTo(panel, QPoint(0, 0)).y();
            }
            return std::nullopt;
        };
        // delta_4 comes about two thirds of the way down, after the 1,334 names that start delta_0 to delta_3.
        std::optional<int> passed;
        // The largest number of delta plates held at once, sampled after each page.
        qsizetype most = 0;
        auto* grid = panel->findChild<VitrelUI::LazyGrid*>(QStringLiteral("movement"));
        QVERIFY(grid);
        // The maximum is read afresh on every turn because it can change as rows are laid out.
        // setValue stops at the maximum, which ends the loop.
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + bar->pageStep());
            // However few plates a turn makes on this machine, the screen is made before it is read.
            const QDeadlineTimer bound(test::stateTimeoutMs);
            // Events are processed at least once after the scroll, then until the grid has
            // finished. The deadline keeps a grid that never finishes from hanging the run.
            do
                QCoreApplication::processEvents();
            while (grid->isMaking() && !bound.hasExpired());
            most = std::max(most, made());
            // Keeps the place where the plate was first seen. With 1,334 names before it and three
            // columns, it stands in row 444, counting from 0.
            if (!passed)
                passed = shownAt(QStringLiteral("Delta 4"));
        }
        QTRY_VERIFY(shownAt(QStringLiteral("Delta 999")));
        // 2,000 plates in three columns, 667 rows: a screen holds about 7 rows, and three screenfuls
        // either side stay made.
        QVERIFY2(most < 300, qPrintable(QString::number(most)));
        QVERIFY(passed);
        // Some 220 rows lie between this plate and the end, far beyond the three screenfuls kept,
        // so it must have been dropped by now.
        QVERIFY(!shownAt(QStringLiteral("Delta 4")));
        bar->setValue(*passed);
        QTRY_VERIFY(shownAt(QStringLiteral("Delta 4")));
        // The plate made again has to stand at exactly the same height as before, or a reader
        // scrolling back would see the page jump.
        QCOMPARE(*shownAt(QStringLiteral("Delta 4")), *passed);
        QVERIFY2(made() < 300, qPrintable(QString::number(made())));
    }

    // A card (the trigger cards, whose two text columns share a row, among them) is as tall as its
    // wrapped texts need at every column width, whether the panel is made at that width or made at
    // another and then narrowed or widened, as a resized window does.
    void triggerCardsFitTheirTexts_data()
    {
        // `madeAt` is the width the panel is constructed and first laid out at, `width` the one it
        // is checked at. The last two rows differ, one narrowing the panel and one widening it.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("madeAt");
        for (const int width : {780, 624, 480, 320})
            QTest::addRow("%d", width) << width << width;
        QTest::newRow("624, made at 780") << 624 << 780;
        QTest::newRow("480, made at 320") << 480 << 320;
    }
    void triggerCardsFitTheirTexts()
    {
        QFETCH(int, width);
        QFETCH(int, madeAt);
        // Static, so the sample is built once and shared by all the data rows.
        static const JobReport job = ReportAPI::sample();
        auto* panel = new PatternsPanel(job.dossier.os, madeAt);
        test::ScrolledPanel scrolled(panel);
        panel->setFixedWidth(madeAt);
        // Lets the panel settle at its first width. Without this turn the two width changes would
        // run together and the resize would not be tested.
        QCoreApplication::processEvents();
        panel->setFixedWidth(width);
        QScrollArea& area = scrolled.area;
        QWidget* triggers = panel->findChild<QWidget*>(QStringLiteral("triggers"));
        // QVERIFY returns from the case on failure, so the pointer is not used below when the
        // block is missing.
        QVERIFY(triggers);
        // Read down to the cards a screen at a time, as a reader does.
        for (int y = 0; y <= area.verticalScrollBar()->maximum(); y += area.viewport()->height()) {
            area.verticalScrollBar()->setValue(y);
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        // Makes sure the trigger cards really were made by the scrolling; otherwise the loop below
        // could pass without looking at one of their texts.
        QCOMPARE(triggers->findChildren<VitrelUI::WrappedText*>().size(), 6);
        // Covers the wrapped texts of the whole panel, not just the triggers. Taller than needed
        // is allowed, since a text beside a longer one may be given the height of their shared
        // row.
        for (VitrelUI::WrappedText* text : panel->findChildren<VitrelUI::WrappedText*>())
            QVERIFY2(text->height() >= text->heightForWidth(text->width()),
                qPrintable(QStringLiteral("%1: %2 of %3")
                               .arg(text->text())
                               .arg(text->height())
                               .arg(text->heightForWidth(text->width()))));
        // The snapshot is named by width alone, so a resized row such as "624, made at 780" would
        // use the same name as the plain 624 row.
        if (width == madeAt)
            test::snapshot(*panel, QStringLiteral("patterns-sample-%1").arg(width));
    }

    void sampleLaysOutWholly()
    {
        const JobReport job = ReportAPI::sample();
        PatternsPanel panel(job.dossier.os, 780);
        panel.setFixedWidth(780);
        // Must be set before show(): the panel then goes through showing and layout as a visible
        // widget would, but no window appears.
        panel.setAttribute(Qt::WA_DontShowOnScreen);
        panel.show();
        test::layOut(panel, 780);
        // Every grid gets the height its plates need at the width it is given.
        for (PlateGrid* grid : panel.findChildren<PlateGrid*>())
            QCOMPARE(grid->height(), grid->heightForWidth(grid->width()));
        for (VitrelUI::LazyGrid* grid : panel.findChildren<VitrelUI::LazyGrid*>())
            QCOMPARE(grid->height(), grid->heightForWidth(grid->width()));
        test::snapshot(panel, QStringLiteral("patterns-sample"));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output is included below, after
// the full declaration it refers to.
QV_TEST_CLASS(PatternsPanelTest)
#include "PatternsPanelTest.moc"
