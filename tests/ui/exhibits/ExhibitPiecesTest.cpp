/*
 * Checks the small parts around an exhibit: row wrapping, colours, headings, disclosures,
 * comparison rows, legends, trend controls, chips and ledger tables. Pure functions are called
 * directly with numbers and compared with exact results. Widgets are built, often laid out at a
 * given width through the test helpers, and then judged by the texts, heights and visibility they
 * report. Tests that depend on the trend setting create their scratch settings before the widgets,
 * because pills and rows share that one setting.
 */
#include "TestRegistry.h"

#include "ExhibitTestSupport.h"
#include "ScratchSettings.h"

#include "ui/exhibits/ExhibitChip.h"
#include "ui/exhibits/ExhibitComparisonRows.h"
#include "ui/exhibits/ExhibitDisclosure.h"
#include "ui/exhibits/ExhibitEyebrow.h"
#include "ui/exhibits/ExhibitFlow.h"
#include "ui/exhibits/ExhibitFrame.h"
#include "ui/exhibits/ExhibitLegend.h"
#include "ui/exhibits/ExhibitNote.h"
#include "ui/exhibits/ExhibitPalette.h"
#include "ui/exhibits/ExhibitReadingGuide.h"
#include "ui/exhibits/ExhibitTrendPill.h"
#include "ui/exhibits/FigureCell.h"
#include "ui/exhibits/LedgerTable.h"
#include "ui/exhibits/TrendRow.h"
#include "ui/exhibits/WindowSpan.h"

#include <QLabel>
#include <QTest>

using namespace qv;

namespace {

// The id also serves as the row's second text, so a test can look it up among the shown texts. An
// empty optional marks a side that was not measured.
ExhibitComparison row(const QString& id, SignalUnit unit, std::optional<double> left, std::optional<double> right)
{
    return {id, id, unit, left, right, std::nullopt};
}

} // namespace

class ExhibitPiecesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Both gaps are 8. A row is as high as its highest child, and the walk returns one position
    // for each child together with the size taken up.
    void flowWalk_data()
    {
        QTest::addColumn<std::vector<QSizeF>>("sizes");
        QTest::addColumn<std::optional<double>>("width");
        QTest::addColumn<std::vector<QPointF>>("positions");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("all fit: one row, the proposed width")
            << std::vector<QSizeF> {{40, 10}, {40, 12}} << std::optional<double>(200)
            << std::vector<QPointF> {{0, 0}, {48, 0}} << QSizeF(200, 12);
        QTest::newRow("no proposal: the row's own width")
            << std::vector<QSizeF> {{40, 10}, {40, 12}} << std::optional<double>()
            << std::vector<QPointF> {{0, 0}, {48, 0}} << QSizeF(88, 12);
        // The first row is 10 high, so the second starts at 10 + 8 = 18 and the total height is 18
        // + 12 = 30.
        QTest::newRow("the gap counts: 40 + 8 + 40 > 87 wraps")
            << std::vector<QSizeF> {{40, 10}, {40, 12}} << std::optional<double>(87)
            << std::vector<QPointF> {{0, 0}, {0, 18}} << QSizeF(87, 30);
        // One point more than the row above: 40 + 8 + 40 = 88 fits exactly, so the comparison with
        // the width must allow equality.
        QTest::newRow("exactly the width stays")
            << std::vector<QSizeF> {{40, 10}, {40, 12}} << std::optional<double>(88)
            << std::vector<QPointF> {{0, 0}, {48, 0}} << QSizeF(88, 12);
        // The 300 wide child keeps its own row, and the reported width stays at the proposed 100
        // even though the child is wider. Three rows of 10 with two gaps of 8 make 46.
        QTest::newRow("too wide: alone on its row, the next one below")
            << std::vector<QSizeF> {{30, 10}, {300, 10}, {20, 10}} << std::optional<double>(100)
            << std::vector<QPointF> {{0, 0}, {0, 18}, {0, 36}} << QSizeF(100, 46);
        // The proposed width is still reported, but no row means no height and no gap.
        QTest::newRow("no children: no height")
            << std::vector<QSizeF> {} << std::optional<double>(100) << std::vector<QPointF> {} << QSizeF(100, 0);
    }
    void flowWalk()
    {
        QFETCH(std::vector<QSizeF>, sizes);
        QFETCH(std::optional<double>, width);
        QFETCH(std::vector<QPointF>, positions);
        QFETCH(QSizeF, size);
        const auto walk = ExhibitFlow::walk(sizes, width, 8, 8);
        QCOMPARE(walk.positions, positions);
        QCOMPARE(walk.size, size);
    }

    // Lab colours repeat after eight, so an index beyond the last colour wraps round: 8 gives the
    // colour of 0 and 9 that of 1. A missing family falls back to the secondary text colour.
    void palette()
    {
        QCOMPARE(ExhibitPalette::lab(8), ExhibitPalette::lab(0));
        QCOMPARE(ExhibitPalette::lab(9), ExhibitPalette::lab(1));
        QCOMPARE(ExhibitPalette::lab(0), colorFromLabHex(0xD9A35F));
        QCOMPARE(ExhibitPalette::family(std::nullopt), Vitrel::Palette::textSecondary);
        QCOMPARE(ExhibitPalette::family(TaxonomyFamily::riskSafety), colorFromLabHex(0xFF5D8F));
        // QColor stores alpha in 16 bits, so 0.13 does not come back exactly. Comparing with a
        // colour built the same way gives both sides the same rounding.
        QCOMPARE(ExhibitPalette::rule.alphaF(), colorFromLabHex(0xF4F1E9, 0.13).alphaF());
    }

    // The chapter number is padded to at least two digits, and longer numbers are left whole.
    void frameHeadsTheExhibit_data()
    {
        QTest::addColumn<int>("chapter");
        QTest::addColumn<QString>("number");
        QTest::newRow("zero") << 0 << "00";
        QTest::newRow("three") << 3 << "03";
        QTest::newRow("three digits are never cut") << 123 << "123";
    }
    void frameHeadsTheExhibit()
    {
        QFETCH(int, chapter);
        QFETCH(QString, number);
        ExhibitFrame frame(ExhibitVisualType::phaseMap, chapter);
        const QStringList texts = test::shownTexts(frame);
        // The number must be the first text of the frame. value(0) yields an empty string when
        // there are no texts, so the comparison fails instead of reading out of range.
        QCOMPARE(texts.value(0), number);
        QVERIFY(texts.contains(QStringLiteral("QUORVEL / COMPUTATIONAL PSYCHOLOGY")));
        QVERIFY(texts.contains(ExhibitVisualType(ExhibitVisualType::phaseMap).title()));
        QVERIFY(texts.contains(ExhibitVisualType(ExhibitVisualType::phaseMap).axis()));
        // The guide's title starts with the same padded number, so the frame and its guide cannot
        // disagree about the chapter.
        QCOMPARE(ExhibitReadingGuide::titleFor(chapter), number + QStringLiteral("  How to read this visual"));
    }

    // The guide starts closed, and clicks on its header switch it back and forth.
    void readingGuideOpensAndCloses()
    {
        ExhibitReadingGuide guide(ExhibitVisualType::genomeExplorer, 4);
        test::layOut(guide, 500);
        QCOMPARE(guide.title(), QStringLiteral("04  How to read this visual"));
        QVERIFY(!guide.isOpen());
        // isVisibleTo asks whether the content would show if the guide itself were shown, so the
        // answer does not depend on a window being on screen.
        QVERIFY(!guide.content()->isVisibleTo(&guide));
        QTest::mouseClick(guide.header(), Qt::LeftButton);
        QVERIFY(guide.isOpen());
        QVERIFY(test::showsText(guide, ExhibitVisualType(ExhibitVisualType::genomeExplorer).guide().second));
        QTest::mouseClick(guide.header(), Qt::LeftButton);
        QVERIFY(!guide.isOpen());
    }

    // Until the first toggle the owner's setting opens and closes the disclosure. After a toggle
    // the user's choice wins, and later calls of setStartsOpen leave the state alone.
    void disclosureFollowsItsOwnerUntilTheUserChooses()
    {
        ExhibitDisclosure disclosure(QStringLiteral("Details"), true, new QLabel(QStringLiteral("inside")));
        QVERIFY(disclosure.isOpen());
        disclosure.setStartsOpen(false);
        QVERIFY(!disclosure.isOpen());
        disclosure.setStartsOpen(true);
        disclosure.toggle(); // the user closes it
        QVERIFY(!disclosure.isOpen());
        // Without the toggle above this call would open the disclosure, as it did before; now it
        // must change nothing.
        disclosure.setStartsOpen(true);
        QVERIFY(!disclosure.isOpen());
    }

    // An eyebrow shows its text in capitals. A note is drawn in the tertiary text colour unless
    // its second argument is true, which gives the warning colour at 0.9 opacity.
    void eyebrowAndNotes()
    {
        ExhibitEyebrow eyebrow(QStringLiteral("The repeating Sequence"));
        QCOMPARE(eyebrow.shownText(), QStringLiteral("THE REPEATING SEQUENCE"));
        QCOMPARE(ExhibitNote(QStringLiteral("plain")).color(), Vitrel::Palette::textTertiary);
        QCOMPARE(ExhibitNote(QStringLiteral("careful"), true).color(), withOpacity(Vitrel::Palette::warning, 0.9));
    }

    // Rows with the same unit share one scale, taken over both sides: the counts 10, 5, 20 and 40
    // give 40. Missing values and NaN are skipped, so minutes give 3. The scale does not go below
    // zero, which is why a lone rate of -0.2 gives 0.
    void scalePerUnit()
    {
        const std::vector<ExhibitComparison> rows {row("a", SignalUnit::count, 10, 5),
            row("b", SignalUnit::count, 20, 40), row("c", SignalUnit::minutes, 3, std::nan("")),
            row("d", SignalUnit::rate, -0.2, std::nullopt)};
        const auto scale = ExhibitComparisonRows::maximumByUnit(rows);
        QCOMPARE(scale.at(SignalUnit::count), 40.0);
        QCOMPARE(scale.at(SignalUnit::minutes), 3.0);
        QCOMPARE(scale.at(SignalUnit::rate), 0.0);
        QCOMPARE(ExhibitComparisonRows::fillFraction(20, 40), std::optional<double>(0.5));
        // A maximum of zero offers nothing to divide by, so there is no fraction at all. A
        // negative value on a positive scale is different: it was measured, and its bar is held at
        // 0.
        QCOMPARE(ExhibitComparisonRows::fillFraction(-0.2, 0), std::nullopt);
        QCOMPARE(ExhibitComparisonRows::fillFraction(-1, 4), std::optional<double>(0.0));
        QCOMPARE(ExhibitComparisonRows::fillFraction(std::nan(""), 4), std::nullopt);
    }

    // The sentence names the side with the larger value and gives the distance between the two.
    // Rates and percents are fractions shown in percentage points: 0.125 - 0.1 = 0.025 becomes
    // 2.5. Without two usable numbers there is no sentence.
    void differenceSentence_data()
    {
        // The unit travels through the data table as an int and is turned back into a SignalUnit
        // in the test.
        QTest::addColumn<int>("unit");
        QTest::addColumn<std::optional<double>>("left");
        QTest::addColumn<std::optional<double>>("right");
        QTest::addColumn<std::optional<QString>>("sentence");
        using O = std::optional<double>;
        using S = std::optional<QString>;
        QTest::newRow("rate in percentage points, left higher")
            << int(SignalUnit::rate) << O(0.125) << O(0.1) << S("2.5 percentage points higher for You.");
        QTest::newRow("percent, right higher")
            << int(SignalUnit::percent) << O(0.1) << O(0.4) << S("30.0 percentage points higher for Them.");
        QTest::newRow("minutes are longer")
            << int(SignalUnit::minutes) << O(30) << O(75) << S("45 min longer for Them.");
        QTest::newRow("count grouped") << int(SignalUnit::count) << O(12500) << O(0) << S("12,500 higher for You.");
        // Two zeros are still two measurements, so they count as equal and not as missing.
        QTest::newRow("equal, even at zero")
            << int(SignalUnit::score) << O(0) << O(0) << S("The measured values are equal.");
        QTest::newRow("one side missing") << int(SignalUnit::count) << O(3) << O() << S();
        QTest::newRow("not a number") << int(SignalUnit::count) << O(std::nan("")) << O(2) << S();
    }
    void differenceSentence()
    {
        QFETCH(int, unit);
        QFETCH(std::optional<double>, left);
        QFETCH(std::optional<double>, right);
        QFETCH(std::optional<QString>, sentence);
        const ExhibitComparison c {
            QStringLiteral("x"), QStringLiteral("X"), SignalUnit(SignalUnit::Value(unit)), left, right, std::nullopt};
        QCOMPARE(ExhibitComparisonRows::differenceSentence(c, QStringLiteral("You"), QStringLiteral("Them")), sentence);
    }

    // A row with one side missing still shows its title but gets no difference sentence. The
    // closing note appears even when there are no rows, and is then the sole text.
    void comparisonRowsShowTheirTexts()
    {
        ExhibitComparisonRows rows(
            {row("only left", SignalUnit::count, 4, std::nullopt)}, QStringLiteral("You"), QStringLiteral("Them"));
        test::layOut(rows, 600, QStringLiteral("exhibit-comparison-rows"));
        const QStringList texts = test::shownTexts(rows);
        QVERIFY(texts.contains(QStringLiteral("only left")));
        QVERIFY(texts.contains(ExhibitComparisonRows::closingNote));
        QCOMPARE(texts.filter(QStringLiteral("higher for")).size(), 0);
        QCOMPARE(ExhibitComparisonRows::valueText(std::nullopt, SignalUnit::count), QStringLiteral("Not measured"));

        ExhibitComparisonRows none({}, QStringLiteral("You"), QStringLiteral("Them"));
        QCOMPARE(test::shownTexts(none), QStringList {ExhibitComparisonRows::closingNote});

        // The values 1 and 2 differ, so a sentence would be due; the false at the end turns it
        // off.
        ExhibitComparisonRows quiet(
            {row("a", SignalUnit::count, 1, 2)}, QStringLiteral("You"), QStringLiteral("Them"), false);
        QCOMPARE(test::shownTexts(quiet).filter(QStringLiteral("higher for")).size(), 0);
    }

    // The longer of the two names decides the width of the label column. Up to 13 characters fit
    // the 120 point column, and 14 switch to 168.
    void sideLabelColumn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::newRow("13 characters") << "Thirteen char" << 120;
        QTest::newRow("14 characters") << "Fourteen chars" << 168;
    }
    void sideLabelColumn()
    {
        QFETCH(QString, name);
        QFETCH(int, width);
        // The long name is tried on both sides, because either one must be able to widen the
        // column.
        QCOMPARE(ExhibitComparisonRows::sideLabelWidth(QStringLiteral("You"), name), width);
        QCOMPARE(ExhibitComparisonRows::sideLabelWidth(name, QStringLiteral("Them")), width);
    }

    // An empty legend must take up no height, so it leaves no blank strip under a chart.
    void legend()
    {
        ExhibitLegend empty({});
        test::layOut(empty, 300);
        QCOMPARE(empty.height() <= 1, true);
        QCOMPARE(empty.heightForWidth(300), 0);

        ExhibitLegend legend({{QStringLiteral("Warmth & bonding"), Qt::red, false, false},
            {QStringLiteral("Withdrawal & avoidance"), Qt::blue, true, true},
            {QStringLiteral("Escalation & conflict"), Qt::green}});
        // At 2000 points the three items fit side by side, which gives the height of a single row.
        // At 200 they have to wrap, so at least two rows and the gap of 6 between them are
        // expected.
        const int oneRow = legend.heightForWidth(2000);
        QVERIFY(legend.heightForWidth(200) >= 2 * oneRow + 6);
        // The names and colours stay the same while the dimmed flags change over, so the legend
        // has to take in new flags even when the items look alike otherwise.
        legend.setItems({{QStringLiteral("Warmth & bonding"), Qt::red, false, true},
            {QStringLiteral("Withdrawal & avoidance"), Qt::blue, true, false},
            {QStringLiteral("Escalation & conflict"), Qt::green}});
        QVERIFY(legend.items()[0].dimmed);
    }

    // The two pills know nothing of each other and meet in the shared setting. A click on one
    // writes the setting, and the other must change its text in response.
    void trendPillSwitchesTheSharedSetting()
    {
        // Locals are destroyed in reverse order, so the pills go before the scratch settings they
        // follow.
        test::ScratchSettings scratch;
        ExhibitTrendPill pill;
        QVERIFY(pill.trend());
        QCOMPARE(pill.text(), QStringLiteral("Trend on"));
        QCOMPARE(pill.toolTip(), ExhibitTrendPill::helpText);
        ExhibitTrendPill other;
        QTest::mouseClick(&pill, Qt::LeftButton);
        QVERIFY(!scratch.settings().chartTrend());
        QCOMPARE(other.text(), QStringLiteral("Trend off"));
        QTest::mouseClick(&other, Qt::LeftButton);
        QVERIFY(scratch.settings().chartTrend());
        QCOMPARE(pill.text(), QStringLiteral("Trend on"));
    }

    // Smoothing needs five values in a row within one series. The second case also has five
    // values, but the gap splits them into runs of four and one, so the row stays hidden.
    void trendRowOnlyWhenSmoothingCanShow_data()
    {
        QTest::addColumn<std::vector<SparseSeries>>("series");
        QTest::addColumn<bool>("shown");
        QTest::newRow("five in a row") << std::vector<SparseSeries> {{0.1, 0.1, 0.1, 0.1, 0.1}} << true;
        QTest::newRow("four in a row") << std::vector<SparseSeries> {{0.1, 0.1, 0.1, 0.1, std::nullopt, 0.1}} << false;
        QTest::newRow("all empty") << std::vector<SparseSeries> {{}, {}} << false;
        QTest::newRow("none") << std::vector<SparseSeries> {} << false;
    }
    void trendRowOnlyWhenSmoothingCanShow()
    {
        QFETCH(std::vector<SparseSeries>, series);
        QFETCH(bool, shown);
        test::ScratchSettings scratch;
        // The parent is not shown, so visibility is asked relative to it. It is declared before
        // the row, which is therefore destroyed first and leaves the parent's list of children in
        // time.
        QWidget parent;
        TrendRow row(series, &parent);
        QCOMPARE(row.isVisibleTo(&parent), shown);
        // The pill exists just when the row is shown, so callers must expect a null pointer
        // otherwise.
        QCOMPARE(row.pill() != nullptr, shown);
    }

    // Selection changes the text from the tertiary to the primary colour. A click reports itself
    // through the clicked signal and leaves the selection as it was.
    void chipShowsItsSelection()
    {
        // The pointer is kept so that the colour can be read after the text has been handed to the
        // chip.
        auto* text = new VitrelUI::TextLine(QStringLiteral("Most increased"));
        ExhibitChip chip(false, text);
        QCOMPARE(text->color(), Vitrel::Palette::textTertiary);
        chip.setSelected(true);
        QCOMPARE(text->color(), Vitrel::Palette::textPrimary);
        bool pressed = false;
        connect(&chip, &QAbstractButton::clicked, this, [&] { pressed = true; });
        test::layOut(chip, chip.sizeHint().width());
        QTest::mouseClick(&chip, Qt::LeftButton);
        QVERIFY(pressed);
        QVERIFY(chip.isSelected()); // the owner decides
    }

    // The span names the first and the last window; those between do not matter. ISO dates are
    // written out, while other labels are shown with their underscores turned into spaces.
    void windowSpan_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("days") << QStringList {"2025-03-03", "2025-04-01", "2025-06-29"} << "Mar 3, 2025"
                              << "Jun 29, 2025";
        QTest::newRow("one window on both ends") << QStringList {"window_1"} << "window 1"
                                                 << "window 1";
        // A blank label becomes a dash in its place. The next label is not moved up, since that
        // would give a wrong start.
        QTest::newRow("blank first label") << QStringList {"  ", "2025-01-02"} << "\u2014"
                                           << "Jan 2, 2025";
    }
    void windowSpan()
    {
        QFETCH(QStringList, labels);
        QFETCH(QString, start);
        QFETCH(QString, end);
        TaxonomyWindows windows;
        windows.labels = labels;
        // Declared before the span for the sake of destruction order: the child on the stack has
        // to go first, or the parent would try to delete it.
        QWidget parent;
        WindowSpan span(windows, &parent);
        QCOMPARE(span.start(), start);
        QCOMPARE(span.end(), end);
        QVERIFY(span.isVisibleTo(&parent));
        // Without windows there is no span to name, so the widget hides itself.
        QVERIFY(!WindowSpan(TaxonomyWindows {}, &parent).isVisibleTo(&parent));
    }

    // The label is shown in capitals and the detail text as given. The minimum height of 72 also
    // holds for a cell without its two optional parts, so cells with and without details do not
    // fall below a common height.
    void figureCell()
    {
        FigureCell cell(QStringLiteral("Signals tracked"), QStringLiteral("42"), QStringLiteral("of 142"), std::nullopt,
            Vitrel::Palette::textPrimary);
        test::layOut(cell, 200);
        QVERIFY(cell.height() >= 72);
        QVERIFY(test::showsText(cell, QStringLiteral("SIGNALS TRACKED")));
        QVERIFY(test::showsText(cell, QStringLiteral("of 142")));
        FigureCell bare(QStringLiteral("Timespan"), QStringLiteral("\u2014"), std::nullopt, std::nullopt, Qt::white);
        test::layOut(bare, 200);
        QVERIFY(bare.height() >= 72);
    }

    // 14 rows are still shown in full and 15 start the scrolling, so the two cases on either side
    // of the limit are both listed.
    void ledgerScrollsFromFifteenRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("none") << 0 << false;
        QTest::newRow("14") << 14 << false;
        QTest::newRow("15") << 15 << true;
        QTest::newRow("400") << 400 << true;
    }
    void ledgerScrollsFromFifteenRows()
    {
        QFETCH(int, rows);
        QFETCH(bool, scrolls);
        std::vector<QStringList> body;
        // Body rows have two cells while the header has three, so a line must cope with a cell
        // count of its own.
        for (int i = 0; i < rows; ++i)
            body.push_back({QStringLiteral("Row %1").arg(i), QStringLiteral("1")});
        LedgerTable table({QStringLiteral("Behaviour"), QStringLiteral("You"), QStringLiteral("Them")}, body);
        test::layOut(table, 500);
        QCOMPARE(table.scrolls(), scrolls);
        // The header counts as a line too, so an empty table has one line and 14 rows make 15.
        QCOMPARE(table.lines().size(), size_t(rows + 1));
        // A scrolling table stays within its maximum height however many rows it has, 400
        // included. Otherwise the table grows with its rows: 14 of them must take more than 10 +
        // 14 * 10 = 150 points.
        if (scrolls)
            QVERIFY(table.height() <= LedgerTable::maximumScrollHeight + 2);
        else
            QVERIFY(table.height() > 10 + rows * 10);
    }

    void ledgerCellsShareTheirLine()
    {
        const auto three = LedgerTable::cellSpans(3, 400);
        const auto two = LedgerTable::cellSpans(2, 400);
        QCOMPARE(three.front().first, 10.0);
        QVERIFY(two.front().second > three.front().second); // fewer cells, wider cells
        QCOMPARE(three.back().first + three.back().second, 390.0);
    }
};

QV_TEST_CLASS(ExhibitPiecesTest)
#include "ExhibitPiecesTest.moc"
