/*
 * Checks the two widgets that present a FindingFrame: the finding card, with its hero figure or
 * comparison, and the context rail, with its dates, progress track and footer. Tests start from
 * heroFrame(), change the fields they care about, build the widget and look up its parts by object
 * name. Colours, widths and positions are checked through static helpers where no widget is
 * needed. The footer tests measure text in the font the footer uses and derive the width from it,
 * so the expected line breaks do not depend on fixed pixel sizes.
 */
#include "TestRegistry.h"

#include "StageTestSupport.h"

#include "ui/design/DateRangeRule.h"
#include "ui/design/Figure.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"
#include "ui/stage/ClampedText.h"
#include "ui/stage/ContextRail.h"
#include "ui/stage/FindingComparison.h"
#include "ui/stage/FindingExhibit.h"

#include <QTest>

using namespace qv;

namespace {

// The baseline frame, complete but without a comparison. Its footer entries are in mixed case,
// while the widgets are expected to show them in capitals.
FindingFrame heroFrame()
{
    FindingFrame f;
    f.roleLabel = QStringLiteral("Reply balance");
    f.heroValue = QStringLiteral("62%");
    f.heroLabel = QStringLiteral("of the messages in this stretch were yours");
    f.insight = QStringLiteral("You carried most of the conversation while they went quiet.");
    f.startLabel = QStringLiteral("Mar 2, 2024");
    f.endLabel = QStringLiteral("Apr 18, 2024");
    f.footer = {QStringLiteral("1,204 messages"), QStringLiteral("Counted measure")};
    return f;
}

// The hero fields stay filled, so a card that hides the hero does so because of the comparison and
// not for lack of a value. Each flag has three states: true for you, false for them, empty for
// neither.
FindingFrame comparisonFrame(std::optional<bool> leftIsYou, std::optional<bool> rightIsYou)
{
    FindingFrame f = heroFrame();
    f.comparison = FindingFrame::Comparison {QStringLiteral("Share of messages"),
        {QStringLiteral("This window"), QStringLiteral("62%"), leftIsYou},
        {QStringLiteral("Whole thread"), QStringLiteral("51%"), rightIsYou}};
    return f;
}

} // namespace

class FindingExhibitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void heroWithoutComparison()
    {
        FindingExhibit card(heroFrame(), 780);
        auto* hero = card.findChild<VitrelUI::Figure*>(QStringLiteral("heroValue"));
        QVERIFY(hero);
        QCOMPARE(hero->text(), QStringLiteral("62%"));
        QVERIFY(card.findChild<QWidget*>(QStringLiteral("heroLabel")));
        QVERIFY(!card.findChild<FindingComparison*>());
        QCOMPARE(card.dateRule()->start(), QStringLiteral("Mar 2, 2024"));
        // The entries are set in capitals and joined by a middle dot with two spaces on either
        // side. The same five-character separator returns in the line-break tests.
        QCOMPARE(card.findChild<ClampedText*>(QStringLiteral("footer"))->text(),
            QStringLiteral("1,204 MESSAGES  \u00B7  COUNTED MEASURE"));
        // The dates must also reach screen readers as a phrase, not just as the drawn rule.
        QVERIFY(card.accessibleName().contains(QStringLiteral("Analysis dates: Mar 2, 2024 to Apr 18, 2024")));
        QVERIFY(test::hasInk(test::layOutAndGrab(card, 780, QStringLiteral("finding-card-hero"))));
    }

    void comparisonReplacesHero()
    {
        FindingExhibit card(comparisonFrame(true, false), 780);
        QVERIFY(card.findChild<FindingComparison*>());
        QVERIFY(!card.findChild<QWidget*>(QStringLiteral("heroValue")));
        const auto figures = card.findChildren<VitrelUI::Figure*>(QStringLiteral("sideFigure"));
        QCOMPARE(figures.size(), 2);
        // Both figures keep the primary text colour although one side is you and the other them;
        // the side's colour belongs to its bar and label.
        for (auto* figure : figures)
            QCOMPARE(figure->color(), Vitrel::Palette::textPrimary);
        test::layOutAndGrab(card, 780, QStringLiteral("finding-card-comparison"));
    }

    void sideColours_data()
    {
        QTest::addColumn<std::optional<bool>>("isYou");
        QTest::addColumn<QColor>("bar");
        QTest::addColumn<QColor>("label");
        QTest::newRow("you") << std::optional<bool>(true) << Vitrel::Palette::you << Vitrel::Palette::you;
        QTest::newRow("them") << std::optional<bool>(false) << Vitrel::Palette::them << Vitrel::Palette::them;
        // The only row where bar and label differ, which is why they are separate columns.
        QTest::newRow("neither") << std::optional<bool>() << Vitrel::Palette::strokeStrong
                                 << Vitrel::Palette::textTertiary;
    }

    void sideColours()
    {
        QFETCH(std::optional<bool>, isYou);
        QFETCH(QColor, bar);
        QFETCH(QColor, label);
        const FindingFrame::Comparison::Side side {QStringLiteral("Whole thread"), QStringLiteral("51%"), isYou};
        QCOMPARE(FindingComparison::barColor(side), bar);
        QCOMPARE(FindingComparison::labelColor(side), label);
        // The built side has no parent to delete it, so the unique_ptr owns it for the length of
        // the test.
        std::unique_ptr<QWidget> built(FindingComparison::side(side));
        QCOMPARE(built->findChild<VitrelUI::SystemLabel*>(QStringLiteral("sideLabel"))->color(), label);
    }

    void emptyInsightAndFooterLeaveNoRows()
    {
        // Empty text must leave out the whole row, not build a blank one that still takes up
        // space. The date rule is the exception.
        FindingFrame f = heroFrame();
        f.insight.clear();
        f.footer.clear();
        f.startLabel.clear();
        FindingExhibit card(f, 600);
        QVERIFY(!card.findChild<QWidget*>(QStringLiteral("insight")));
        QVERIFY(!card.findChild<QWidget*>(QStringLiteral("footer")));
        QVERIFY(card.dateRule()); // the rule stays, even with an empty label
        QCOMPARE(card.dateRule()->start(), QString());
    }

    // An offer below 320 is raised to 320 and a larger one is taken as it is: 200 gives 320, 780
    // gives 780.
    void cardWidth_data()
    {
        QTest::addColumn<double>("offered");
        QTest::addColumn<int>("width");
        QTest::newRow("narrow offer") << 200.0 << 320;
        QTest::newRow("at the floor") << 320.0 << 320;
        QTest::newRow("wide") << 780.0 << 780;
    }

    void cardWidth()
    {
        QFETCH(double, offered);
        QFETCH(int, width);
        FindingExhibit card(heroFrame(), offered);
        // Equal minimum and maximum mean that the card's width is fixed, so a layout can neither
        // stretch nor squeeze it.
        QCOMPARE(card.minimumWidth(), width);
        QCOMPARE(card.maximumWidth(), width);
    }

    // Compared in whole thousandths, so the tracking has to round to 0.898 but need not match it
    // to the last bit.
    void footerTracking() { QCOMPARE(qRound(FindingExhibit::footerTracking() * 1000), 898); }

    void railDates_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("shown");
        QTest::newRow("range") << "Mar 2"
                               << "Apr 18"
                               << "Mar 2 to Apr 18";
        // Equal ends collapse to a single date on the rail, where "Mar 2 to Mar 2" would say
        // nothing more.
        QTest::newRow("one day") << "Mar 2"
                                 << "Mar 2"
                                 << "Mar 2";
    }

    void railDates()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, shown);
        FindingFrame f = heroFrame();
        f.startLabel = start;
        f.endLabel = end;
        QCOMPARE(ContextRail::datesText(f), shown);
        // The card's rule still prints both ends.
        FindingExhibit card(f, 500);
        QCOMPARE(card.dateRule()->end(), end);
    }

    // Progress is held to 0..1 and scaled to the width, and the dot is centred on the end of the
    // fill, 2.5 to the left of it. On a rail of 200, 0.5 fills 100 and puts the dot at 97.5; 1.4
    // counts as 1, giving 200 and 197.5.
    void railProgress_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("filled");
        QTest::addColumn<double>("dot");
        QTest::newRow("start") << 0.0 << 0.0 << -2.5;
        QTest::newRow("half") << 0.5 << 100.0 << 97.5;
        QTest::newRow("beyond the end") << 1.4 << 200.0 << 197.5;
        QTest::newRow("below the start") << -0.3 << 0.0 << -2.5;
    }

    void railProgress()
    {
        QFETCH(double, progress);
        QFETCH(double, filled);
        QFETCH(double, dot);
        QCOMPARE(ContextRail::filledWidth(200, progress), filled);
        QCOMPARE(ContextRail::dotLeft(200, progress), dot);
    }

    // The dot on either end of the rail is drawn whole, not cut by the rail's own edge.
    void railDotIsWholeAtEitherEnd_data()
    {
        // Only the two extremes matter: there dotLeft puts half of the dot beyond the end of the
        // line, so the track needs room for it on both sides.
        QTest::addColumn<double>("progress");
        QTest::newRow("at the start") << 0.0;
        QTest::newRow("played through") << 1.0;
    }
    void railDotIsWholeAtEitherEnd()
    {
        QFETCH(double, progress);
        ContextRail rail(heroFrame(), progress);
        test::layOutAndGrab(rail, 420);
        auto* track = rail.findChild<QWidget*>(QStringLiteral("progressRail"));
        QVERIFY(track);
        // Starts out transparent, so that alpha alone tells where something was drawn.
        QImage image(track->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground keeps the widget's background out of the
        // image; a filled background would count as ink in every column.
        track->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Above the one-point line only the dot draws; its ink there is about as wide as the dot.
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x) {
            // Row 1 lies above the line. The threshold of 40 out of 255 skips the faint fringe of
            // antialiasing; first keeps the earliest column that passes and last the latest.
            if (qAlpha(image.pixel(x, 1)) > 40) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        QVERIFY(first >= 0);
        // Four columns and not the full five, since the round dot is narrower near its top. A dot
        // cut in half by the edge would fall short of that.
        QVERIFY2(last - first + 1 >= 4, qPrintable(QStringLiteral("the dot spans %1 to %2").arg(first).arg(last)));
        // The ink must also sit at the proper end: within the first two columns at the start, or
        // the last two when played through.
        QVERIFY(progress == 0 ? first <= 1 : last >= image.width() - 2);
    }

    void railFooterTakesTheLinesItNeeds()
    {
        FindingFrame f = heroFrame();
        f.footer = {QStringLiteral("1,204 messages counted across the whole window"),
            QStringLiteral("Exact canonical timeline"), QStringLiteral("High confidence in this read"),
            QStringLiteral("Sampled evenly")};
        ContextRail rail(f, 0.4);
        auto* footer = rail.findChild<ClampedText*>(QStringLiteral("footer"));
        QVERIFY(footer);
        // linesAt() answers for whatever width it is given, so it can be asked before the rail is
        // laid out. The last line must end with the final entry, which shows that nothing was
        // dropped.
        QVERIFY(footer->linesAt(180).size() > 2);
        QVERIFY(footer->linesAt(180).last().endsWith(QStringLiteral("SAMPLED EVENLY")));
        QVERIFY(footer->text().startsWith(QStringLiteral("1,204 MESSAGES COUNTED")));
        test::layOutAndGrab(rail, 420, QStringLiteral("context-rail"));
    }

    // The footer's entries are labels that belong together: a line ends only between two of them, and
    // the separator at a break is left out. Widths are set from the entries' own measures.
    void railFooterBreaksOnlyBetweenEntries_data()
    {
        // "fits" is the text whose measured width becomes the line width, and "lines" is the break
        // expected at that width.
        QTest::addColumn<QString>("fits");
        QTest::addColumn<QStringList>("lines");
        const QString dot = QStringLiteral("  \u00B7  ");
        const QString counted = QStringLiteral("257 COUNTED MESSAGES");
        const QString source = QStringLiteral("FULL-HISTORY LABEL PROGRESSION");
        const QString band = QStringLiteral("HIGH CONFIDENCE");
        QTest::newRow("all on one line") << counted + dot + source + dot + band
                                         << QStringList {counted + dot + source + dot + band};
        // There is room for HIGH but not for CONFIDENCE, so the whole entry moves down, and the
        // separator before it disappears.
        QTest::newRow("one word short of one line")
            << counted + dot + source + dot + QStringLiteral("HIGH") << QStringList {counted + dot + source, band};
        // The first entry stands alone because it has 20 characters against the last one's 15: in
        // a monospaced font, first and second together are wider than second and third.
        QTest::newRow("the last two together") << source + dot + band << QStringList {counted, source + dot + band};
    }
    void railFooterBreaksOnlyBetweenEntries()
    {
        QFETCH(QString, fits);
        QFETCH(QStringList, lines);
        FindingFrame f = heroFrame();
        f.footer = {QStringLiteral("257 counted messages"), QStringLiteral("Full-history label progression"),
            QStringLiteral("High confidence")};
        ContextRail rail(f, 0.4);
        auto* footer = rail.findChild<ClampedText*>(QStringLiteral("footer"));
        QVERIFY(footer);
        // Must be the footer's own font, size and tracking; with any other, the computed width
        // would no longer mark the intended break.
        const QFontMetricsF metrics(Vitrel::Typography::tracked(Vitrel::Typography::mono(9.5), 1.2));
        // Rounding up and adding one leaves slack for fractional advances, yet too little for
        // another character to slip in.
        const double width = std::ceil(metrics.horizontalAdvance(fits)) + 1;
        QCOMPARE(footer->linesAt(width), lines);
        // The height is rounded up once for all the lines, not line by line: two lines of 12.4
        // would need 25, not 26.
        QCOMPARE(footer->heightForWidth(int(width)), int(std::ceil(lines.size() * metrics.height())));
    }

    // The card's footer takes as many lines as it needs, and it too breaks only between its entries.
    void cardFooterBreaksOnlyBetweenEntries()
    {
        // The first entry contains a middle dot of its own, with single spaces. It belongs to the
        // entry and must not be taken for a separator where a line may end.
        FindingFrame f = heroFrame();
        f.footer = {QStringLiteral("3,110 counted messages \u00B7 17 windows"),
            QStringLiteral("Full-history label progression"), QStringLiteral("High confidence"),
            QStringLiteral("Sampled evenly")};
        // The card has its own tracking, so the rail's 1.2 would give wrong widths here.
        const QFontMetricsF metrics(
            Vitrel::Typography::tracked(Vitrel::Typography::mono(9.5), FindingExhibit::footerTracking()));
        const QString dot = FindingExhibit::footerSeparator;
        const QString first = QStringLiteral("3,110 COUNTED MESSAGES \u00B7 17 WINDOWS") + dot
            + QStringLiteral("FULL-HISTORY LABEL PROGRESSION");
        // Wide enough for the first two entries and HIGH, so a footer that broke between words
        // would leave HIGH on the first line.
        const double inner = std::ceil(metrics.horizontalAdvance(first + dot + QStringLiteral("HIGH"))) + 1;
        // The padding is added on both sides so that the footer itself gets exactly the inner
        // width. This holds only while the sum is above the card's floor of 320.
        FindingExhibit card(f, inner + 2 * FindingExhibit::padding);
        test::layOutAndGrab(card, int(card.width()), QStringLiteral("finding-card-footer"));
        auto* footer = card.findChild<ClampedText*>(QStringLiteral("footer"));
        QVERIFY(footer);
        QCOMPARE(footer->width(), int(inner));
        const QStringList lines = {first, QStringLiteral("HIGH CONFIDENCE") + dot + QStringLiteral("SAMPLED EVENLY")};
        QCOMPARE(footer->linesAt(footer->width()), lines);
        // Breaking the text properly is not enough; the laid-out footer must also be given the
        // height of both lines.
        QVERIFY(footer->height() >= int(std::ceil(2 * metrics.height())));
    }

    // Only an entry wider than the whole line is broken, between its words; the others stay whole.
    void railFooterBreaksAnEntryOnlyWhenItCannotFit()
    {
        FindingFrame f = heroFrame();
        f.footer = {
            QStringLiteral("Canonical timeline \u00B7 limited participant split"), QStringLiteral("High confidence")};
        ContextRail rail(f, 0.4);
        auto* footer = rail.findChild<ClampedText*>(QStringLiteral("footer"));
        const QFontMetricsF metrics(Vitrel::Typography::tracked(Vitrel::Typography::mono(9.5), 1.2));
        // The line holds 28 characters, fewer than the first entry has, so that entry has to break
        // between its words.
        const double width
            = std::ceil(metrics.horizontalAdvance(QStringLiteral("CANONICAL TIMELINE \u00B7 LIMITED"))) + 1;
        // The rest of the broken entry keeps a line to itself: PARTICIPANT SPLIT, the separator
        // and HIGH CONFIDENCE come to 17 + 5 + 15 = 37 characters, more than the 28 that fit.
        QCOMPARE(footer->linesAt(width),
            QStringList({QStringLiteral("CANONICAL TIMELINE \u00B7 LIMITED"), QStringLiteral("PARTICIPANT SPLIT"),
                QStringLiteral("HIGH CONFIDENCE")}));
    }

    // However narrow the rail, its footer shows every entry, the confidence last, and is given the
    // height its lines need: nothing ends in an ellipsis.
    void railFooterKeepsEveryEntry_data()
    {
        QTest::addColumn<int>("width");
        for (int width : {140, 200, 260, 340, 480, 720})
            QTest::addRow("%d px", width) << width;
    }
    void railFooterKeepsEveryEntry()
    {
        QFETCH(int, width);
        FindingFrame f = heroFrame();
        f.footer = {QStringLiteral("257 counted messages \u00B7 6 windows"),
            QStringLiteral("Full-history label progression"), QStringLiteral("High confidence")};
        ContextRail rail(f, 0.4);
        // Layout comes first, because the checks below read the width and height that the footer
        // was really given.
        test::layOutAndGrab(rail, width);
        auto* footer = rail.findChild<ClampedText*>(QStringLiteral("footer"));
        QVERIFY(footer);
        const QStringList lines = footer->linesAt(footer->width());
        // Joined with spaces so that HIGH CONFIDENCE is still found when a narrow rail splits it
        // over two lines.
        const QString shown = lines.join(QLatin1Char(' '));
        for (const QString& line : lines)
            QVERIFY2(!line.endsWith(QChar(0x2026)), qPrintable(line));
        for (const QString& word : {QStringLiteral("257"), QStringLiteral("WINDOWS"), QStringLiteral("PROGRESSION"),
                 QStringLiteral("HIGH CONFIDENCE")})
            QVERIFY2(shown.contains(word), qPrintable(shown));
        QVERIFY(footer->height() >= footer->heightForWidth(footer->width()));
        // bottom() is the last row inside the footer, so it must be strictly less than the rail's
        // height for the footer to fit whole.
        QVERIFY(footer->geometry().bottom() < rail.height());
    }
};

QV_TEST_CLASS(FindingExhibitTest)
#include "FindingExhibitTest.moc"
