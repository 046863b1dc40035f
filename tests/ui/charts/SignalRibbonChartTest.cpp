/*
 * Checks a chart of readings with a legend, a switch for a smoothed trend and a table of exact
 * values that opens on demand. Tests build a playback from hand-made ribbons and compare what the
 * chart's accessors report; stamps, table rows and legend layout come from static functions that
 * need no widget. Tests that build a chart create ScratchSettings first, since the trend choice
 * lives in the stored settings. Those about focus, scrolling or painted text also show a window
 * and wait for it, because geometry is settled only then.
 */
#include "TestRegistry.h"

#include "AppAppearance.h"
#include "ChartsFixtures.h"
#include "DefaultLocale.h"
#include "PaintedText.h"
#include "ScratchSettings.h"
#include "Snapshot.h"
#include "StateTimeout.h"
#include "TabChain.h"
#include "ui/charts/SignalRibbonChart.h"
#include "ui/design/FocusMark.h"
#include "ui/design/Vitrel.h"

#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

using namespace qv;
using namespace qv::test;

using Owner = SignalRibbon::Owner;

namespace {

// A missing reading is an optional without a value. It ends a run in the series and appears as a
// dash in the table.
const std::optional<double> gap;

// Runs of `run` readings separated by one gap.
Values runsOf(int run, int count)
{
    // The count includes the gaps. runsOf(4, 30) puts gaps at 4, 9, 14, 19, 24 and 29, with 30,
    // 31, 32, 30 before the first. It ends on a gap, so readings appended to it start a run of
    // their own.
    Values values;
    for (int i = 0; i < count; ++i)
        values.append((i + 1) % (run + 1) == 0 ? gap : std::optional<double>(30 + i % 3));
    return values;
}

} // namespace

// Qt Test calls a slot ending in _data before the slot of the same name, then runs that slot once
// for each row. QFETCH looks columns up by name and type, so a mismatch between the two shows only
// at run time. A failed check leaves the slot at once and skips the rest of it.
class SignalRibbonChartTest : public QObject
{
    Q_OBJECT

private:
    // The texts below are written in US English unless a test says otherwise.
    std::unique_ptr<DefaultLocale> m_locale;

private Q_SLOTS:
    // Runs once before the first test, and the locale stays until cleanupTestCase. A test that
    // needs another one puts its own DefaultLocale on top as a local.
    void initTestCase() { m_locale = std::make_unique<DefaultLocale>(DefaultLocale::usEnglish()); }
    void cleanupTestCase() { m_locale.reset(); }

    void canvasIsThreeHundredHighByDefault()
    {
        // Declared before the charts and therefore destroyed after them, so no chart outlives the
        // settings it was built with.
        ScratchSettings settings;
        SignalRibbonChart chart(playback(3, {ribbon(Owner::you, {1, 2, 3})}));
        QCOMPARE(chart.canvas()->height(), 300);
        SignalRibbonChart tall(playback(3, {ribbon(Owner::you, {1, 2, 3})}), 0.5, 200);
        QCOMPARE(tall.canvas()->height(), 200);
    }

    void canvasDescriptionNamesEachMeasureOnce()
    {
        // Four ribbons carry two measures, and those made without a name count as Warmth. Warmth
        // comes first here, yet the text says Blame and Warmth, so the names do not follow the
        // order of the ribbons.
        const auto p = playback(4,
            {ribbon(Owner::you, constant(4, 1)), ribbon(Owner::them, constant(4, 2)),
                ribbon(Owner::you, constant(4, 3), 1, "Blame"), ribbon(Owner::them, constant(4, 4), 1, "Blame")});
        QCOMPARE(SignalRibbonChart::canvasDescription(p),
            QStringLiteral("Warmth over time. Blame and Warmth for you and for them, across 4 readings."));
    }

    void trendButtonNeedsARunOfFive_data()
    {
        QTest::addColumn<Values>("values");
        QTest::addColumn<bool>("shown");
        // These thirty places hold 24 readings, so what counts is the longest unbroken run and not
        // the number of readings.
        QTest::newRow("runs of four") << runsOf(4, 30) << false;
        // The first part ends on a gap, so the five readings added make a run of exactly five, the
        // shortest that can be smoothed.
        QTest::newRow("one run of five") << Values(runsOf(4, 30) + constant(5, 40)) << true;
        QTest::newRow("everything missing") << Values(10, gap) << false;
    }
    void trendButtonNeedsARunOfFive()
    {
        QFETCH(Values, values);
        QFETCH(bool, shown);
        ScratchSettings settings;
        SignalRibbonChart chart(playback(int(values.size()), {ribbon(Owner::you, values)}));
        QCOMPARE(chart.canSmooth(), shown);
        // The chart is never shown here, so isVisible() would be false in each row. isVisibleTo()
        // tells whether the button would appear together with its chart.
        QCOMPARE(chart.trendButton()->isVisibleTo(&chart), shown);
        // The stored choice says on, but only a series that can be smoothed draws the trend.
        QCOMPARE(chart.drawsTrend(), shown);
    }

    void trendSwitchIsStoredAndShared()
    {
        ScratchSettings settings;
        AppAppearance appearance;
        const auto p = playback(20, {ribbon(Owner::you, wave(20, 40, 10)), ribbon(Owner::them, wave(20, 55, 8, 3))});
        SignalRibbonChart chart(p, 0.5);
        // This second chart is never clicked, so a change in it can only have come through the
        // shared setting.
        SignalRibbonChart other(p, 1);
        QCOMPARE(chart.trendButton()->text(), QStringLiteral("Trend on"));
        QCOMPARE(chart.trendButton()->accessibleDescription(), QStringLiteral("On"));
        chart.trendButton()->click();
        QCOMPARE(chart.trendButton()->text(), QStringLiteral("Trend off"));
        QCOMPARE(settings.settings().value(Settings::chartTrendKey).toBool(), false);
        QVERIFY(!settings.settings().chartTrend());
        QCOMPARE(other.trendButton()->text(), QStringLiteral("Trend off"));
        QVERIFY(!other.drawsTrend());
        // The way back starts from the settings and not from a button: the first chart has to
        // follow without a click.
        settings.settings().setChartTrend(true);
        QCOMPARE(chart.trendButton()->text(), QStringLiteral("Trend on"));
        chart.resize(800, chart.sizeHint().height());
        snapshot(chart, QStringLiteral("signal-ribbon-chart"));
    }

    void exactValuesTableListsEveryReading()
    {
        ScratchSettings settings;
        AppAppearance appearance;
        auto p
            = playback(40, {ribbon(Owner::you, wave(40, 40, 10)), ribbon(Owner::them, wave(40, 60, 10), 0, "Warmth")});
        // Set before the chart takes the playback. The 7 tests the padding to one decimal and the
        // gap tests the dash, both in row 0.
        p.ribbons[0].values.set(0, 7);
        p.ribbons[1].values.set(0, gap);
        SignalRibbonChart chart(p);
        chart.resize(700, 600);
        QCOMPARE(chart.exactToggle()->text(), QStringLiteral("Exact values"));
        // The table exists only while it is open: exactTable() is null before the first click and
        // again after the closing one, so ask for it anew after each toggle.
        QVERIFY(!chart.exactTable());
        chart.exactToggle()->click();
        QVERIFY(chart.showsExact());
        QCOMPARE(chart.exactToggle()->text(), QStringLiteral("Hide exact values"));
        QVERIFY(chart.exactTable());
        QCOMPARE(chart.exactTable()->height(), 180);
        // The scroll range is worked out when the table is laid out, so the window has to be
        // exposed before maximum() means anything.
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        QVERIFY(chart.exactTable()->verticalScrollBar()->maximum() > 0); // 40 rows scroll
        QCOMPARE(SignalRibbonChart::tableHeader(p),
            (QStringList {"When", QStringLiteral("You · Warmth"), QStringLiteral("Them · Warmth")}));
        // mid(1) drops the time cell, which is checked by itself against stamp().
        QCOMPARE(SignalRibbonChart::tableRow(p, 0).mid(1), (QStringList {"7.0%", QStringLiteral("—")}));
        QCOMPARE(SignalRibbonChart::tableRow(p, 0).front(), SignalRibbonChart::stamp(p.timestamps[0], 0));
        chart.resize(700, chart.sizeHint().height());
        snapshot(chart, QStringLiteral("signal-ribbon-chart-exact"));
        chart.exactToggle()->click();
        QVERIFY(!chart.exactTable());
    }

    // The table of exact values is read right after the toggle that opened it, shows the ring while the
    // keyboard is on it, and scrolls by the arrows, the page keys, Home and End, ahead of the window's
    // own keys for them.
    void exactValuesScrollByKey()
    {
        ScratchSettings settings;
        AppAppearance appearance;
        QWidget window;
        // The layout makes the chart and the button children of the window, which deletes them
        // when the test ends.
        auto* column = new QVBoxLayout(&window);
        auto* chart = new SignalRibbonChart(playback(40, {ribbon(Owner::you, wave(40, 40, 10))}));
        column->addWidget(chart);
        column->addWidget(new QPushButton(QStringLiteral("After")));
        // Counts how often the window takes Down or End for itself. Qt first offers such a key to
        // the focused widget as a ShortcutOverride event; if the table did not accept it there,
        // the shortcut would fire and the table would get no key press.
        int windowKeys = 0;
        for (const int key : {Qt::Key_Down, Qt::Key_End})
            connect(new QShortcut(QKeySequence(key), &window), &QShortcut::activated, &window, [&] { ++windowKeys; });
        window.resize(700, 700);
        window.show();
        // Keyboard focus and window shortcuts need the active window, so the test waits for it
        // before sending keys.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window, stateTimeoutMs));

        QVERIFY(tabTo(&window, QStringLiteral("Exact values")));
        // tabTo() has left the focus on the toggle, so Return opens the table. The table is
        // created only now, hence the pointer is taken afterwards.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QAbstractScrollArea* table = chart->exactTable();
        QVERIFY(table);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), table);
        QVERIFY(VitrelUI::FocusMark::shows(table));
        const QImage ringed = table->viewport()->grab().toImage();
        // Halfway down the outermost left column of the viewport, where the ring has to be. Green
        // and blue together may be off by less than 40; red is not compared.
        const QColor edge = ringed.pixelColor(0, ringed.height() / 2);
        QVERIFY2(std::abs(edge.green() - Vitrel::Palette::cool.green())
                    + std::abs(edge.blue() - Vitrel::Palette::cool.blue())
                < 40,
            qPrintable(edge.name()));
        saveSnapshot(window.grab().toImage(), QStringLiteral("signal-ribbon-chart-exact-focus"));

        QScrollBar* bar = table->verticalScrollBar();
        // The steps below are compared as exact sums, but a scroll bar stops at its ends. The
        // range has to be longer than a page, or Page Down would stop short of its sum.
        QVERIFY(bar->maximum() > bar->pageStep());
        QTest::keyClick(table, Qt::Key_Down);
        QCOMPARE(bar->value(), bar->singleStep());
        QTest::keyClick(table, Qt::Key_PageDown);
        QCOMPARE(bar->value(), bar->singleStep() + bar->pageStep());
        // Goes to the end first, so that Up and Page Up are measured back from the maximum.
        QTest::keyClick(table, Qt::Key_End);
        QCOMPARE(bar->value(), bar->maximum());
        QTest::keyClick(table, Qt::Key_Up);
        QCOMPARE(bar->value(), bar->maximum() - bar->singleStep());
        QTest::keyClick(table, Qt::Key_PageUp);
        QCOMPARE(bar->value(), bar->maximum() - bar->singleStep() - bar->pageStep());
        QTest::keyClick(table, Qt::Key_Home);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(windowKeys, 0);

        QTest::keyClick(table, Qt::Key_Tab);
        QCOMPARE(stopName(QApplication::focusWidget()), QStringLiteral("After"));
    }

    void stampOfAPoint_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<std::optional<QDateTime>>("when");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        const QLocale us = DefaultLocale::usEnglish();
        const QLocale de = DefaultLocale::german();
        // The index counts from 0 and the text from 1, so index 2 reads as Reading 3. The dated
        // rows show no index at all.
        QTest::newRow("undated") << us << std::optional<QDateTime>() << 2 << QStringLiteral("Reading 3");
        QTest::newRow("undated, German") << de << std::optional<QDateTime>() << 2 << QStringLiteral("Reading 3");
        const QDateTime local(QDate(2024, 3, 4), QTime(15, 5));
        QTest::newRow("dated") << us << std::optional<QDateTime>(local) << 0 << QStringLiteral("Mar 4, 2024, 3:05 PM");
        QTest::newRow("dated, German") << de << std::optional<QDateTime>(local) << 0
                                       << QStringLiteral("4. M\u00E4rz 2024, 15:05");
    }
    void stampOfAPoint()
    {
        QFETCH(QLocale, locale);
        QFETCH(std::optional<QDateTime>, when);
        QFETCH(int, index);
        QFETCH(QString, text);
        // Has to be in place before the call: stamp() is given no locale and can only go by the
        // default one.
        const DefaultLocale user(locale);
        QCOMPARE(SignalRibbonChart::stamp(when, index), text);
    }

    void exactValuesKeepTheirFixedFormInAnyLocale()
    {
        const DefaultLocale user(DefaultLocale::german());
        auto p = playback(2, {ribbon(Owner::you, {7, 12.34})});
        // German would write 7,0 with a comma. The table keeps the point and one decimal, so 12.34
        // becomes 12.3%.
        QCOMPARE(SignalRibbonChart::tableRow(p, 0).mid(1), QStringList {QStringLiteral("7.0%")});
        QCOMPARE(SignalRibbonChart::tableRow(p, 1).mid(1), QStringList {QStringLiteral("12.3%")});
    }

    void aSinglePointStillShowsItsChrome()
    {
        ScratchSettings settings;
        SignalRibbonChart chart(playback(1, {ribbon(Owner::you, {40})}));
        chart.exactToggle()->click();
        // One cell for the time and one for the only ribbon.
        QCOMPARE(SignalRibbonChart::tableRow(chart.playback(), 0).size(), 2);
        QVERIFY(chart.exactTable());
    }

    void legendKeepsEveryEntryInItsWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<int>("rows");
        // The same four entries go from one row to four as the width shrinks. At 120 a single
        // entry is too wide by itself, so its name is shortened, but never to nothing.
        QTest::newRow("room for every measure") << 1200.0 << true << 1;
        QTest::newRow("the stage at its smallest") << 560.0 << true << 2;
        QTest::newRow("a little more than the fixed parts") << 330.0 << true << 3;
        QTest::newRow("narrower than one entry") << 120.0 << false << 4;
    }
    void legendKeepsEveryEntryInItsWidth()
    {
        // Four entries, as in the scene that sets boundaries against control pressure.
        const QList<SignalRibbon> ribbons {ribbon(Owner::you, {1}, 0, QStringLiteral("Boundaries respected")),
            ribbon(Owner::them, {1}, 0, QStringLiteral("Boundaries respected")),
            ribbon(Owner::you, {1}, 1, QStringLiteral("Control pressure")),
            ribbon(Owner::them, {1}, 1, QStringLiteral("Control pressure"))};
        QFETCH(double, width);
        QFETCH(bool, whole);
        QFETCH(int, rows);
        const QList<SignalRibbonChart::LegendItem> items = SignalRibbonChart::legendItems(ribbons, width);
        QCOMPARE(items.size(), ribbons.size());
        double x = 0;
        int row = 0;
        for (qsizetype i = 0; i < items.size(); ++i) {
            // A new row may only be the next one, and it starts again at x = 0. A skipped row
            // number fails here.
            if (items[i].row != row) {
                QCOMPARE(items[i].row, row + 1);
                row = items[i].row;
                x = 0;
            }
            // Here x is the end of the entry before plus the spacing, so entries in a row neither
            // overlap nor drift apart.
            QCOMPARE(items[i].x, x);
            QVERIFY(!items[i].metric.isEmpty());
            QCOMPARE(items[i].metric == ribbons[i].metric, whole);
            QVERIFY(items[i].end() <= width);
            x = items[i].end() + SignalRibbonChart::legendItemSpacing;
        }
        QCOMPARE(items.last().row + 1, rows);
    }

    void legendDrawsEveryEntryWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1600 window's stage") << 1100;
        QTest::newRow("1000 window's stage") << 700;
        QTest::newRow("960 window's stage") << 640;
        QTest::newRow("720 window's stage") << 480;
        QTest::newRow("narrower still") << 360;
    }
    void legendDrawsEveryEntryWhole()
    {
        QFETCH(int, width);
        ScratchSettings settings;
        AppAppearance appearance;
        const Values values = wave(12, 50, 20);
        const QStringList measures {QStringLiteral("Boundaries respected"), QStringLiteral("Control pressure")};
        SignalRibbonChart chart(playback(12,
            {ribbon(Owner::you, values, 0, measures[0]), ribbon(Owner::them, values, 0, measures[0]),
                ribbon(Owner::you, values, 1, measures[1]), ribbon(Owner::them, values, 1, measures[1])}));
        chart.resize(width, 420);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart, qv::test::stateTimeoutMs));
        // Looked up by object name, so this string has to match the name the chart gives its
        // legend.
        auto* legend = chart.findChild<QWidget*>(QStringLiteral("legend"));
        QVERIFY(legend);
        // The number of rows depends on the legend's width, and its height follows once the layout
        // has run. The check repeats until the height holds them: three rows need three times
        // legendRowHeight.
        QTRY_VERIFY(legend->height()
            >= (SignalRibbonChart::legendItems(chart.playback().ribbons, legend->width()).last().row + 1)
                * SignalRibbonChart::legendRowHeight);
        const QList<qv::test::PaintedText> texts = qv::test::paintedTexts(*legend);
        for (const QString& measure : measures) {
            // A shortened name does not equal the measure and is not counted. Each measure has one
            // ribbon for each owner, so it has to be painted whole exactly twice.
            int drawn = 0;
            for (const qv::test::PaintedText& text : texts) {
                if (text.text == measure) {
                    ++drawn;
                    QVERIFY2(text.box.right() <= legend->width() + 0.5, qPrintable(measure));
                    QVERIFY2(text.box.bottom() <= legend->height() + 0.5, qPrintable(measure));
                }
            }
            QVERIFY2(drawn == 2, qPrintable(measure));
        }
        saveSnapshot(chart.grab().toImage(), QStringLiteral("ribbon-legend-rows-%1").arg(width));
    }

    void legendEndsBeforeTheTrendButton_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("stage at the window's smallest") << 560;
        QTest::newRow("narrower still") << 420;
        QTest::newRow("wide") << 1100;
    }
    void legendEndsBeforeTheTrendButton()
    {
        QFETCH(int, width);
        ScratchSettings settings;
        AppAppearance appearance;
        const Values values = wave(12, 50, 20);
        SignalRibbonChart chart(playback(12,
            {ribbon(Owner::you, values, 0, QStringLiteral("Boundaries respected")),
                ribbon(Owner::them, values, 0, QStringLiteral("Boundaries respected")),
                ribbon(Owner::you, values, 1, QStringLiteral("Control pressure")),
                ribbon(Owner::them, values, 1, QStringLiteral("Control pressure"))}));
        chart.resize(width, 420);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart, qv::test::stateTimeoutMs));
        auto* legend = chart.findChild<QWidget*>(QStringLiteral("legend"));
        // The button shows only for a series that can be smoothed, so the wave of twelve readings
        // has to hold a run of five.
        QVERIFY(legend && chart.trendButton()->isVisible());
        // QRect::right() is the last column inside the legend, so a strict less-than means that
        // the two share no column.
        QVERIFY(legend->geometry().right() < chart.trendButton()->geometry().left());
        const QList<SignalRibbonChart::LegendItem> items
            = SignalRibbonChart::legendItems(chart.playback().ribbons, legend->width());
        QCOMPARE(items.size(), 4);
        QVERIFY(items.last().end() <= legend->width());
        saveSnapshot(chart.grab().toImage(), QStringLiteral("ribbon-legend-%1").arg(width));
    }
};

// The class with Q_OBJECT is declared in a source file, so its moc output has to be included below
// it, or its meta-object stays undefined at link time.
QV_TEST_CLASS(SignalRibbonChartTest)
#include "SignalRibbonChartTest.moc"
