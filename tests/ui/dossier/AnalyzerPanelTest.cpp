/*
 * Checks the path of analyzer results from a report's JSON to the screen: decoding, filtering, the
 * grid of plates, and the sheet that shows one result in full. Small pieces of JSON go through
 * ReportDossier::build, and the list that comes out is handed to an AnalyzerPanel, or one result
 * of it straight to an AnalyzerDetailSheet. The grid speaks of results by their position in that
 * list, so a test keeps the list beside the panel to turn positions back into keys. What needs the
 * event loop, such as a sheet closing, focus returning or plates being measured in the background,
 * is awaited with retrying checks; what must hold at once is checked before events are processed,
 * so the order of steps matters.
 */
#include "TestRegistry.h"

#include "DossierTestSupport.h"
#include "PaintedText.h"
#include "Snapshot.h"
#include "StateTimeout.h"
#include "TabChain.h"

#include "ui/design/EmptyNote.h"
#include "ui/design/FocusMark.h"
#include "ui/design/Plate.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Tooltip.h"
#include "ui/design/Vitrel.h"
#include "ui/dossier/AnalyzerDetailSheet.h"
#include "ui/dossier/AnalyzerGrid.h"
#include "ui/dossier/AnalyzerPanel.h"
#include "ui/dossier/JSONDetail.h"
#include "ui/dossier/JSONTreeView.h"

#include "core/report/ReportPayload.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>

using namespace qv;

namespace {

// The metrics are pasted as they stand between the braces of a report, so they must be one
// complete JSON object. Going through the report's own decoder keeps these tests on the rules the
// panel really meets for errors, warnings and set-aside members.
QList<AnalyzerResult> analyzersOf(const QByteArray& metrics)
{
    return ReportDossier::build(JSONValue::parse(R"({"metrics":)" + metrics + "}")).analyzers;
}

// One result with plain data, one marked as failed although it also has data, and one healthy
// result that carries a warning. The failed one stands in the middle on purpose of the position
// checks: "warmth" is at position 2 of the list but is the second plate shown.
const QByteArray threeWithOneFailed = R"({
    "reply_rate": {"confidence": 0.72, "data": {"you": 62, "them": 38}},
    "tone_drift": {"success": false, "error": "Ran out of time.", "data": {"score": 0.5}},
    "warmth": {"data": {"score": 0.5, "summary": "Warm throughout."}, "warnings": ["thin data"]}
})";

// The list has to be the one the panel was built from, in the same order, because the grid gives
// positions into it. With the failures left out of threeWithOneFailed the positions are 0 and 2,
// which give "reply_rate" and "warmth".
QStringList shownKeys(const AnalyzerPanel& panel, const QList<AnalyzerResult>& analyzers)
{
    QStringList keys;
    for (qsizetype position : panel.grid()->shown())
        keys.append(analyzers.at(position).key);
    return keys;
}

// Every row a sheet's tree shows at one width, as drawn: where, what and how.
QStringList treeRows(const JSONDetail& detail)
{
    // Both trees of a comparison go through the same width, 520, since wrapping and so each row's
    // place depend on it. The kind is written as a number and joined with place, label and text,
    // so a difference in any of them shows as a readable line in the failure.
    QStringList rows;
    for (const JSONTreeView::Row& row : detail.tree()->rows(520)) {
        rows.append(
            QStringLiteral("%1 %2 %3 %4: %5").arg(int(row.kind)).arg(row.x).arg(row.y).arg(row.label, row.text));
    }
    return rows;
}

// The sample report's taxonomy analyzer as the report decodes it, and its data as the reply sent it.
std::pair<AnalyzerResult, JSONValue> sampleTaxonomy()
{
    // The same bytes are read twice: once by the report's parser, which may set a long member
    // aside, and once by Qt's own JSON reader, which gives the data untouched for comparison. If
    // the sample cannot be read, or lacks this analyzer, the pair comes back empty and the callers
    // stop at their check of setAside.
    const QByteArray bytes = ReportPayload::readSample().value_or(QByteArray());
    const std::optional<JobReport> job = ReportPayload::parse(bytes);
    if (!job)
        return {};
    for (const AnalyzerResult& analyzer : job->dossier.analyzers) {
        if (analyzer.key == u"taxonomy_142") {
            const QJsonValue sent = QJsonDocument::fromJson(bytes)
                                        .object()
                                        .value(u"results")
                                        .toObject()
                                        .value(u"metrics")
                                        .toObject()
                                        .value(u"taxonomy_142")
                                        .toObject()
                                        .value(u"data");
            return {analyzer, JSONValue(sent)};
        }
    }
    return {};
}

// An analyzer whose list of points was set aside as the report was read, its text over what a sheet
// reads back at once.
std::pair<AnalyzerResult, JSONValue> longSetAside()
{
    // The list is made long enough that its text passes the limit up to which a sheet reads a
    // set-aside member at once. The objects differ from one another in time, direction and value,
    // so rows that were swapped or repeated would show in the comparison.
    QJsonArray points;
    for (int i = 0; i < 12000; ++i) {
        points.append(QJsonObject {{QStringLiteral("ts_ms"), 1700000000000.0 + i * 60000.0},
            {QStringLiteral("direction"), i % 2 ? QStringLiteral("received") : QStringLiteral("sent")},
            {QStringLiteral("metrics"), QJsonObject {{QStringLiteral("empathy_statement"), (i % 7) / 7.0}}}});
    }
    const QJsonObject kept {{QStringLiteral("version"), 1}};
    QJsonObject whole = kept;
    whole.insert(QStringLiteral("neon_flow_points"), points);
    // The decoded data holds just the short member, and the points are attached by hand as compact
    // text, the state a report leaves behind when it sets a member aside. The second half of the
    // pair holds both members together, which is what the sheet must end up showing.
    AnalyzerResult analyzer = analyzersOf(R"({"taxonomy_142": {"data": {"version": 1}}})").value(0);
    analyzer.setAside = SetAsideMember::ofText(
        QStringLiteral("neon_flow_points"), QJsonDocument(points).toJson(QJsonDocument::Compact));
    return {analyzer, JSONValue(QJsonValue(whole))};
}

// Seven analyzers, a0 to a6, each with a score.
const QByteArray sevenScores = R"({"a0": {"data": {"score": 0.1}}, "a1": {"data": {"score": 0.2}},
    "a2": {"data": {"score": 0.3}}, "a3": {"data": {"score": 0.4}}, "a4": {"data": {"score": 0.5}},
    "a5": {"data": {"score": 0.6}}, "a6": {"data": {"score": 0.7}}})";

int distance(const QColor& a, const QColor& b)
{
    // The sum of the differences in red, green and blue, from 0 for the same colour to 765 between
    // black and white. Opacity is left out.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// How far from the focus colour the left edge of a widget's rectangle `rect` is painted, half-way down.
int edgeFromFocusColour(QWidget& widget, const QRectF& rect)
{
    const QImage image = widget.grab().toImage();
    // The left edge is rounded up so that the pixel lies inside a rectangle that starts between
    // two pixels: a left of 10.4 reads column 11, where column 10 would be partly background.
    // Callers compare two such distances rather than expect 0, since a smoothed edge need not have
    // the exact focus colour.
    const QPoint edge(int(std::ceil(rect.left())), int(rect.center().y()));
    return distance(image.pixelColor(edge), Vitrel::Palette::cool);
}

// A window of the panel alone, shown and active.
struct PanelWindow
{
    QWidget window;
    AnalyzerPanel* panel;

    explicit PanelWindow(const QList<AnalyzerResult>& analyzers)
    {
        // The panel is made without a parent; adding it to the window's layout gives it to the
        // window, which deletes it. The pointer is therefore good for as long as this struct
        // lives. The stretch below takes the spare height, so the panel keeps to the top at its
        // own height.
        auto* column = new QVBoxLayout(&window);
        panel = new AnalyzerPanel(analyzers, 1180);
        column->addWidget(panel);
        column->addStretch(1);
        window.resize(1200, 700);
        window.show();
        // Activation may take effect later, so a test that depends on the keyboard still waits for
        // the window to be active before it sends keys or sets focus.
        QApplication::setActiveWindow(&window);
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table of rows for
// the slot of the same name, which then runs once per row. Most tests build their own panel, grid
// or sheet, so that filters and measured heights do not carry over from one to the next.
class AnalyzerPanelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other tests. The notes contain formatted numbers, and a default locale
    // taken from the machine could change their separators and so the expected texts.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void noAnalyzers()
    {
        AnalyzerPanel panel({}, 1180);
        QCOMPARE(panel.header()->noteText()->text(),
            QStringLiteral("0 ran on this thread. Each states its own confidence; nothing here is rounded up."));
        // isHidden tells whether a widget was itself hidden, so it can be asked of a panel that
        // has not been shown. isVisible would be false here for every part of the panel and would
        // prove nothing.
        QVERIFY(panel.failedSwitch()->parentWidget()->isHidden());
        QVERIFY(panel.grid()->isHidden());
        QCOMPARE(panel.emptyNote()->text(), QStringLiteral("No analyzer results in this payload."));
    }

    void filterSwitchAndCounts()
    {
        const QList<AnalyzerResult> analyzers = analyzersOf(threeWithOneFailed);
        AnalyzerPanel panel(analyzers, 1180);
        // The header counts every analyzer, the failed one included, while the grid starts with
        // the two healthy ones.
        QCOMPARE(panel.header()->noteText()->text().left(2), QStringLiteral("3 "));
        auto* label = panel.failedSwitch()->parentWidget()->findChild<VitrelUI::SystemLabel*>();
        QCOMPARE(label->text(), QStringLiteral("Show 1 that errored"));
        QCOMPARE(shownKeys(panel, analyzers), QStringList({"reply_rate", "warmth"}));

        // "Y_R" is found inside "reply_rate", so the filter ignores case and matches in the middle
        // of a key, underscore included.
        QTest::keyClicks(panel.searchField(), QStringLiteral("Y_R"));
        QCOMPARE(shownKeys(panel, analyzers), QStringList({"reply_rate"}));
        // "drift" matches just the failed analyzer, which is not among the shown ones yet, so the
        // grid gives way to the note. Turning the switch keeps the query in force and swaps the
        // healthy results for the failed ones, which is why "tone_drift" then stands alone.
        panel.setQuery(QStringLiteral("drift"));
        QVERIFY(panel.grid()->isHidden());
        QCOMPARE(panel.emptyNote()->text(), QStringLiteral("No analyzer matches \u201Cdrift\u201D."));
        QTest::mouseClick(panel.failedSwitch(), Qt::LeftButton);
        QVERIFY(panel.showsFailed());
        QCOMPARE(shownKeys(panel, analyzers), QStringList({"tone_drift"}));
        // The counts ignore the filter.
        QCOMPARE(label->text(), QStringLiteral("Show 1 that errored"));
    }

    void everyAnalyzerFailed()
    {
        // Two ways of failing: an error with no "success" member at all, and a "success" sent as
        // the number 0, which outweighs the data beside it. With both left out the panel shows the
        // same note as for an empty report, until the failures are asked for.
        AnalyzerPanel panel(analyzersOf(R"({"a": {"error": "x"}, "b": {"success": 0, "data": {"score": 1}}})"), 1180);
        QCOMPARE(panel.emptyNote()->text(), QStringLiteral("No analyzer results in this payload."));
        panel.setShowsFailed(true);
        QCOMPARE(panel.grid()->shown().size(), 2);
        QVERIFY(!panel.grid()->content(0).healthy);
    }

    void clickingAPlateOpensTheSheet()
    {
        const QList<AnalyzerResult> analyzers = analyzersOf(threeWithOneFailed);
        QWidget window;
        auto* panel = new AnalyzerPanel(analyzers, 1180, &window);
        // Plates get their rectangles from the width, so the panel is laid out first and the
        // window then takes its height. The click is aimed at the plate's centre as the grid
        // itself reports it.
        test::layOut(*panel, 1180);
        window.resize(1200, panel->height());
        window.show();
        const QRectF first = panel->grid()->plateRect(0);
        QTest::mouseClick(panel->grid(), Qt::LeftButton, {}, first.center().toPoint());
        QVERIFY(panel->detail());
        QCOMPARE(panel->detail()->analyzer().key, QStringLiteral("reply_rate"));
        QVERIFY(panel->detail()->window()->isModal() || panel->detail()->window()->windowModality() != Qt::NonModal);
        QTest::mouseClick(panel->detail()->closeButton(), Qt::LeftButton);
        // The sheet goes away once events have run, hence the retry. It has to be gone before the
        // next one is opened, or the checks below could pass on the old sheet.
        QTRY_VERIFY(!panel->detail());

        panel->showDetail(1);
        QVERIFY(panel->detail());
        QTest::keyClick(panel->detail(), Qt::Key_Escape);
        QTRY_VERIFY(!panel->detail());
    }

    // A keyboard user reaches the plates: Tab stops on the grid at its first plate, ringed; the arrows
    // move the ring; Return opens that plate's detail; and when the sheet closes the keyboard is back
    // on that plate, ringed.
    void aPlateIsOpenedByTheKeyboard()
    {
        const QList<AnalyzerResult> analyzers = analyzersOf(threeWithOneFailed);
        PanelWindow w(analyzers);
        QVERIFY(QTest::qWaitForWindowActive(&w.window, test::stateTimeoutMs));
        AnalyzerGrid* grid = w.panel->grid();
        // Taken before the keyboard reaches the grid, as the measure of an edge with no ring; a
        // ring brings the same pixel nearer to the focus colour.
        const int idle = edgeFromFocusColour(*grid, grid->plateRect(0));
        QVERIFY(test::tabTo(&w.window, QStringLiteral("Analyzers")));
        QCOMPARE(analyzers.at(grid->current()).key, QStringLiteral("reply_rate"));
        QVERIFY2(edgeFromFocusColour(*grid, grid->plateRect(0)) < idle, "no ring on the first plate");

        QTest::keyClick(grid, Qt::Key_Right);
        // current() is a position in the whole list while plateRect() counts the plates shown.
        // After one step to the right the current position is 2, past the failed result at 1, and
        // the plate that carries the ring is plate 1.
        QCOMPARE(analyzers.at(grid->current()).key, QStringLiteral("warmth"));
        test::saveSnapshot(w.window.grab().toImage(), QStringLiteral("analyzers-plate-focus"));
        QVERIFY(edgeFromFocusColour(*grid, grid->plateRect(1)) < edgeFromFocusColour(*grid, grid->plateRect(0)));
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(w.panel->detail());
        QCOMPARE(w.panel->detail()->analyzer().key, QStringLiteral("warmth"));

        QTest::keyClick(w.panel->detail(), Qt::Key_Escape);
        QTRY_VERIFY(!w.panel->detail());
        // The sheet being gone does not mean that focus has come back already, so this is awaited
        // on its own. The ring and the current plate are checked after it, since both belong to
        // the grid having the keyboard again.
        QTRY_VERIFY_WITH_TIMEOUT(grid->hasFocus(), test::stateTimeoutMs);
        QVERIFY(VitrelUI::FocusMark::shows(grid));
        QCOMPARE(analyzers.at(grid->current()).key, QStringLiteral("warmth"));
    }

    // The arrows move among the plates as they are read, row by row; Home and End go to the ends.
    void keysMoveAmongThePlates_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        // Seven plates in three columns: 0 1 2 / 3 4 5 / 6.
        QTest::newRow("right") << 0 << int(Qt::Key_Right) << 1;
        // Nothing wraps round: a step past either end leaves the ring where it is.
        QTest::newRow("right from the last row's end") << 6 << int(Qt::Key_Right) << 6;
        QTest::newRow("left from the first") << 0 << int(Qt::Key_Left) << 0;
        QTest::newRow("left onto the row above") << 3 << int(Qt::Key_Left) << 2;
        QTest::newRow("down") << 1 << int(Qt::Key_Down) << 4;
        // From plate 4 the place straight below would be 7, which does not exist. As a further row
        // is there, the ring goes to its last plate, 6; from 6 itself there is no row below and
        // the ring stays.
        QTest::newRow("down onto a short last row") << 4 << int(Qt::Key_Down) << 6;
        QTest::newRow("down from the last row") << 6 << int(Qt::Key_Down) << 6;
        QTest::newRow("up") << 5 << int(Qt::Key_Up) << 2;
        QTest::newRow("up from the first row") << 1 << int(Qt::Key_Up) << 1;
        // Home and End go to the ends of the whole grid and not of the row: from 5 the first plate
        // of the row would be 3, and from 2 the last would be 2 itself.
        QTest::newRow("home") << 5 << int(Qt::Key_Home) << 0;
        QTest::newRow("end") << 2 << int(Qt::Key_End) << 6;
    }

    void keysMoveAmongThePlates()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        AnalyzerGrid grid;
        grid.setAnalyzers(analyzersOf(sevenScores));
        grid.setShown({0, 1, 2, 3, 4, 5, 6});
        grid.resize(800, grid.heightForWidth(800));
        // The expected moves in the table are worked out for rows of three. Should the plates
        // change size, this fails first and tells that the table needs to be redone.
        QCOMPARE(grid.columnCount(800), 3);
        grid.show();
        QApplication::setActiveWindow(&grid);
        QVERIFY(QTest::qWaitForWindowActive(&grid, test::stateTimeoutMs));
        grid.setFocus(Qt::TabFocusReason);
        // The start is set after the focus, so that nothing the grid does on receiving the
        // keyboard can move it before the key is sent.
        grid.setCurrent(from);
        QTest::keyClick(&grid, Qt::Key(key));
        QCOMPARE(grid.current(), qsizetype(to));
        QVERIFY(VitrelUI::FocusMark::shows(&grid));
    }

    // The filter shows that it has the keyboard by the focused edge every field takes, and gives it up after.
    void theFilterShowsTheKeyboardByItsEdge()
    {
        PanelWindow w(analyzersOf(threeWithOneFailed));
        QVERIFY(QTest::qWaitForWindowActive(&w.window, test::stateTimeoutMs));
        QWidget* box = w.panel->searchField()->parentWidget();
        // The filter may have been given the keyboard when the window opened. Focus is dropped
        // first, or the picture meant as idle would already show the focused edge.
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        const QImage idle = box->grab().toImage();
        const int before = edgeFromFocusColour(*box, QRectF(box->rect()));
        w.panel->searchField()->setFocus(Qt::TabFocusReason);
        QVERIFY(w.panel->searchField()->hasFocus());
        QVERIFY2(edgeFromFocusColour(*box, QRectF(box->rect())) < before, "the edge kept its idle colour");
        test::saveSnapshot(w.window.grab().toImage(), QStringLiteral("analyzers-filter-focus"));
        w.panel->searchField()->clearFocus();
        // The whole box must look as it did before, not just the one edge pixel. It is grabbed
        // anew at each try until it matches or the time runs out.
        QTRY_COMPARE(box->grab().toImage(), idle);
    }

    void sheetContent_data()
    {
        QTest::addColumn<QByteArray>("metric");
        QTest::addColumn<bool>("error");
        QTest::addColumn<bool>("warnings");
        QTest::newRow("healthy") << QByteArray(R"({"data": {"score": 0.5}})") << false << false;
        QTest::newRow("error and warnings")
            << QByteArray(R"({"error": "Broke.", "warnings": ["thin", "thin"], "data": {"score": 0.5}})") << true
            << true;
    }
    void sheetContent()
    {
        QFETCH(QByteArray, metric);
        QFETCH(bool, error);
        QFETCH(bool, warnings);
        const QList<AnalyzerResult> analyzers = analyzersOf(R"({"reply_rate": )" + metric + "}");
        QCOMPARE(analyzers.size(), 1);
        AnalyzerDetailSheet sheet(analyzers.first());
        // The plates are looked up by object name and are absent when there is nothing to say, so
        // a null pointer stands for "not shown".
        QCOMPARE(bool(sheet.findChild<VitrelUI::Plate*>(QStringLiteral("error"))), error);
        auto* warningPlate = sheet.findChild<VitrelUI::Plate*>(QStringLiteral("warnings"));
        QCOMPARE(bool(warningPlate), warnings);
        if (warningPlate) // equal warnings all show
            QCOMPARE(test::texts(*warningPlate), QStringList({"Warnings", "thin", "thin"}));
        QVERIFY(sheet.tree()->isOpen());
        QCOMPARE(sheet.tree()->title(), QStringLiteral("Everything it measured"));
        QCOMPARE(sheet.minimumWidth(), 560);
        QCOMPARE(sheet.minimumHeight(), 460);
    }

    // An analyzer may send thousands of warnings: the sheet makes those near its screen, and the last
    // is made when it is scrolled to.
    void sheetMakesManyWarningsNearTheScreen()
    {
        QByteArray warnings = "[";
        // Builds the JSON list by hand, with a comma before each entry but the first. Each warning
        // starts with its number, so that the last one, 2999, can be told from the others.
        for (int i = 0; i < 3000; ++i)
            warnings += (i ? ",\"" : "\"") + QByteArray::number(i) + " thin windows\"";
        warnings += "]";
        const QList<AnalyzerResult> analyzers
            = analyzersOf(R"({"reply_rate": {"warnings": )" + warnings + R"(, "data": {"score": 0.5}}})");
        AnalyzerDetailSheet sheet(analyzers.first());
        // The sheet is laid out and counts as visible without a window appearing on the screen.
        // Processing events after show() lets the layout settle and the first warnings be made
        // before they are counted.
        sheet.setAttribute(Qt::WA_DontShowOnScreen);
        sheet.resize(600, 700);
        sheet.show();
        QCoreApplication::processEvents();
        auto* plate = sheet.findChild<VitrelUI::Plate*>(QStringLiteral("warnings"));
        QVERIFY(plate);
        const auto made = [plate] { return test::texts(*plate).size(); };
        QVERIFY2(made() < 300, qPrintable(QString::number(made())));
        auto* area = sheet.findChild<QScrollArea*>();
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QTRY_VERIFY(test::texts(*plate).contains(QStringLiteral("2999 thin windows")));
    }

    // A member set aside as the report was read shows in the sheet's tree as the reply sent it: at
    // once when its text is short, after a read off the window's thread when it is long.
    void setAsideMemberShowsAsSent_data()
    {
        QTest::addColumn<AnalyzerResult>("analyzer");
        QTest::addColumn<JSONValue>("sent");
        QTest::addColumn<bool>("atOnce");

        // The rows differ in the length of the set-aside text: the sample's is read while the
        // sheet is being built, the generated list of 12,000 points in the background.
        const auto [sample, sampleSent] = sampleTaxonomy();
        QTest::newRow("the sample's flow points") << sample << sampleSent << true;
        const auto [grown, grownSent] = longSetAside();
        QTest::newRow("a long list") << grown << grownSent << false;
    }

    void setAsideMemberShowsAsSent()
    {
        QFETCH(AnalyzerResult, analyzer);
        QFETCH(JSONValue, sent);
        QFETCH(bool, atOnce);
        QVERIFY(analyzer.setAside);
        // The decoded data must lack the member, or the tree could show it without having read the
        // set-aside text and the test would prove nothing.
        QVERIFY(!analyzer.data.member(analyzer.setAside->key));

        AnalyzerDetailSheet sheet(analyzer);
        // Checked straight after the constructor, before events run: for the long text there must
        // be no tree yet. Waiting for the thread pool ends the read, but the result still has to
        // reach the window's thread, so the tree is then awaited with events running.
        QCOMPARE(bool(sheet.tree()), atOnce);
        QThreadPool::globalInstance()->waitForDone();
        QTRY_VERIFY_WITH_TIMEOUT(sheet.tree(), 60000);
        const JSONDetail expected(QStringLiteral("Everything it measured"), sent, true);
        QCOMPARE(sheet.tree()->title(), expected.title());
        QVERIFY(sheet.tree()->isOpen());
        QCOMPARE(treeRows(*sheet.tree()), treeRows(expected));
    }

    // A set-aside member whose kept text no longer reads leaves the tree out and says so.
    void setAsideMemberThatDoesNotReadAgain()
    {
        AnalyzerResult analyzer = sampleTaxonomy().first;
        QVERIFY(analyzer.setAside);
        // Cutting the end takes away the closing bracket, so the text is no longer complete JSON.
        // sampleTaxonomy parses the sample afresh on each call, so the other tests do not see the
        // damage.
        analyzer.setAside->text.chop(8);
        AnalyzerDetailSheet sheet(analyzer);
        QVERIFY(!sheet.tree());
        QVERIFY(test::texts(sheet).contains(QStringLiteral("What this analyzer measured could not be read again.")));
    }

    void wholeMetricWithoutData()
    {
        // With no "data" member the tree is made from the metric itself, so its "window" member
        // appears as a row, labelled "Window".
        const QList<AnalyzerResult> analyzers = analyzersOf(R"({"reply_rate": {"score": 0.4, "window": "30 days"}})");
        AnalyzerDetailSheet sheet(analyzers.first());
        QVERIFY(sheet.tree()->tree());
        bool found = false;
        for (const JSONTreeView::Row& row : sheet.tree()->tree()->rows(500))
            found = found || row.label == u"Window";
        QVERIFY(found);
    }

    void largeListRenders()
    {
        const QList<AnalyzerResult> analyzers = ReportDossier::build(
            JSONValue(QJsonValue(QJsonObject {{"metrics",
                test::manyAnalyzers(2000)}}))).analyzers;
        AnalyzerPanel panel(analyzers, 1180);
        test::layOut(panel, 1180);
        // 286 of the 2,000 are failures, which the panel leaves out at first, so 1,714 plates
        // stand in the grid.
        QCOMPARE(panel.grid()->shown().size(), 2000 - 286);
        panel.setQuery(QStringLiteral("analyzer_5_"));
        QVERIFY(panel.grid()->shown().size() < 100);
        // The height is read right after the query with no further layout call, so the grid must
        // have shrunk to the few matches by itself.
        QVERIFY(panel.grid()->height() < 20000);
    }

    // On screen, plates below what is painted first stand at heights estimated from their texts;
    // while the tab stays open they are measured, until the grid is as tall as one measured whole.
    void platesOnScreenEndMeasured()
    {
        const QList<AnalyzerResult> analyzers = ReportDossier::build(
            JSONValue(QJsonValue(QJsonObject {{"metrics",
                test::manyAnalyzers(2000)}}))).analyzers;
        QScrollArea scroll;
        scroll.setWidgetResizable(true);
        scroll.resize(1220, 700);
        auto* panel = new AnalyzerPanel(analyzers, 1180);
        scroll.setWidget(panel);
        scroll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroll, qv::test::stateTimeoutMs));
        // The width comes from the grid as the scroll area laid it out, so that both grids are
        // asked about the same columns.
        const int width = panel->grid()->width();
        QVERIFY(width > 0);

        // The same plates in a grid whose window is never shown, as a picture of it is drawn.
        AnalyzerPanel whole(analyzers, 1180);
        const int measured = whole.grid()->heightForWidth(width);
        // The height the grid asks for must reach the measured one, and then the height it really
        // has, which follows once the layouts above it have taken up the change.
        QTRY_COMPARE(panel->grid()->heightForWidth(width), measured);
        QTRY_COMPARE(panel->grid()->height(), measured);
    }

    void aJumpMeasuresOnlyWhatItShows_data()
    {
        QTest::addColumn<bool>("toTheEnd");
        QTest::newRow("to the end") << true;
        QTest::newRow("to the middle") << false;
    }

    // A jump far down thousands of plates measures the plates it paints, not every plate above them;
    // as those are measured afterwards, the plate the user looks at stays where it is on screen, and
    // a view at the end stays at the end.
    void aJumpMeasuresOnlyWhatItShows()
    {
        QFETCH(bool, toTheEnd);
        const QList<AnalyzerResult> analyzers = ReportDossier::build(
            JSONValue(QJsonValue(QJsonObject {{"metrics",
                test::manyAnalyzers(3000)}}))).analyzers;
        // The tab opens in a window already on screen, as the dossier's tabs do.
        QScrollArea scroll;
        scroll.setWidgetResizable(true);
        scroll.resize(1220, 700);
        scroll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroll, qv::test::stateTimeoutMs));
        auto* panel = new AnalyzerPanel(analyzers, 1180);
        scroll.setWidget(panel);
        // Waits for the first paint, which measures the plates on screen. The plate a quarter of
        // the way down must still be an estimate, or the jump below would have nothing left to
        // show.
        QTRY_VERIFY(panel->grid()->isMeasured(0));
        AnalyzerGrid* grid = panel->grid();
        const qsizetype count = grid->shown().size();
        QVERIFY(!grid->isMeasured(count / 4));

        QScrollBar* bar = scroll.verticalScrollBar();
        bar->setValue(toTheEnd ? bar->maximum() : bar->maximum() / 2);
        // repaint() paints before it returns. No events are processed between the jump and the
        // checks that follow, so the measuring done in the background cannot be taken for the work
        // of the paint.
        scroll.viewport()->repaint();
        const QRect screen = scroll.viewport()->rect();
        // Finds the first plate that lies wholly within the viewport. One cut by the edge is
        // passed over, so the plate watched is surely among those just painted.
        qsizetype watched = -1;
        for (qsizetype i = 0; i < count && watched < 0; ++i) {
            const QRect at = grid->plateRect(i).toRect().translated(grid->mapTo(scroll.viewport(), QPoint()));
            if (screen.contains(at))
                watched = i;
        }
        QVERIFY(watched >= 0);
        QVERIFY(grid->isMeasured(watched));
        QVERIFY(!grid->isMeasured(count / 4));
        if (toTheEnd)
            QVERIFY(grid->isMeasured(count - 1));

        const auto shownTop
            = [&] { return grid->mapTo(scroll.viewport(), grid->plateRect(watched).topLeft().toPoint()).y(); };
        const int top = shownTop();
        // Bounds the loop below: if the plates above are not measured in time, the loop ends and
        // the last check fails instead of the test hanging.
        const QDeadlineTimer bound(test::stateTimeoutMs);
        while (!grid->isMeasured(count / 4) && !bound.hasExpired()) {
            // The view is checked after every turn of the event loop and not just at the end, so
            // that a plate that jumps away and comes back is caught too. At the end of the page
            // the bar must follow its maximum as the heights above change; in the middle the
            // watched plate must keep its place.
            QApplication::processEvents();
            if (toTheEnd)
                QCOMPARE(bar->value(), bar->maximum());
            else
                QCOMPARE(shownTop(), top);
        }
        QVERIFY(grid->isMeasured(count / 4));
    }

    void platesDrawAsWhenFirstPainted_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("four columns") << 1180;
        QTest::newRow("three columns a fraction of a point wide") << 1000;
        QTest::newRow("two columns") << 560;
    }

    // A plate's drawing is prepared once per column width and reused: after other widths and other
    // filters it must come out as a grid that paints it for the first time does.
    void platesDrawAsWhenFirstPainted()
    {
        QFETCH(int, width);
        const QList<AnalyzerResult> analyzers
            = ReportDossier::build(JSONValue(QJsonValue(QJsonObject {{"metrics", test::manyAnalyzers(24)}}))).analyzers;
        // The height is asked for at the width before the grid takes it, since the number of
        // columns, and with it the height, depends on the width.
        const auto paintAt = [](AnalyzerGrid& grid, int w) {
            grid.resize(w, grid.heightForWidth(w));
            return grid.grab().toImage();
        };
        AnalyzerPanel fresh(analyzers, 1180);
        fresh.setShowsFailed(true);
        const QImage expected = paintAt(*fresh.grid(), width);

        AnalyzerPanel reused(analyzers, 1180);
        reused.setShowsFailed(true);
        // The reused grid is painted at two other widths, then at the wanted width with a filter
        // on. Under the filter a plate can stand in another place, so a drawing kept for a place
        // and not for its analyzer would come out on the wrong plate once the filter is cleared.
        paintAt(*reused.grid(), 1180);
        paintAt(*reused.grid(), 640);
        reused.setQuery(QStringLiteral("analyzer_1"));
        paintAt(*reused.grid(), width);
        reused.setQuery(QString());
        const QImage again = paintAt(*reused.grid(), width);
        QCOMPARE(again.size(), expected.size());
        QVERIFY(again == expected);
    }

    // The warning symbol shows an analyzer's warnings as a tip bounded like any other, within its
    // screen, however many lines they run to.
    void warningsTipIsBounded()
    {
        QJsonArray warnings;
        // Each warning is 80 wide letters, 9,919 line breaks and a last letter, 10,000 characters
        // in all. It is too long for one line and too tall for a screen, and there are five of
        // them.
        for (int i = 0; i < 5; ++i)
            warnings.append(QString(80, u'W') + QString(9'919, u'\n') + u'x');
        const QJsonObject metric {{"data", QJsonObject {{"score", 0.5}}}, {"warnings", warnings}};
        const QList<AnalyzerResult> analyzers = ReportDossier::build(
            JSONValue(QJsonValue(QJsonObject {{"metrics", QJsonObject {{"turn_taking", metric}}}})))
                                                    .analyzers;
        AnalyzerPanel panel(analyzers, 1180);
        test::layOut(panel, 1180);
        panel.show();
        AnalyzerGrid* grid = panel.grid();
        QList<test::PaintedMark> symbols;
        // The symbol is found by its size among what the grid itself paints, at most 12 wide. The
        // one analyzer with warnings must give exactly one such mark, or the tip would be asked
        // for at the wrong spot.
        for (const test::PaintedMark& mark : test::painted(*grid).marks)
            if (mark.widget == grid && mark.box.width() <= 12)
                symbols << mark;
        QCOMPARE(symbols.size(), 1);
        const QPoint at = symbols.first().box.center().toPoint();
        // The tooltip event is sent by hand with the place in the grid and on the screen, which
        // spares the test the hover delay.
        QHelpEvent help(QEvent::ToolTip, at, grid->mapToGlobal(at));
        QApplication::sendEvent(grid, &help);
        auto* tip = qobject_cast<QLabel*>(VitrelUI::Tooltip::shownTip());
        QVERIFY(tip);
        QVERIFY(tip->screen()->availableGeometry().contains(tip->geometry()));
        QVERIFY(tip->text().startsWith(QStringLiteral("WWWW")));
        // Of more than 50,000 characters fewer than 200 are kept, from the start of the first
        // warning, with "…" to say that more follows.
        QVERIFY(tip->text().endsWith(QChar(0x2026)));
        QVERIFY(tip->text().size() < 200);
        // The tip is a window of its own and would otherwise stay up while later tests run.
        tip->hide();
    }

    void sampleRenders()
    {
        // Draws all the sample report's analyzers at the panel's usual width and keeps the picture
        // as a snapshot to be looked at.
        AnalyzerPanel panel(ReportAPI::sample().dossier.analyzers, 1180);
        test::layOut(panel, 1180);
        test::snapshot(panel, QStringLiteral("analyzers-sample"));
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the code moc generates for it must be
// included after the definition; without it the test slots would have no meta-object and the
// program would not link.
QV_TEST_CLASS(AnalyzerPanelTest)
#include "AnalyzerPanelTest.moc"
