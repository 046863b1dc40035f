/*
 * Tests which sections, chips and plates the intelligence panel makes from a dossier, and how it
 * holds up under very long lists and texts. Dossiers come either from JSON through the report
 * parser or from a callback that fills the intelligence fields directly, which reaches states
 * without spelling out a report. The panel is built at width 780 and checked through object names,
 * section titles and collected texts. Tests that depend on geometry lay it out or put it in a
 * scroll area first, because rows far down a long list are made only when scrolling nears them.
 */
#include "TestRegistry.h"

#include "DossierTestSupport.h"
#include "Snapshot.h"

#include "core/report/ReportTextBound.h"
#include "ui/design/Figure.h"
#include "ui/design/Mono.h"
#include "ui/design/Plate.h"
#include "ui/design/SymbolView.h"
#include "ui/design/WrappedText.h"
#include "ui/dossier/IntelligencePanel.h"

#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace qv;

namespace {

ReportDossier dossierOf(const char* json)
{
    return ReportDossier::build(JSONValue::parse(QByteArray(json)));
}

// A dossier whose intelligence has only a headline, changed by `edit`.
template <typename Edit> ReportDossier withIntelligence(Edit edit)
{
    // Starts from a null JSON value, so the dossier holds nothing else that could bring a section.
    // The intelligence is stored after the edit has run; fields that belong to the dossier itself,
    // such as takeaways or the message count, must be set by the caller on the returned object.
    ReportDossier dossier = ReportDossier::build(JSONValue());
    RelationshipIntelligence intelligence;
    intelligence.headline = QStringLiteral("Headline");
    edit(intelligence);
    dossier.intelligence = intelligence;
    return dossier;
}

} // namespace

class IntelligencePanelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other tests. The default locale is shared by the whole process, and the
    // expected texts are written in the US English form, such as "1.5" with a point.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void emptyDossierShowsAnEmptyHeaderOnly()
    {
        IntelligencePanel panel(ReportDossier::build(JSONValue()), 780);
        test::layOut(panel, 780);
        QVERIFY(test::texts(panel).isEmpty());
        QVERIFY(test::sectionTitles(panel).isEmpty());
        QVERIFY(!panel.findChild<QWidget*>(QStringLiteral("healthPlate")));
        // The chip row exists even with nothing in it, so other tests can look it up and read its
        // texts without a null check.
        QVERIFY(panel.findChild<QWidget*>(QStringLiteral("bands")));
    }

    void healthFigure_data()
    {
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QColor>("color");
        // Scores come on two scales. 0.62 is a fraction and shows 62, while 65 is already out of
        // 100 and shows 65. The rows also pin the colours on both sides of a step: 62 is accent,
        // 65 is positive.
        QTest::newRow("fraction") << "0.62"
                                  << "62" << Vitrel::Palette::accent;
        // The value 1 sits where the two scales meet and counts as a full fraction, so it shows
        // 100 and not 1.
        QTest::newRow("one") << "1"
                             << "100" << Vitrel::Palette::positive;
        // The figure rounds 39.6 up to 40, but the colour is chosen from 39.6. Choosing it from
        // the rounded number could move a score across a colour step.
        QTest::newRow("colour follows the unrounded value") << "39.6"
                                                            << "40" << Vitrel::Palette::caution;
        QTest::newRow("out of 100") << "65"
                                    << "65" << Vitrel::Palette::positive;
    }
    void healthFigure()
    {
        QFETCH(QString, score);
        QFETCH(QString, figure);
        QFETCH(QColor, color);
        IntelligencePanel panel(
            ReportDossier::build(JSONValue::parse(("{\"healthScore\":" + score + "}").toUtf8())), 780);
        auto* shown = panel.findChild<VitrelUI::Figure*>(QStringLiteral("healthFigure"));
        QVERIFY(shown);
        QCOMPARE(shown->text(), figure);
        QCOMPARE(shown->color(), color);
        // A score alone brings the figure but no verdict beside it.
        QVERIFY(!panel.findChild<QWidget*>(QStringLiteral("verdict")));
    }

    void headerTextsAndChips()
    {
        ReportDossier dossier = withIntelligence([](RelationshipIntelligence& i) {
            // With headline and narrative equal, the text must appear once, as the headline. The
            // tags in it serve the last check, which would fail if the text were taken as rich
            // text and lost them.
            i.headline = i.narrative = QStringLiteral("<i>Same</i>");
            i.forecastConfidence = 0.5;
        });
        dossier.messageCount = 1;
        IntelligencePanel panel(dossier, 780);
        QVERIFY(panel.findChild<QWidget*>(QStringLiteral("headline")));
        QVERIFY(!panel.findChild<QWidget*>(QStringLiteral("narrative")));
        const QStringList chips = test::texts(*panel.findChild<QWidget*>(QStringLiteral("bands")));
        // Chips are read in order: the forecast 0.5 becomes 50%, then comes the message count,
        // whose word stays plural at 1.
        QCOMPARE(chips, QStringList({"Forecast \u00B7 50%", "1 messages"}));
        // Report text is drawn as it stands, markup and all.
        QVERIFY(test::texts(panel).contains(QStringLiteral("<i>Same</i>")));
    }

    void zeroMessagesGiveNoChip()
    {
        // The count is given explicitly as 0, which must be treated like no count and not shown as
        // "0 messages".
        IntelligencePanel panel(dossierOf(R"({"messageCount": 0})"), 780);
        QVERIFY(test::texts(*panel.findChild<QWidget*>(QStringLiteral("bands"))).isEmpty());
    }

    void sections_data()
    {
        // The number selects a case of the switch in the test below, so a new row needs its own
        // case; without one it would fall into the default, which belongs to shape 4.
        QTest::addColumn<int>("shape");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("caution alone brings no next move") << 0 << QStringList();
        QTest::newRow("focus alone brings the plate") << 1 << QStringList({"What to do next"});
        QTest::newRow("one uncertainty note") << 2 << QStringList({"What this read can't settle"});
        QTest::newRow("forecast alone is only a chip") << 3 << QStringList();
        QTest::newRow("beats and signals") << 4 << QStringList({"What it found", "Named signals"});
    }
    void sections()
    {
        QFETCH(int, shape);
        QFETCH(QStringList, titles);
        const ReportDossier dossier = withIntelligence([shape](RelationshipIntelligence& i) {
            switch (shape) {
            case 0:
                i.nextMoveCaution = QStringLiteral("Careful");
                break;
            case 1:
                i.nextMoveFocus = QStringLiteral("Slow down");
                break;
            case 2:
                i.uncertaintyNotes = {QStringLiteral("Calls are missing")};
                break;
            case 3:
                i.forecastConfidence = 0.4;
                break;
            default:
                i.storyBeats = {QStringLiteral("One")};
                // A default signal with no label, score or summary is enough to bring the section,
                // since only its title is checked.
                i.signalList = {IntelligenceSignal {}};
            }
        });
        IntelligencePanel panel(dossier, 780);
        QCOMPARE(test::sectionTitles(panel), titles);
        // The plate holds the focus text and nothing else: the absent caution and reasoning leave
        // no empty labels behind.
        if (shape == 1)
            QCOMPARE(test::texts(*panel.findChild<QWidget*>(QStringLiteral("nextMove"))), QStringList({"Slow down"}));
        // The first beat is numbered from one and padded to two digits.
        if (shape == 4)
            QCOMPARE(panel.findChild<VitrelUI::Mono*>(QStringLiteral("beatNumber"))->text(), QStringLiteral("01"));
    }

    void takeawaysUnderTheirSourceLabel()
    {
        IntelligencePanel panel(
            dossierOf(
                R"({"llmSummary": {"takeaways": ["one"], "sourceLabel": "From the summary", "summaryText": "x"}})"),
            780);
        // The takeaways section takes its title from the report's source label, and the summary
        // text becomes a section of its own after it.
        QCOMPARE(test::sectionTitles(panel), QStringList({"From the summary", "The long version"}));
    }

    void signalPlates_data()
    {
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QColor>("color");
        // A score of 1 is read as a fraction and shown as 100%, whereas 1.5 in the next row is
        // beyond a fraction and shown as it is. The direction word is matched without regard to
        // case.
        QTest::newRow("rising in capitals") << R"({"label":"Warmth","score":1,"direction":"RISING"})"
                                            << "100%"
                                            << "arrow.up" << Vitrel::Palette::positive;
        QTest::newRow("stable") << R"({"label":"Warmth","score":1.5,"direction":"stable"})"
                                << "1.5"
                                << "minus" << Vitrel::Palette::textTertiary;
        // A direction word the panel doesn't know gives no arrow rather than a default one, and a
        // missing score gives no number.
        QTest::newRow("unknown word, no score") << R"({"label":"Warmth","direction":"sideways"})"
                                                << ""
                                                << "" << QColor();
    }
    void signalPlates()
    {
        QFETCH(QString, signal);
        QFETCH(QString, score);
        QFETCH(QString, symbol);
        QFETCH(QColor, color);
        const std::optional<IntelligenceSignal> built = IntelligenceSignal::build(JSONValue::parse(signal.toUtf8()));
        QVERIFY(built);
        IntelligencePanel panel(withIntelligence([&](RelationshipIntelligence& i) { i.signalList = {*built}; }), 780);
        auto* figure = panel.findChild<VitrelUI::Figure*>(QStringLiteral("score"));
        // The figure and the arrow may be absent altogether. Absence is read as an empty text, so
        // one comparison serves the rows with and without them.
        QCOMPARE(figure ? figure->text() : QString(), score);
        auto* arrow = panel.findChild<VitrelUI::SymbolView*>(QStringLiteral("direction"));
        QCOMPARE(arrow ? arrow->name() : QString(), symbol);
        if (arrow)
            QCOMPARE(arrow->color(), color);
    }

    void longformParagraphs()
    {
        // A single line break stays inside its paragraph and only blank lines split. A run of
        // three breaks makes one split, and pieces of nothing but spaces are dropped, so no empty
        // paragraph reaches the panel.
        QCOMPARE(
            IntelligencePanel::paragraphs(QStringLiteral("One line\nstill one")), QStringList({"One line\nstill one"}));
        QCOMPARE(IntelligencePanel::paragraphs(QStringLiteral("First\n\n\nSecond")), QStringList({"First", "Second"}));
        QCOMPARE(IntelligencePanel::paragraphs(QStringLiteral("\n\n  \n\nOnly")), QStringList({"Only"}));
        // Pins the size at a small and a large argument: 300 gives 24 and 1000 gives 34.
        QCOMPARE(IntelligencePanel::headlineSize(300), 24.0);
        QCOMPARE(IntelligencePanel::headlineSize(1000), 34.0);
    }

    void sampleRenders()
    {
        const JobReport job = ReportAPI::sample();
        IntelligencePanel panel(job.dossier, 780);
        test::layOut(panel, 780);
        QVERIFY(test::sectionTitles(panel).contains(QStringLiteral("Named signals")));
        test::snapshot(panel, QStringLiteral("intelligence-sample"));
    }

    // Every list of the read may come thousands long: the panel makes a few rows of each at once and
    // the rest as the page scrolls to them.
    void longListsMakeWhatNearsTheScreen_data()
    {
        QTest::addColumn<QString>("list");
        // The value names the list that the test fills with 2000 items. The other lists stay
        // empty, so the widget counts below speak for one kind of row at a time.
        QTest::newRow("story beats") << "beats";
        QTest::newRow("named signals") << "signals";
        QTest::newRow("uncertainty notes") << "notes";
        QTest::newRow("takeaways") << "takeaways";
    }

    void longListsMakeWhatNearsTheScreen()
    {
        QFETCH(QString, list);
        QStringList items;
        for (int i = 0; i < 2000; ++i)
            items.append(QStringLiteral("Item %1 of the list").arg(i));
        ReportDossier dossier = withIntelligence([&](RelationshipIntelligence& i) {
            if (list == u"beats")
                i.storyBeats = items;
            else if (list == u"notes")
                i.uncertaintyNotes = items;
            // Signals need a record per item instead of plain text, so they are built one by one;
            // for any other list the loop ends at its first item. The key is distinct for each
            // signal, and the summary carries the item text that is searched for later.
            for (const QString& item : items) {
                if (list != u"signals")
                    break;
                IntelligenceSignal signal;
                signal.key = item;
                signal.label = QStringLiteral("Signal");
                signal.summary = item;
                i.signalList.append(signal);
            }
        });
        // Takeaways belong to the dossier, not to its intelligence, so the callback can't set
        // them.
        if (list == u"takeaways")
            dossier.takeaways = items;
        auto* panel = new IntelligencePanel(dossier, 780);
        // Checked before the panel is shown: construction alone must stay well below one widget
        // per item.
        QVERIFY(panel->findChildren<QWidget*>().size() < 500);

        test::ScrolledPanel scrolled(panel);
        QScrollArea& area = scrolled.area;
        const QString last = items.last();
        QVERIFY(!test::texts(*panel).contains(last));
        // The range stays at 0 until the panel has been laid out. Jumping earlier would be clamped
        // to 0 and never leave the top.
        QTRY_VERIFY(area.verticalScrollBar()->maximum() > 0);
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
        QTRY_VERIFY(test::texts(*panel).contains(last));
        // Still fewer widgets than half the items after reaching the end, so the jump can't have
        // made every row it passed.
        QVERIFY(panel->findChildren<QWidget*>().size() < 1000);
    }

    // Texts as long as a report may carry in every list of the panel: each card shapes a start of its
    // text long enough for the lines it shows and ends them in "…"; a short text stands whole.
    void longTextsShowACardsLines()
    {
        QString text;
        while (text.size() < ReportTextBound::maximumLength)
            text += QStringLiteral("and then the whole week went quiet again, ");
        text.truncate(ReportTextBound::maximumLength);
        // The leading digit keeps the three texts distinct; it also serves as the key of each
        // signal below.
        const QStringList three {QStringLiteral("1 ") + text, QStringLiteral("2 ") + text, QStringLiteral("3 ") + text};
        ReportDossier dossier = withIntelligence([&](RelationshipIntelligence& i) {
            i.storyBeats = three;
            i.uncertaintyNotes = three;
            i.nextMoveReasoning = text;
            for (const QString& summary : three) {
                IntelligenceSignal signal;
                signal.key = summary.left(1);
                signal.label = QStringLiteral("Signal");
                signal.summary = summary;
                i.signalList.append(signal);
            }
        });
        dossier.takeaways = three + QStringList {QStringLiteral("Short and whole.")};
        IntelligencePanel panel(dossier, 780);
        test::layOut(panel, 780);
        int cut = 0;
        // The search finds wrapped texts of every kind, short ones included. Those under 100
        // characters must be whole; the rest are the long texts, and each has to be cut, end in an
        // ellipsis and lay out only a start of itself.
        for (VitrelUI::WrappedText* shown : panel.findChildren<VitrelUI::WrappedText*>()) {
            if (shown->text().size() < 100) {
                QVERIFY(!shown->isCut());
                continue;
            }
            ++cut;
            QVERIFY(shown->isCut());
            QVERIFY(shown->shownText().endsWith(QChar(0x2026)));
            QVERIFY2(shown->laidOutLength() < 5'000, qPrintable(QString::number(shown->laidOutLength())));
            // One line beyond those a card shows is allowed, and no more, so the work doesn't grow
            // with the length of the text.
            QVERIFY(shown->laidOutLines() <= VitrelUI::WrappedText::cardLines + 1);
        }
        // Three story beats, three uncertainty notes, three signal summaries, three long takeaways
        // and one next move reasoning make 13. The exact count also shows that no long text was
        // left out of the panel or drawn by another widget; a new long text in the dossier above
        // changes it.
        QCOMPARE(cut, 13);
        test::snapshot(panel, QStringLiteral("intelligence-long-texts"));
    }
};

QV_TEST_CLASS(IntelligencePanelTest)
#include "IntelligencePanelTest.moc"
