/*
 * Builds a signal lab over small made-up data sets and checks what its controls show, how they
 * write to the shared state, and how the layout, painting and keyboard respond. Most tests go the
 * same way: labOf() makes the data, finished() the inputs, and a SignalLabView is then sized by
 * hand or shown in a real window. The view's parts are read through its accessors, and a press on
 * one part is checked in view.state() or in another part. Tests that only need layout use
 * sizeLab() without showing the lab, while those about focus, scrolling or visible regions show it
 * and wait for the window first. Parts may be made again after a change, so buttons are fetched
 * afresh after a press rather than kept. The last tests check static helpers and the sample report
 * page without opening a window.
 */
#include "../../core/signallab/LabFixtures.h"
#include "FocusedField.h"
#include "ScratchSettings.h"
#include "Snapshot.h"
#include "TestRegistry.h"

#include "TabChain.h"
#include "core/signallab/SignalLabChartMath.h"
#include "core/signallab/SignalLabVocabulary.h"
#include "ui/design/FocusMark.h"
#include "ui/design/SheetHost.h"
#include "ui/design/SidewaysScroll.h"
#include "ui/design/chart/ChartView.h"
#include "ui/signallab/DashSample.h"
#include "ui/signallab/FlowRow.h"
#include "ui/signallab/Lab.h"
#include "ui/signallab/LabButton.h"
#include "ui/signallab/OverviewStrip.h"
#include "ui/signallab/SampleReportView.h"
#include "ui/signallab/SampleRibbonChart.h"
#include "ui/signallab/SignalLabChart.h"
#include "ui/signallab/SignalLabChartLayers.h"
#include "ui/signallab/SignalLabChips.h"
#include "ui/signallab/SignalLabDock.h"
#include "ui/signallab/SignalLabFinder.h"
#include "ui/signallab/SignalLabHeader.h"
#include "ui/signallab/SignalLabStage.h"
#include "ui/signallab/SignalLabToolbar.h"
#include "ui/signallab/SignalLabTooltip.h"
#include "ui/signallab/SignalLabView.h"
#include "ui/signallab/Sparkline.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace qv;
using namespace qv::test;

// Lets a list of doubles serve as a column type in flowRow_data(). The macro has to stand at
// global scope, which is why it comes before the unnamed namespace.
Q_DECLARE_METATYPE(QList<double>)

namespace {

// The order matters: tests pick signals by index and by mid(0, n), and labOf() takes its counts
// from the position. The part after the dot is also used as typed search text, and "emotion.joy"
// is the signal read out as "Joy".
const QStringList kLabels {QStringLiteral("emotion.affection"), QStringLiteral("emotion.joy"),
    QStringLiteral("act.reassure"), QStringLiteral("act.apologize")};

// Makes a lab that starts on January 1, 2024, with 10 on each day in both totals, so 60 days add
// up to 60 × 20 = 1,200. The two count lists differ: the signal at index i has 1 + i a day in the
// first and 2 a day in the second. Several tests compare texts worked out from these numbers, so a
// change here changes what they expect.
SignalLabData labOf(int days = 60, const QList<SignalLabData::TurningPoint>& turns = {})
{
    QMap<QString, LabCounts> counts;
    for (qsizetype i = 0; i < kLabels.size(); ++i)
        counts.insert(kLabels[i], {repeated(1 + i, days), repeated(2, days)});
    return labData(consecutiveDays(QDate(2024, 1, 1), days), repeated(10, days), repeated(10, days), counts, turns);
}

// Starts the lab with its opening reveal already over, so the replay button reads "Replay" and
// snapshots show the finished chart. Tests that need certain signals on the chart set
// initialSignals on the returned copy; the others take the default selection.
SignalLabInputs finished()
{
    SignalLabInputs in;
    in.startsFinished = true;
    in.source = QStringLiteral("Every message in this read, measured for both of you");
    return in;
}

// Sizes a lab that is drawn without being shown, as the gallery does.
void sizeLab(SignalLabView& view, int width, int height = 760)
{
    // Qt holds back the resize event of a hidden widget until it is shown, so resize() alone would
    // leave the lab laid out for its old width. The event is sent by hand, with the size read
    // before the change as its old size.
    const QSize before = view.size();
    view.resize(width, height);
    QResizeEvent event(QSize(width, height), before);
    QCoreApplication::sendEvent(&view, &event);
}

// Keeps the order of the buttons, so a comparison with a string list checks their order and number
// as well as their words.
QStringList texts(const QList<LabButton*>& buttons)
{
    QStringList out;
    for (const LabButton* button : buttons)
        out.append(button->text());
    return out;
}

} // namespace

class SignalLabViewTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScratchSettings> m_settings;

private Q_SLOTS:
    // Qt Test runs init() and cleanup() around each test function and each of its data rows, so no
    // row sees settings left behind by the one before.
    void init() { m_settings = std::make_unique<ScratchSettings>(); }
    void cleanup() { m_settings.reset(); }

    // The rows stand on both sides of the change at 900. From there on the finder takes 360 of the
    // width, so 900 leaves a column of 540 and 1000 leaves 640; below it the column is the full
    // width. Compactness follows the column and not the window, which is why 900 is compact while
    // 899 is not.
    void layoutFlags_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("compact");
        QTest::newRow("900: wide with a compact 540 column") << 900 << false << 540 << true;
        QTest::newRow("1000: a 640 column") << 1000 << false << 640 << false;
        QTest::newRow("899: narrow") << 899 << true << 899 << false;
        QTest::newRow("500: narrow and compact") << 500 << true << 500 << true;
    }
    void layoutFlags()
    {
        QFETCH(int, width);
        QFETCH(bool, narrow);
        QFETCH(int, column);
        QFETCH(bool, compact);
        QCOMPARE(SignalLabView::narrowAt(width), narrow);
        QCOMPARE(SignalLabView::mainColumnWidth(width), column);
        QCOMPARE(SignalLabView::compactAt(width), compact);
        // The static rules are checked first, then a real view at the same width must agree with
        // them. The parts follow the flags: the finder's head exists when wide, the Signals button
        // among the chips when narrow, and the header's legend when not compact, so callers must
        // expect a null pointer for a part the layout leaves out.
        SignalLabView view(labOf(), finished());
        sizeLab(view, width);
        QCOMPARE(view.isNarrow(), narrow);
        QCOMPARE(view.isCompact(), compact);
        QCOMPARE(view.finderHead() != nullptr, !narrow);
        QCOMPARE(view.chips()->signalsButton() != nullptr, narrow);
        QCOMPARE(view.header()->legend() != nullptr, !compact);
        saveSnapshot(view.grab().toImage(), QStringLiteral("signallab-%1").arg(width));
    }

    void wideFrameParts()
    {
        // A turning point is put in the data so that the Turning points pill has something to
        // show.
        SignalLabView view(
            labOf(60, {{utcMs(QDate(2024, 1, 20)), SignalLabData::TurningPoint::Direction::strain}}), finished());
        sizeLab(view, 1180);
        QCOMPARE(view.header()->replayButton()->text(), QStringLiteral("Replay"));
        QVERIFY(view.header()->replayButton()->isEnabled());
        QCOMPARE(texts(view.toolbar()->sideSegments()), (QStringList {"Both", "Ana", "Ben"}));
        QCOMPARE(texts(view.toolbar()->overlayPills()), (QStringList {"Phases", "Turning points", "Silences"}));
        QCOMPARE(view.finderHead()->countText(), QStringLiteral("4 signals"));
        QCOMPARE(view.finderHead()->limitText(), QStringLiteral("Compare up to 6 at once"));
        // Sixty days from January 1 end on February 29, as 2024 is a leap year: 31 + 29 = 60. With
        // 20 a day the total is 1,200, and left(5) compares the number alone, whatever words
        // follow it.
        QCOMPARE(view.dock()->datesText(), QStringLiteral("Jan 1, 2024  \u2192  Feb 29, 2024"));
        QCOMPARE(view.dock()->totalText().left(5), QStringLiteral("1,200"));
        // The presets mirror each other around "Entire": those before it count from the start of
        // the data and those after it from the end. The same words therefore occur twice, and a
        // button is told apart by its place.
        QCOMPARE(texts(view.dock()->windowButtons()),
            (QStringList {
                "Week", "Month", "6 months", "First half", "Entire", "Last half", "6 months", "Month", "Week"}));
        QCOMPARE(view.stage()->readoutMonth(), QStringLiteral("Feb 2024"));
        // A signal has two key entries, one for each person, while both sides are shown.
        QCOMPARE(view.stage()->keyEntries().size(), 2 * int(view.state().selected().size()));
        // isHidden() is asked rather than isVisible(), because the lab itself is not shown and
        // isVisible() would be false for all its children.
        QVERIFY(!view.stage()->chart()->isHidden());
        QVERIFY(view.stage()->emptyState()->isHidden());
    }

    // At 420 the column is compact, so the dock and the pills use short words and the total is
    // left out. The presets keep their number and order, so an index means the same range in
    // either layout.
    void compactDockAndPills()
    {
        SignalLabView view(
            labOf(60, {{utcMs(QDate(2024, 1, 20)), SignalLabData::TurningPoint::Direction::strain}}), finished());
        sizeLab(view, 420);
        QCOMPARE(texts(view.dock()->windowButtons()),
            (QStringList {"Wk", "Mo", "6 mo", "1st", "All", "2nd", "6 mo", "Mo", "Wk"}));
        QVERIFY(view.dock()->totalText().isEmpty());
        QCOMPARE(view.dock()->zoneHeadings().front()->text(), QStringLiteral("FIRST"));
        QCOMPARE(texts(view.toolbar()->overlayPills()), (QStringList {"Phases", "Turns", "Silences"}));
        QCOMPARE(view.chips()->signalsButton()->text(), QStringLiteral("Signals"));
    }

    // Presses one control of each kind and reads the result from the state, which the view keeps
    // as one object throughout, so the reference stays good while widgets are made again.
    void controlsWriteTheState()
    {
        SignalLabView view(labOf(), finished());
        sizeLab(view, 1180);
        SignalLabState& state = view.state();
        // Segment 1 is the one labelled "Ana", yet the state stores the fixed key "you": names are
        // for display and are not what the state compares.
        view.toolbar()->sideSegments()[1]->click();
        QCOMPARE(state.side(), QStringLiteral("you"));
        view.toolbar()->smoothingSegments()[1]->click();
        QVERIFY(!state.smoothed());
        view.toolbar()->overlayPills().back()->click();
        QVERIFY(state.hasOverlay(SignalLabState::silencesOverlay));
        view.dock()->windowButtons()[0]->click();
        QCOMPARE(state.preset(), QStringLiteral("first_week"));
        // The first press focuses the line's signal and a second press on the same entry takes the
        // focus off. The entries are asked for again in between, as the press may have replaced
        // the button.
        view.stage()->keyEntries().front()->click();
        QCOMPARE(state.focus(), state.selected().front());
        view.stage()->keyEntries().front()->click();
        QCOMPARE(state.focus(), std::nullopt);
    }

    void chipsFocusAndRemove()
    {
        // Three signals go in, so that removing the middle one shows whether the order of the
        // others is kept: indexes 0, 1, 2 become 0, 2.
        SignalLabInputs in = finished();
        in.initialSignals = kLabels.mid(0, 3);
        SignalLabView view(labOf(), in);
        sizeLab(view, 1180);
        SignalLabState& state = view.state();
        QCOMPARE(view.chips()->chips().size(), 3);
        // The focus is put on the first chip on purpose, so that the removal of the second can
        // show that the focus is dropped even though its own signal stays on the chart.
        view.chips()->chips()[0]->click();
        QCOMPARE(state.focus(), kLabels[0]);
        QCOMPARE(view.chips()->removeButtons()[1]->accessibleName(), QStringLiteral("Remove Joy"));
        view.chips()->removeButtons()[1]->click();
        QCOMPARE(state.selected(), (QStringList {kLabels[0], kLabels[2]}));
        QVERIFY2(!state.focus(), "removing another chip clears the focus too");
        // The selection is emptied through the state instead of a chip, which checks that the
        // chips listen to the state and not just to their own buttons.
        state.setSelected({});
        QVERIFY(view.chips()->emptyText());
        QCOMPARE(view.chips()->emptyText()->text(), QStringLiteral("No signals on the chart yet."));
    }

    // Chips added while the lab is on screen show in its row, the first at the row's start.
    void chipsAddedOnScreenShow()
    {
        // This test needs a window on screen, since isVisible() and visibleRegion() tell nothing
        // useful about a widget that was not shown. It begins with one chip so that the other
        // three are added to a row already laid out.
        SignalLabInputs in = finished();
        in.initialSignals = kLabels.mid(0, 1);
        SignalLabView view(labOf(), in);
        view.resize(700, 760);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, qv::test::stateTimeoutMs));
        view.state().setSelected(kLabels);
        QCoreApplication::processEvents();
        QCOMPARE(view.chips()->chips().size(), 4);
        for (LabButton* chip : view.chips()->chips())
            QVERIFY(chip->isVisible());
        QVERIFY(!view.chips()->chips().front()->visibleRegion().isEmpty());

        // In a row too narrow for them all, a chip added last is brought into view.
        view.resize(460, 760);
        // The selection goes to three signals first, so that the next call adds just the fourth
        // and the row has one new chip to bring into view. Events are processed after each step to
        // let the layout and the scrolling finish.
        view.state().setSelected(kLabels.mid(0, 3));
        QCoreApplication::processEvents();
        view.state().setSelected(kLabels);
        QCoreApplication::processEvents();
        LabButton* added = view.chips()->chips().last();
        // The visible region covers the chip's whole rectangle only if no edge of it is cut off by
        // the scrolling row.
        QCOMPARE(added->visibleRegion().boundingRect(), added->rect());
    }

    // The value labels are drawn whole, however wide the top one reads.
    void valueLabelsFitBesideThePlot_data()
    {
        QTest::addColumn<qint64>("perHundred");
        QTest::addColumn<QString>("top");
        // The top label is the share with 14 percent added: 3 in 100 gives 3 × 1.14 = 3.42, 27
        // gives 30.78 and 89 gives 101.46. The last passes a hundred, which makes the widest text
        // of the three.
        QTest::newRow("a few percent") << qint64(3) << QStringLiteral("3.42%");
        QTest::newRow("two decimals") << qint64(27) << QStringLiteral("30.78%");
        QTest::newRow("above a hundred") << qint64(89) << QStringLiteral("101.46%");
    }
    void valueLabelsFitBesideThePlot()
    {
        QFETCH(qint64, perHundred);
        QFETCH(QString, top);
        const int days = 40;
        // With 100 in each day's total, the count of a day is its percentage. Both people get the
        // same count, so the top of the scale depends on one number.
        const SignalLabData data = labData(consecutiveDays(QDate(2024, 1, 1), days), repeated(100, days),
            repeated(100, days), {{kLabels[0], {repeated(perHundred, days), repeated(perHundred, days)}}});
        SignalLabInputs in = finished();
        in.initialSignals = kLabels.mid(0, 1);
        SignalLabView view(data, in);
        sizeLab(view, 1180);
        SignalLabChart* chart = view.stage()->chart();
        QVERIFY(!chart->isHidden());
        // The axes have to be the first mark of the scene. A pointer cast is used so that another
        // mark in that place gives null and fails the next check instead of throwing.
        auto* axes = dynamic_cast<LabAxesMark*>(&chart->view()->scene().mark(0));
        QVERIFY(axes);
        QCOMPARE(axes->gridLabels().last().text, top);
        // A label ends at its x and runs to the left from there, so x minus the text's width is
        // its left edge. Below zero it would be cut off by the edge of the chart.
        const QFontMetricsF metrics(Lab::mono(10.5));
        for (const SignalLabChartMath::Label& label : axes->gridLabels())
            QVERIFY2(label.at.x() - metrics.horizontalAdvance(label.text) >= 0, qPrintable(label.text));
        // The plot and the tooltip's crosshair share the margin.
        QCOMPARE(chart->view()->scene().plot().left(), chart->plotLeft());
        // The shared constant is the smallest margin: wide labels may push the plot further right,
        // but short ones do not bring it closer.
        QVERIFY(chart->plotLeft() >= SignalLabChartMath::left);
        saveSnapshot(view.grab().toImage(), QStringLiteral("signallab-labels-") + QString::number(perHundred));
    }

    // With four signals drawn for both people the key keeps to one row above the chart, and the wheel
    // turns every entry past its end into view, whole.
    void everyLineCanBeTurnedIntoTheKey_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1180;
        QTest::newRow("wide with a compact column") << 900;
        QTest::newRow("narrow") << 700;
    }
    void everyLineCanBeTurnedIntoTheKey()
    {
        QFETCH(int, width);
        SignalLabInputs in = finished();
        // Four signals for two people give 8 entries, more than the key may have room for, so some
        // can start past its end.
        in.initialSignals = kLabels;
        SignalLabView view(labOf(), in);
        view.resize(width, 760);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, qv::test::stateTimeoutMs));
        QCoreApplication::processEvents();
        SignalLabStage* stage = view.stage();
        const QList<LabButton*> entries = stage->keyEntries();
        QCOMPARE(entries.size(), 8);
        // Equal y values show that the entries did not wrap, and the chart's fixed y that the key
        // did not grow in height and push it down.
        for (LabButton* entry : entries)
            QCOMPARE(entry->y(), entries.first()->y());
        QCOMPARE(stage->chart()->y(), 36);
        auto* key = stage->findChild<VitrelUI::SidewaysScroll*>();
        QVERIFY(key);
        // The entry's corner is mapped into the viewport, because its own position is relative to
        // the scrolled content and would not change as the key turns. An entry counts when its
        // full rectangle is inside.
        const auto whole = [key](LabButton* entry) {
            return key->viewport()->rect().contains(QRect(entry->mapTo(key->viewport(), QPoint()), entry->size()));
        };
        QSet<LabButton*> seen;
        // Entries are looked for before each turn of the wheel, so those in view at the start
        // count too. The limit of 200 turns makes the test fail, not hang, if the key stops before
        // its end.
        for (int turn = 0; turn < 200 && seen.size() < entries.size(); ++turn) {
            for (LabButton* entry : entries)
                if (whole(entry))
                    seen.insert(entry);
            // This is one notch of an ordinary vertical wheel: the delta is in y alone, and the
            // key must turn it into sideways movement. It goes to the viewport, where a scroll
            // area receives its wheel events.
            QWheelEvent wheel(QPointF(10, 10), key->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(0, -12),
                QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(key->viewport(), &wheel);
        }
        QCOMPARE(seen.size(), entries.size());
        saveSnapshot(view.grab().toImage(), QStringLiteral("signallab-key-%1").arg(width));
    }

    // The key keeps its room clear of the readout, whichever of the readout's two lines is wider.
    void theKeyEndsBeforeTheReadout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("narrow");
        QTest::newRow("wide") << 1180 << false;
        QTest::newRow("wide with a compact column") << 900 << false;
        QTest::newRow("narrow") << 700 << true;
        QTest::newRow("narrow and compact") << 500 << true;
    }
    void theKeyEndsBeforeTheReadout()
    {
        QFETCH(int, width);
        QFETCH(bool, narrow);
        SignalLabInputs in = finished();
        // The readout counts lines and not signals: 4 signals for both people make "8 lines". The
        // 120 days run from January 1 to April 29, which touches four months.
        in.initialSignals = kLabels;
        // Four months, as the sample report spans: the span line is wider than the month.
        SignalLabView view(labOf(120), in);
        view.resize(width, 760);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, qv::test::stateTimeoutMs));
        QCoreApplication::processEvents();
        QCOMPARE(view.isNarrow(), narrow);
        SignalLabStage* stage = view.stage();
        QCOMPARE(stage->readoutSpan(), QStringLiteral("8 lines \u00b7 4 months"));
        const QRect key = stage->keyRect();
        QCOMPARE(key.left(), 12);
        // QRect::right() is the last column inside the rectangle, so strictly less means that the
        // two do not share a column.
        QVERIFY2(key.right() < stage->readoutLeft(),
            qPrintable(
                QStringLiteral("key ends at %1, readout begins at %2").arg(key.right()).arg(stage->readoutLeft())));
        // The width kept free on the right is also checked against the stage alone, so the key
        // stays short of it even if the readout is narrow. It depends on the narrow flag and not
        // on compactness: the 900 row uses the wide figure.
        QVERIFY(key.right() < stage->width() - (narrow ? 104 : 132));
        saveSnapshot(stage->grab().toImage(), QStringLiteral("signallab-key-readout-%1").arg(width));
    }

    void emptyStage()
    {
        // Empties the chart through the state and follows the result across the parts: the stage
        // shows its empty state with an offer, replay has nothing to play and is off, and the
        // readout counts 0 lines. Taking the offer selects the data's default signals.
        SignalLabView view(labOf(), finished());
        sizeLab(view, 1180);
        view.state().setSelected({});
        QVERIFY(!view.stage()->emptyState()->isHidden());
        QVERIFY(view.stage()->tryButtonText().startsWith(QStringLiteral("Try ")));
        QVERIFY(!view.header()->replayButton()->isEnabled());
        QCOMPARE(view.stage()->readoutSpan().left(10), QStringLiteral("0 lines \u00B7 "));
        view.stage()->tryButton()->click();
        QCOMPARE(view.state().selected(), view.state().data().defaultSignals());
    }

    void headerFollowsPlaying()
    {
        SignalLabView view(labOf(), finished());
        sizeLab(view, 1180);
        // Puts the reveal part of the way through without waiting for an animation, so the header
        // is read at a known moment. Finishing it must bring the first text back.
        view.state().showRevealAt(0.4);
        QCOMPARE(view.header()->replayButton()->text(), QStringLiteral("Restart"));
        view.state().finishReveal();
        QCOMPARE(view.header()->replayButton()->text(), QStringLiteral("Replay"));
    }

    // At rest with the finder's field focused, a blink of its caret repaints the caret alone: not the
    // search panel, the finder or the lab beneath.
    void aBlinkInTheFinderRepaintsTheCaretAlone()
    {
        SignalLabView view(labOf(), finished());
        sizeLab(view, 1180);
        QVERIFY(view.finder());
        // The finder's field is tested inside the full lab, so the repaints of the widgets around
        // it count. The helper returns what went wrong as texts, and an empty list means a pass.
        const QStringList faults = caretRepaintFaults(*view.finder()->searchField());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    void finderAddsAndRanks()
    {
        SignalLabView view(labOf(), finished());
        sizeLab(view, 1180);
        SignalLabState& state = view.state();
        SignalLabFinder* finder = view.finder();
        QVERIFY(finder);
        QCOMPARE(finder->rowLabels().size(), kLabels.size());
        QCOMPARE(finder->countText(), QString::number(state.selected().size()) + QStringLiteral(" on chart"));
        // The default signals are cleared first, so that the selection after submit() holds the
        // one added signal and nothing else.
        finder->clearButton()->click();
        QVERIFY(state.selected().isEmpty());
        // Upper-case letters from the middle of a word still find "act.reassure". Submitting picks
        // the top match and empties the field, ready for the next name.
        finder->setQuery(QStringLiteral("REASS"));
        QCOMPARE(finder->rowLabels(), QStringList {QStringLiteral("act.reassure")});
        finder->submit();
        QCOMPARE(state.selected(), QStringList {QStringLiteral("act.reassure")});
        QVERIFY(finder->query().isEmpty());
        // The text holds percent signs and quotation marks so that it would come out changed if it
        // were used as a format string. It must be shown as typed, and since it matches nothing,
        // submit() leaves it in the field to be corrected.
        finder->setQuery(QStringLiteral("%s%n \u00ABnothing\u00BB"));
        QVERIFY(finder->rowLabels().isEmpty());
        QCOMPARE(finder->emptyText(),
            QStringLiteral("No signal matches \u201C%s%n \u00ABnothing\u00BB\u201D. Try a feeling or a behavior."));
        QVERIFY(!finder->addButton()->isEnabled());
        finder->submit();
        QCOMPARE(finder->query(), QStringLiteral("%s%n \u00ABnothing\u00BB"));
    }

    // A data set may hold thousands of signals. The finder makes the rows near its screen, and the
    // row at the end of the list, made when it is scrolled to, adds its signal.
    void finderMakesRowsNearItsScreen()
    {
        // A report's own signal names are letters and spaces: "Tracked aaa" … "Tracked dxx".
        QMap<QString, LabCounts> counts;
        for (int i = 0; i < 2000; ++i) {
            // The index is written as three letters in base 26, with place values 676, 26 and 1.
            // Index 27 gives 0, 1 and 1, so "Tracked abb". The names are therefore all different,
            // and no entry of the map overwrites another.
            QString letters;
            for (const int place : {676, 26, 1})
                letters += QChar(u'a' + i / place % 26);
            counts.insert(QStringLiteral("Tracked ") + letters, {repeated(1 + i % 7, 10), repeated(2, 10)});
        }
        // Every signal of the vocabulary too, as a data set keeps only so many of the report's own.
        for (const SignalLabVocabulary::Entry& entry : SignalLabVocabulary::entries())
            counts.insert(entry.label, {repeated(1, 10), repeated(1, 10)});
        const SignalLabData data
            = labData(consecutiveDays(QDate(2024, 1, 1), 10), repeated(10, 10), repeated(10, 10), counts);
        // The data set may keep fewer signals than were put in. This makes sure that enough are
        // left for the limits on rows below to mean something.
        QVERIFY(data.library().size() > 200);
        SignalLabView view(data, finished());
        // The lab is laid out and treated as visible without appearing on screen. The finder needs
        // this, because which rows it makes depends on the visible part of its list.
        view.setAttribute(Qt::WA_DontShowOnScreen);
        sizeLab(view, 1180);
        view.show();
        QCoreApplication::processEvents();
        SignalLabFinder* finder = view.finder();
        QVERIFY(finder);
        // rowLabels() names the full list while rows() holds the widgets made so far, so the two
        // sizes differ here. Counting the finder's buttons as well catches rows that were made but
        // are not reported.
        QCOMPARE(finder->rowLabels().size(), data.library().size());
        QVERIFY2(finder->rows().size() < 100, qPrintable(QString::number(finder->rows().size())));
        QVERIFY2(finder->findChildren<QAbstractButton*>().size() < 150,
            qPrintable(QString::number(finder->findChildren<QAbstractButton*>().size())));

        // Clears the selection so that the row pressed at the end is the single signal on the
        // chart.
        finder->clearButton()->click();
        QAbstractScrollArea* area = nullptr;
        // Climbs from a row to the nearest scroll area around it, so the test does not depend on
        // how many widgets lie between them.
        for (QWidget* w = finder->rows().first(); w && !area; w = w->parentWidget())
            area = qobject_cast<QAbstractScrollArea*>(w);
        QVERIFY(area);
        // Held at the end, as a user does while the list made again is laid out.
        QScrollBar* bar = area->verticalScrollBar();
        const QString lastName = data.signal(finder->rowLabels().last())->name;
        // The bar is set to its end again on each try, as its maximum can grow while rows are laid
        // out. The inner brackets make the two steps one macro argument, and the comma gives the
        // value of the second. Rows are known by the signal's display name here, since labels are
        // keys.
        QTRY_VERIFY((bar->setValue(bar->maximum()), finder->rows().last()->accessibleName() == lastName));
        finder->rows().last()->click();
        QCOMPARE(view.state().selected(), QStringList {finder->rowLabels().last()});
        // Going to the end must not leave a widget behind for every row passed on the way.
        QVERIFY2(finder->rows().size() < 150, qPrintable(QString::number(finder->rows().size())));
    }

    // Tab goes through every control of the lab and comes back round; Shift+Tab meets the same
    // stops the other way, the finder's rows made as the keyboard reaches them.
    void tabGoesRoundTheLabBothWays()
    {
        QMap<QString, LabCounts> counts;
        for (const SignalLabVocabulary::Entry& entry : SignalLabVocabulary::entries())
            counts.insert(entry.label, {repeated(1, 10), repeated(1, 10)});
        const SignalLabData data
            = labData(consecutiveDays(QDate(2024, 1, 1), 10), repeated(10, 10), repeated(10, 10), counts);
        SignalLabView view(data, finished());
        // At 1000 the lab is wide but not compact, so the finder is part of the tab chain and the
        // dock's middle preset reads "Entire". The search for a button starting with "All"
        // therefore does not stop at the dock's short form of it.
        view.resize(1000, 700);
        view.show();
        // Focus moves in the active window, so being exposed is not enough for a walk with Tab.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        // The finder's list is made again for a family and for all of them.
        for (const QString& family : {QStringLiteral("Warmth & bonding"), QStringLiteral("All")})
            for (LabButton* button : view.findChildren<LabButton*>())
                if (button->text().startsWith(family) && button->isVisible()) {
                    // The loop over the children ends right after the press, because the finder
                    // makes its list again and the pointers gathered before may no longer be good.
                    // The next family gathers its own.
                    button->click();
                    break;
                }
        QCoreApplication::processEvents();
        const TabWalk walk = walkTabs(&view);
        const TabWalk back = walkTabs(&view, true);
        QVERIFY(walk.cameRound);
        QVERIFY(back.cameRound);
        QVERIFY2(walk.unmarked.isEmpty(), qPrintable(walk.unmarked.join(u',')));
        QVERIFY2(neverReached(&view, walk).isEmpty(), qPrintable(neverReached(&view, walk).join(u',')));
        // The backward walk may begin at another stop, so its reversed list is turned until both
        // start alike. With A B C D forward and C B A D backward, the reversal is D A B C, and one
        // turn gives A B C D. After that the lists must match stop for stop, and the limit on
        // turns ends the loop if the first stop is missing.
        QStringList reversed(back.stops.rbegin(), back.stops.rend());
        for (qsizetype turn = 0; turn < reversed.size() && reversed.front() != walk.stops.front(); ++turn)
            reversed.move(0, reversed.size() - 1);
        QCOMPARE(reversed, walk.stops);
        // Every signal of the finder is a stop.
        QVERIFY(walk.stops.contains(QStringLiteral("Communicate Indirect Hinting")));
    }

    // Put in a window already open, as a report's tab is, and made again as its data, its chart and its
    // finder change, the lab is read top to bottom in its main column and then down its finder.
    void tabReadsTheLabInOrder_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("put in an open window") << QString();
        QTest::newRow("its data come again") << QStringLiteral("data");
        QTest::newRow("a signal taken off the chart") << QStringLiteral("remove");
        QTest::newRow("a family of the finder chosen") << QStringLiteral("family");
    }

    void tabReadsTheLabInOrder()
    {
        QFETCH(QString, change);
        QWidget window;
        window.resize(1180, 900);
        auto* column = new QVBoxLayout(&window);
        auto* before = new QPushButton(QStringLiteral("Before"));
        auto* after = new QPushButton(QStringLiteral("After"));
        column->addWidget(before);
        column->addWidget(after);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        SignalLabInputs inputs = finished();
        inputs.initialSignals = kLabels.mid(0, 3);
        // The lab goes between two buttons that were there first. Qt puts a widget added later at
        // the end of the tab chain, so without work by the lab it would be reached after "After".
        // The fixed size keeps it wide whatever the layout would give it.
        auto* view = new SignalLabView(labOf(), inputs);
        view->setFixedSize(1180, 760);
        column->insertWidget(1, view);
        view->show();
        // Each change makes a different part again: the data, the chips and the chart, or the
        // finder's list. The row with an empty change checks the order straight after insertion.
        if (change == QLatin1String("data"))
            view->setData(labOf(30));
        else if (change == QLatin1String("remove"))
            view->chips()->removeButtons().constFirst()->click();
        else if (change == QLatin1String("family"))
            view->finder()->familyTabs().constLast()->click();
        QCoreApplication::processEvents();
        QVERIFY(!view->isNarrow());

        const TabWalk walk = walkTabs(&window);
        QVERIFY(walk.cameRound);
        SignalLabFinder* finder = view->finder();
        // The landmarks are fetched after the change, so they are the controls now in place. They
        // are samples from each part in reading order, and other stops may lie between them.
        const QList<QWidget*> landmarks {before, view->toolbar()->sideSegments().constFirst(),
            view->stage()->keyEntries().constFirst(), view->chips()->chips().constFirst(),
            view->chips()->removeButtons().constLast(), finder->searchField(), finder->lensChips().constFirst(),
            finder->familyTabs().constFirst(), finder->addButton(), finder->rows().constFirst(), after};
        qsizetype last = -1;
        for (QWidget* landmark : landmarks) {
            // A landmark that was not reached has index -1, which is not above the starting value
            // of -1 either, so a missing control fails just as one out of order does.
            const qsizetype at = walk.reached.indexOf(landmark);
            QVERIFY2(at > last,
                qPrintable(stopName(landmark) + QStringLiteral(" at ") + QString::number(at) + QStringLiteral(" in ")
                    + walk.stops.join(u',')));
            last = at;
        }
    }

    // A press on a row of the finder picks or unpicks its signal and lists the rows again: the keyboard
    // stays on that signal's row, marked, rather than going on past the list.
    void aPickKeepsTheKeyboardOnItsRow_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::newRow("picking") << false;
        QTest::newRow("unpicking") << true;
    }

    void aPickKeepsTheKeyboardOnItsRow()
    {
        QFETCH(bool, selected);
        QWidget window;
        window.resize(1180, 900);
        auto* column = new QVBoxLayout(&window);
        SignalLabInputs inputs = finished();
        inputs.initialSignals = kLabels.mid(0, 1);
        auto* view = new SignalLabView(labOf(), inputs);
        view->setFixedSize(1180, 760);
        column->addWidget(view);
        column->addWidget(new QPushButton(QStringLiteral("After")));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        SignalLabFinder* finder = view->finder();
        // The first label is on the chart from the start, so pressing its row unpicks it; the
        // third is not, so pressing that one picks it. One test body covers both, and the
        // selection must end as the opposite of where it began.
        const QString label = selected ? kLabels.first() : kLabels.at(2);
        const qsizetype at = finder->rowLabels().indexOf(label);
        // Rows are made as needed, so the label's place is checked against the widgets that exist
        // before it is used as an index.
        QVERIFY(at >= 0 && at < finder->rows().size());
        QAbstractButton* row = finder->rows().at(at);
        const QString name = row->accessibleName();

        // The chips and the chart's key name the signals on the chart too: Tab on to the finder's row.
        for (int i = 0; i < 200 && QApplication::focusWidget() != row; ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), row);
        QVERIFY(VitrelUI::FocusMark::shows(row));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(view->state().selected().contains(label), !selected);
        QCoreApplication::processEvents();
        // The pressed row may have been replaced, so its old pointer is not used from here on. The
        // name saved before the press identifies the row, and being inside the finder tells it
        // from a chip with the same name.
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus && finder->isAncestorOf(focus), qPrintable(stopName(focus)));
        QCOMPARE(stopName(focus), name);
        QVERIFY(VitrelUI::FocusMark::shows(focus));
        QVERIFY(finder->rows().contains(focus));
        saveSnapshot(window.grab().toImage(), QStringLiteral("signal-lab-picked-focus"));
    }

    // A chip or a key entry pressed from the keyboard makes its row again: the keyboard stays on the
    // same chip or entry, or the one now at its place, or goes to the search field when none is left.
    void aPressKeepsTheKeyboardOnTheChipsAndTheKey_data()
    {
        QTest::addColumn<int>("signalCount");
        QTest::addColumn<QString>("part");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("landing");
        // The landing is given as a part and a place. Removing chip 1 of 3 moves the third chip to
        // place 1, so the focus lands on cross 1; removing the last one, at place 2, leaves no
        // such place and falls back to cross 1. Two signals make four key entries, so key 3 is the
        // last of them.
        QTest::newRow("a chip focuses its signal") << 3 << QStringLiteral("chip") << 1 << QStringLiteral("chip 1");
        QTest::newRow("a cross removes its chip") << 3 << QStringLiteral("cross") << 1 << QStringLiteral("cross 1");
        QTest::newRow("the last cross removes the last chip")
            << 3 << QStringLiteral("cross") << 2 << QStringLiteral("cross 1");
        QTest::newRow("the only chip goes") << 1 << QStringLiteral("cross") << 0 << QStringLiteral("search");
        QTest::newRow("a key entry focuses its line") << 2 << QStringLiteral("key") << 3 << QStringLiteral("key 3");
    }

    void aPressKeepsTheKeyboardOnTheChipsAndTheKey()
    {
        QFETCH(int, signalCount);
        QFETCH(QString, part);
        QFETCH(int, at);
        QFETCH(QString, landing);
        QWidget window;
        window.resize(1180, 900);
        auto* column = new QVBoxLayout(&window);
        SignalLabInputs inputs = finished();
        inputs.initialSignals = kLabels.mid(0, signalCount);
        auto* view = new SignalLabView(labOf(), inputs);
        view->setFixedSize(1180, 760);
        column->addWidget(view);
        column->addWidget(new QPushButton(QStringLiteral("After")));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Turns a text such as "cross 1" into the widget at that place at the time of the call, so
        // the same helper serves before and after the press. "search" has no number and goes to
        // the field at the end. A place out of range gives null, not a crash.
        const auto find = [view](const QString& which) -> QWidget* {
            const QStringList words = which.split(u' ');
            const int i = words.value(1).toInt();
            if (words.first() == QLatin1String("chip"))
                return view->chips()->chips().value(i);
            if (words.first() == QLatin1String("cross"))
                return view->chips()->removeButtons().value(i);
            if (words.first() == QLatin1String("key"))
                return view->stage()->keyEntries().value(i);
            return view->finder()->searchField();
        };
        QWidget* pressed = find(part + QLatin1Char(' ') + QString::number(at));
        QVERIFY(pressed);
        const QString name = stopName(pressed);
        // Gives the focus as the keyboard would, with its mark, so the test can check that the
        // mark is carried over to whatever takes the focus next.
        VitrelUI::FocusMark::giveFocus(pressed, true);
        QVERIFY(VitrelUI::FocusMark::shows(pressed));
        QTest::keyClick(pressed, Qt::Key_Return);
        QCoreApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        // Checked before the comparison, since a missing widget would otherwise equal a missing
        // landing.
        QVERIFY2(focus, "the keyboard went nowhere");
        QCOMPARE(focus, find(landing));
        // After a cross is pressed its own chip is gone, so another name is expected there. A chip
        // or a key entry must still carry the name it had.
        if (part != QLatin1String("cross"))
            QCOMPARE(stopName(focus), name);
        // A field shows the keyboard by its caret and edge, whatever gave it the focus.
        if (qobject_cast<QAbstractButton*>(focus))
            QVERIFY(VitrelUI::FocusMark::shows(focus));
    }

    // With the last signal taken off, the stage offers a set to start from: read where the chart stood,
    // after the toolbar and before the range presets.
    void theEmptyStagesOfferIsReadWhereTheChartStood()
    {
        QWidget window;
        window.resize(1180, 900);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(new QPushButton(QStringLiteral("Before")));
        SignalLabInputs inputs = finished();
        inputs.initialSignals = kLabels.mid(0, 1);
        auto* view = new SignalLabView(labOf(), inputs);
        view->setFixedSize(1180, 760);
        column->addWidget(view);
        column->addWidget(new QPushButton(QStringLiteral("After")));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The offer's text is empty while a chart is drawn, so the text read after the removal
        // shows that the offer came with the empty stage.
        QCOMPARE(view->stage()->tryButtonText(), QString());
        view->chips()->removeButtons().constFirst()->click();
        QCoreApplication::processEvents();
        const QString offer = view->stage()->tryButtonText();
        QVERIFY(!offer.isEmpty());

        const TabWalk walk = walkTabs(&window);
        QVERIFY(walk.cameRound);
        // "Silences" is the last overlay pill of the toolbar. "First week" is the first preset as
        // the tab walk names it, though its button reads "Week", which would not tell it from the
        // last one.
        const qsizetype at = walk.stops.indexOf(offer);
        QVERIFY2(at > walk.stops.indexOf(QStringLiteral("Silences"))
                && at < walk.stops.indexOf(QStringLiteral("First week")),
            qPrintable(walk.stops.join(u',')));
    }

    // The keyboard on the lab stays on it when a new width makes it again: the first control of the new
    // lab takes it, marked as the one that went was.
    void theKeyboardStaysWhenANewWidthMakesTheLabAgain()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        // Without margins the lab is as wide as the window, so 1180 is surely wide and 700 narrow.
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new QPushButton(QStringLiteral("Before")));
        auto* view = new SignalLabView(labOf(), finished());
        column->addWidget(view);
        window.resize(1180, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The focus is put on a family tab because the finder leaves the frame when the lab turns
        // narrow, so the focused control is one that goes away. Arriving by Tab gives it the
        // keyboard's mark.
        QVERIFY(tabTo(&window, view->finder()->familyTabs().constFirst()->text()));
        QVERIFY(!view->isNarrow());
        window.resize(700, 900);
        QTRY_VERIFY(view->isNarrow());
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus && view->isAncestorOf(focus), "the keyboard left the lab");
        QVERIFY(VitrelUI::FocusMark::shows(focus));
    }

    void narrowSheetOpensAndCloses()
    {
        // At 760 the finder lives in a sheet, and its close and done buttons are there while the
        // sheet is open. The state holds whether it is open, and events are processed at the end
        // so that work posted by the closing runs while the view still exists.
        SignalLabView view(labOf(), finished());
        sizeLab(view, 760);
        view.chips()->signalsButton()->click();
        QVERIFY(view.state().sheetOpen());
        QVERIFY(view.sheet());
        QVERIFY(view.finderHead()->closeButton());
        QVERIFY(view.finder()->doneButton());
        view.finder()->doneButton()->click();
        QVERIFY(!view.state().sheetOpen());
        QCoreApplication::processEvents();
    }

    // Opened by key, the narrow lab's finder takes the keyboard in its search field: a name typed and
    // Return put that signal on the chart, and the keyboard stays in the field for the next.
    void narrowSheetTakesTheKeyboardInItsField()
    {
        SignalLabView view(labOf(), finished());
        sizeLab(view, 760);
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        const QStringList before = view.state().selected();
        // Takes the first label that the default selection leaves out, since submitting one
        // already on the chart would not show an addition.
        const auto unpicked = std::find_if(
            kLabels.cbegin(), kLabels.cend(), [&before](const QString& label) { return !before.contains(label); });
        QVERIFY(unpicked != kLabels.cend());
        QVERIFY(tabTo(&view, view.chips()->signalsButton()->text()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The sheet is a window of its own, so it has to become active before its field can hold
        // the focus. Both checks retry, as this takes some turns of the event loop.
        QTRY_VERIFY(view.sheet() && view.sheet()->isActiveWindow());
        QLineEdit* field = view.finder()->searchField();
        QTRY_COMPARE(QApplication::focusWidget(), field);
        // What is typed is the last part of the label, such as "joy" from "emotion.joy". The new
        // signal must be appended after those already chosen, so the order is checked too.
        QTest::keyClicks(QApplication::focusWidget(), unpicked->section(u'.', -1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(view.state().selected(), before + QStringList {*unpicked});
        QCOMPARE(QApplication::focusWidget(), field);
        view.finder()->doneButton()->click();
        QVERIFY(!view.state().sheetOpen());
        QCoreApplication::processEvents();
    }

    void chartHoverShowsTheCard()
    {
        SignalLabView view(labOf(), finished());
        sizeLab(view, 1180);
        // The hover is a time in milliseconds and not a pixel, so the test needs no mouse
        // position. Setting it to no value must take the card away again.
        const double at = utcMs(QDate(2024, 1, 15));
        view.state().setHover(at);
        SignalLabTooltip* card = view.stage()->chart()->tooltipCard();
        QVERIFY(card->card());
        QVERIFY(card->card()->header.startsWith(QStringLiteral("Jan 15, 2024")));
        QVERIFY(!card->cardRect().isEmpty());
        saveSnapshot(view.grab().toImage(), QStringLiteral("signallab-hover"));
        view.state().setHover(std::nullopt);
        QVERIFY(!card->card());
    }

    void dataSetChangeStartsFresh()
    {
        SignalLabView view(labOf(), finished());
        sizeLab(view, 1180);
        // A range other than the default is chosen first, so that finding "all" afterwards shows
        // it was reset. Thirty days from January 1 end on January 30.
        view.state().setPreset(QStringLiteral("last_week"));
        view.setData(labOf(30));
        QCOMPARE(view.state().preset(), QStringLiteral("all"));
        QCOMPARE(view.dock()->datesText(), QStringLiteral("Jan 1, 2024  \u2192  Jan 30, 2024"));
    }

    void smallPainters()
    {
        // The first dash is cut to at most 5 and the gap to at most 3, so {7, 5} becomes {5, 3}
        // while the 2 in {2, 5} stays. An empty pattern stays empty.
        QCOMPARE(DashSample::look({}), QList<double> {});
        QCOMPARE(DashSample::look({2, 5}), (QList<double> {2, 3}));
        QCOMPARE(DashSample::look({7, 5}), (QList<double> {5, 3}));
        // One value makes no line. Otherwise a value of 0 lies at y = 15 in a height of 16 and the
        // peak rises by 13, so 4 of 4 is at y = 2. A peak of 0 counts as 1 to avoid dividing by
        // zero: the value 2 then goes to 15 - 26.
        QVERIFY(Sparkline::path({1}, 1, 56, 16).isEmpty());
        const QPainterPath path = Sparkline::path({0, 2, 4}, 0, 56, 16);
        QCOMPARE(path.elementAt(0).y, 15.0);
        QCOMPARE(path.elementAt(1).y, 15.0 - 13 * 2);
        QCOMPARE(Sparkline::path({0, 4}, 4, 56, 16).elementAt(1).y, 2.0);
    }

    void flowRow_data()
    {
        QTest::addColumn<QList<double>>("widths");
        QTest::addColumn<QList<double>>("xs");
        QTest::addColumn<double>("height");
        QTest::newRow("no children") << QList<double> {} << QList<double> {} << 0.0;
        // The arrangement has a width of 300 and gaps of 6. The third child would start at 212 and
        // end at 312, so it wraps, and the height is 20 + 6 + 20 = 46. Two of 147 make 147 + 6 +
        // 147 = 300 and still fit. A child wider than the row stays on the first line without an
        // empty one above it.
        QTest::newRow("third of three wraps") << QList<double> {100, 100, 100} << QList<double> {0, 106, 0} << 46.0;
        QTest::newRow("two fit exactly") << QList<double> {147, 147} << QList<double> {0, 153} << 20.0;
        QTest::newRow("one too wide stays") << QList<double> {400} << QList<double> {0} << 20.0;
    }
    void flowRow()
    {
        QFETCH(QList<double>, widths);
        QFETCH(QList<double>, xs);
        QFETCH(double, height);
        QList<QSizeF> sizes;
        for (const double w : widths)
            sizes.append(QSizeF(w, 20));
        const FlowRow::Arrangement a = FlowRow::arrange(sizes, 300.0, 6);
        QList<double> got;
        for (const QPointF& p : a.origins)
            got.append(p.x());
        QCOMPARE(got, xs);
        // The size keeps the offered width even when there are no children or one sticks out. With
        // no width offered, 320 is used.
        QCOMPARE(a.size, QSizeF(300, height));
        QCOMPARE(FlowRow::arrange({}, std::nullopt, 6).size, QSizeF(320, 0));
    }

    void overviewSlot()
    {
        OverviewStrip::Inputs in;
        in.allStart = 0;
        in.allEnd = 1000 * SignalLabData::day;
        in.range = {0, 1000 * SignalLabData::day, {}};
        // A thousand days over 500 pixels is half a pixel a day. The full range fills the strip,
        // while one day would be 0.5 wide and is widened to 3 so that it can still be seen.
        QCOMPARE(OverviewStrip::slot(in, 500), std::make_pair(0.0, 500.0));
        in.range = {500 * SignalLabData::day, 501 * SignalLabData::day, {}};
        QCOMPARE(OverviewStrip::slot(in, 500).second, 3.0);
    }

    void ribbonChart()
    {
        SampleReport::Chart chart {
            QStringLiteral("T"), QStringLiteral("N"), {{QStringLiteral("A"), 0xD9A35F, {1.0, std::nullopt, 2.0, 3.0}}}};
        // The top of the scale is the highest value with a tenth added: 3 × 1.1 = 3.3. A chart
        // without values uses 1 in place of the highest, which gives 1.1 and keeps the scale above
        // zero.
        QCOMPARE(SampleRibbonChart::scaleTop(chart), 3.3);
        QCOMPARE(SampleRibbonChart::scaleTop({QString(), QString(), {{QString(), 0, {std::nullopt}}}}), 1.1);
        const QList<double> dates {0, SignalLabData::day, 2 * SignalLabData::day, 3 * SignalLabData::day};
        // Four dates spread over 300 put the points 100 apart, so the third value is at x = 200
        // and the fourth at 300. A gap breaks the line, and QPainterPath replaces a move that is
        // followed by another move, which leaves two elements.
        const QPainterPath path = SampleRibbonChart::ribbonPath(chart.ribbons[0], dates, 3.3, 300, 224);
        // The lone first value leaves a move only; one line joins the third and fourth.
        QCOMPARE(path.elementCount(), 2);
        QVERIFY(path.elementAt(0).isMoveTo());
        QCOMPARE(path.elementAt(0).x, 200.0);
        QVERIFY(path.elementAt(1).isLineTo());
        QCOMPARE(path.elementAt(1).x, 300.0);
        // The labels name the first date, the middle of the span and the last. Half of the 30 days
        // from March 1 is 15, so the middle one is March 16, even though no such date was passed
        // in.
        const double march1 = utcMs(QDate(2024, 3, 1)), march31 = utcMs(QDate(2024, 3, 31));
        QCOMPARE(SampleRibbonChart::dateLabels({march1, march31}), (QStringList {"Mar 1", "Mar 16", "Mar 31"}));
        // A single date has no span to spread over the width, so the path is empty.
        QVERIFY(SampleRibbonChart::ribbonPath(chart.ribbons[0], {0}, 1, 300, 224).isEmpty());
    }

    void samplePageMetrics_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("margin");
        QTest::addColumn<double>("column");
        QTest::addColumn<int>("lab");
        // The margin is 5.2 percent of the width, held between 20 and 60: 300 would give 15.6 and
        // gets 20, 1400 would give 72.8 and gets 60. The column is what the two margins leave, at
        // most 720, so 1000 - 104 = 896 becomes 720. The lab's height changes at 700.
        QTest::newRow("300") << 300.0 << 20.0 << 260.0 << 720;
        QTest::newRow("699") << 699.0 << 36.348 << 626.304 << 720;
        QTest::newRow("700") << 700.0 << 36.4 << 627.2 << 760;
        QTest::newRow("1000") << 1000.0 << 52.0 << 720.0 << 760;
        QTest::newRow("1400") << 1400.0 << 60.0 << 720.0 << 760;
    }
    void samplePageMetrics()
    {
        QFETCH(double, width);
        QFETCH(double, margin);
        QFETCH(double, column);
        QFETCH(int, lab);
        const auto m = SampleReportView::metrics(width);
        // The expected figures are rounded decimals, so they are compared with a relative
        // tolerance. That works because none of them is zero.
        QVERIFY(qFuzzyCompare(m.sideMargin, margin));
        QVERIFY(qFuzzyCompare(m.column, column));
        QCOMPARE(m.labHeight, lab);
    }

    void samplePageTexts()
    {
        // The prefix is taken out wherever it occurs in the title, not just at the start, and a
        // title without it is left as it is.
        QCOMPARE(SampleReportView::heroTitle(QStringLiteral("The Quorvel: A and B, The Quorvel: again")),
            QStringLiteral("A and B, again"));
        QCOMPARE(SampleReportView::heroTitle(QStringLiteral("Plain")), QStringLiteral("Plain"));
        // Numbers are padded to two digits with a zero and are not cut when they have more.
        QCOMPARE(SampleReportView::sectionNumber(9), QStringLiteral("09"));
        QCOMPARE(SampleReportView::sectionNumber(10), QStringLiteral("10"));
        QCOMPARE(SampleReportView::sectionNumber(100), QStringLiteral("100"));
    }

    void samplePageWithoutSections()
    {
        // The report has no sections, so the lab is the one entry in the list of contents. The
        // chart dates are taken from the lab's own timestamps to keep both on the same days.
        SampleReport report;
        report.title = QStringLiteral("Sample report");
        report.youLabel = QStringLiteral("You");
        report.themLabel = QStringLiteral("Them");
        report.lab = labOf();
        report.chartDates = report.lab.timestamps();
        SampleReportView page(report);
        page.resize(1000, 900);
        QCOMPARE(page.contentsAnchors(), QStringList {QStringLiteral("builder")});
        QVERIFY(page.lab());
        // The source line is put together from the report's two labels, and the page passes it on
        // to the lab's inputs.
        QCOMPARE(page.lab()->state().inputs().source, QStringLiteral("You and Them\u2019s real report data"));
        // The caller owns the returned widget, which has no parent here, so a smart pointer
        // deletes it.
        std::unique_ptr<QWidget> preview(SampleReportView::preview(report));
        QVERIFY(preview);
    }
};

// Registers the class with the test runner. The include after it brings in the code moc generates
// for a Q_OBJECT class declared in a source file, and it must follow the class definition.
QV_TEST_CLASS(SignalLabViewTest)
#include "SignalLabViewTest.moc"
