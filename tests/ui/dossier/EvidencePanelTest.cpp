/*
 * Tests what the evidence and signals panels show for a given report. A test builds a dossier from
 * JSON, constructs the panel at a fixed width and reads its child widgets back by type or object
 * name. Quotes are made lazily, so tests that read them show the panel first and poll with the
 * QTRY macros until the widgets exist. The scrolling test measures that laziness by counting quote
 * widgets before and after a jump to the end, and the last tests cover the notes the signals panel
 * picks from its timeline.
 */
#include "TestRegistry.h"

#include "DossierTestSupport.h"
#include "Snapshot.h"

#include "ui/design/EmptyNote.h"
#include "ui/design/EvidenceQuote.h"
#include "ui/design/RowButton.h"
#include "ui/design/WrappedText.h"
#include "ui/dossier/EvidencePanel.h"
#include "ui/dossier/SignalsPanel.h"

#include <algorithm>

#include <QApplication>
#include <QJsonArray>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace qv;

namespace {

// Both arguments are pasted into the JSON unescaped, so each must itself be a valid JSON array,
// "[]" when there is nothing to give. The first becomes the manifest's cited items, the second the
// kept message excerpts.
ReportDossier evidence(const QString& cited, const QString& excerpts)
{
    return ReportDossier::build(JSONValue::parse((R"({"relationshipIntelligence": {"story": {"emotionalPunchline": "h"},
                                                     "evidenceManifest": {"items": )"
        + cited + R"(}}, "messageExcerpts": )" + excerpts + "}")
                                                     .toUtf8()));
}

QStringList quotes(const QWidget& block)
{
    // Gathers only the quotes that exist at this moment, in object tree order. That order need not
    // be the order on screen, so a test that needs the lowest quote must compare positions.
    QStringList out;
    for (VitrelUI::EvidenceQuote* quote : block.findChildren<VitrelUI::EvidenceQuote*>())
        out.append(quote->text());
    return out;
}

// Quotes are made once they come near the screen: the panel is shown whole, at its width.
void showWhole(QWidget& panel)
{
    panel.resize(780, panel.heightForWidth(780));
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel, qv::test::stateTimeoutMs));
}

QString excerpts(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject {{"id", QStringLiteral("m%1").arg(i)}, {"text", QStringLiteral("Line %1").arg(i)}});
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

} // namespace

// Qt Test runs the private slots in order of declaration and calls the slot with the "_data"
// ending first to get the rows of the test of that name. QFETCH looks columns up by name, so a
// renamed column must change in both slots.
class EvidencePanelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blocks_data()
    {
        QTest::addColumn<QString>("cited");
        QTest::addColumn<QString>("excerpts");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("empty");
        QTest::newRow("both") << R"([{"id":"a","quote":"A"}])"
                              << R"([{"id":"b","text":"B"}])"
                              << QStringList({"What the read is resting on", "From the thread"}) << false;
        QTest::newRow("cited only") << R"([{"id":"a","quote":"A"}])"
                                    << "[]" << QStringList({"What the read is resting on"}) << false;
        QTest::newRow("excerpts only") << "[]"
                                       << R"([{"id":"b","text":"B"}])" << QStringList({"From the thread"}) << false;
        QTest::newRow("none") << "[]"
                              << "[]" << QStringList() << true;
    }
    void blocks()
    {
        QFETCH(QString, cited);
        QFETCH(QString, excerpts);
        QFETCH(QStringList, titles);
        QFETCH(bool, empty);
        // Without a focus the panel has just its two regular blocks. A block with no items leaves
        // out its title too, and the empty note appears only when both are missing.
        EvidencePanel panel(evidence(cited, excerpts), 780, std::nullopt);
        QCOMPARE(test::sectionTitles(panel), titles);
        auto* note = panel.findChild<VitrelUI::EmptyNote*>();
        QCOMPARE(bool(note), empty);
        if (note)
            QCOMPARE(note->text(), QStringLiteral("This read carried no quoted evidence."));
    }

    void focusLeadsInReportOrder()
    {
        // Message "b" is both cited and kept, while "a" is only kept. The focus names them as b,
        // a, yet the expected list is Cited B, Kept A, Kept B: cited quotes lead, then excerpts in
        // the report's own order, and "b" gives a quote from each list.
        const ReportDossier dossier = evidence(
            R"([{"id":"b","quote":"Cited B"}])", R"([{"id":"a","text":"Kept A"},{"id":"b","text":"Kept B"}])");
        EvidencePanel panel(dossier, 780, EvidenceFocus {{"b", "a"}, QStringLiteral("Repair attempts")});
        showWhole(panel);
        auto* focus = panel.findChild<VitrelUI::Section*>(QStringLiteral("focus"));
        QVERIFY(focus);
        QCOMPARE(focus->titleLabel()->text(), QStringLiteral("Repair attempts"));
        QCOMPARE(focus->noteText()->text(),
            QStringLiteral("The messages behind that measurement, as the analyzer cited them."));
        QTRY_COMPARE(quotes(*focus), QStringList({"Cited B", "Kept A", "Kept B"}));
        // The sections below are never filtered.
        QTRY_COMPARE(quotes(*panel.findChild<QWidget*>(QStringLiteral("excerpts"))), QStringList({"Kept A", "Kept B"}));

        // The spy must be connected before the click, since it records only what is emitted after
        // it is made.
        QSignalSpy cleared(&panel, &EvidencePanel::clearFocusRequested);
        QTest::mouseClick(panel.findChild<VitrelUI::RowButton*>(QStringLiteral("wholeTrail")), Qt::LeftButton);
        QCOMPARE(cleared.size(), 1);
    }

    void focusWithoutQuotes()
    {
        // The focus id matches nothing in the two empty lists. The section still stands with its
        // title and way back, and its note changes to say that no messages were kept.
        EvidencePanel panel(evidence("[]", "[]"), 780, EvidenceFocus {{"A"}, QStringLiteral("Warmth")});
        auto* focus = panel.findChild<VitrelUI::Section*>(QStringLiteral("focus"));
        QCOMPARE(focus->noteText()->text(),
            QStringLiteral("This report did not keep quoted messages for that measurement. The rest of the evidence "
                           "trail is below."));
        QVERIFY(quotes(*focus).isEmpty());
        QVERIFY(focus->findChild<VitrelUI::RowButton*>());
        QCOMPARE(
            panel.findChild<VitrelUI::EmptyNote*>()->text(), QStringLiteral("This read carried no quoted evidence."));
    }

    // Thousands of excerpts in the dossier's scrolling frame: opening makes the first quotes only, in
    // report order, and a jump to the end makes the last ones without everything between.
    void quotesAreMadeAsTheyComeNearTheScreen()
    {
        constexpr int total = 2000;
        QScrollArea scroll;
        scroll.setWidgetResizable(true);
        scroll.resize(820, 640);
        // The scroll area takes ownership of the panel in setWidget, so the panel is made with new
        // and not deleted here.
        auto* panel = new EvidencePanel(evidence("[]", excerpts(total)), 780, std::nullopt);
        scroll.setWidget(panel);
        scroll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroll, qv::test::stateTimeoutMs));
        QTRY_VERIFY(!quotes(*panel).isEmpty());
        // Lets queued events run before the count, so quotes still being made after the first one
        // appears are counted against the limit.
        QApplication::processEvents();
        const QStringList first = quotes(*panel);
        QVERIFY2(first.size() < 40, qPrintable(QString::number(first.size())));
        QCOMPARE(first.first(), QStringLiteral("Line 0"));
        QCOMPARE(first.last(), QStringLiteral("Line %1").arg(first.size() - 1));

        const QString last = QStringLiteral("Line %1").arg(total - 1);
        // The jump is repeated on every try because the scroll range can change as quotes are made
        // and take their height; one jump could stop short of the real end.
        QTRY_VERIFY([&] {
            scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum());
            return quotes(*panel).contains(last);
        }());
        // This counts all quotes present after the jump, including those from the top that still
        // exist. Making everything in between would bring it near 2000.
        QVERIFY2(quotes(*panel).size() < 100, qPrintable(QString::number(quotes(*panel).size())));
        // The last quote is shown at the end of the trail.
        const QList<VitrelUI::EvidenceQuote*> made = panel->findChildren<VitrelUI::EvidenceQuote*>();
        // Tops are compared in the panel's coordinates, so the largest y is the lowest quote. The
        // list can't be empty here, as the wait above has already found the last text in it.
        auto* quote = *std::max_element(made.cbegin(), made.cend(), [&](const auto* a, const auto* b) {
            return a->mapTo(panel, QPoint()).y() < b->mapTo(panel, QPoint()).y();
        });
        QCOMPARE(quote->text(), last);
        // The quote's lower edge in viewport coordinates: at most the viewport's height means the
        // end of the quote isn't hidden below the screen.
        const QPoint bottom = quote->mapTo(scroll.viewport(), QPoint(0, quote->height()));
        QVERIFY2(bottom.y() <= scroll.viewport()->height(), qPrintable(QString::number(bottom.y())));
    }

    // Quotes as long as a report may carry show a card's lines, shaped from a start of the text; a
    // short quote stands whole.
    void longQuotesShowACardsLines()
    {
        // The phrase has 41 characters, so 244 rounds give 10,004, cut back to exactly 10,000.
        QString text;
        while (text.size() < 10'000)
            text += QStringLiteral("and then the whole week went quiet again ");
        text.truncate(10'000);
        QJsonArray list;
        for (int i = 0; i < 3; ++i)
            list.append(QJsonObject {{"id", QStringLiteral("m%1").arg(i)}, {"text", text}});
        list.append(QJsonObject {{"id", QStringLiteral("m3")}, {"text", QStringLiteral("Short and whole.")}});
        EvidencePanel panel(
            evidence("[]", QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))), 780, std::nullopt);
        showWhole(panel);
        QTRY_COMPARE(quotes(panel).size(), 4);
        for (VitrelUI::EvidenceQuote* quote : panel.findChildren<VitrelUI::EvidenceQuote*>()) {
            auto* shown = quote->findChild<VitrelUI::WrappedText*>();
            QVERIFY(shown);
            // The quote keeps its full text even when its card shows less, so comparing with the
            // long text tells which kind it is, whatever order the widgets come in. Three must be
            // cut and the short one must not.
            QCOMPARE(shown->isCut(), quote->text() == text);
            if (!shown->isCut())
                continue;
            QVERIFY(shown->shownText().endsWith(QChar(0x2026)));
            // Fewer than half of the 10,000 characters may be laid out. This guards the cost of
            // shaping, which a check of the visible text alone would miss.
            QVERIFY2(shown->laidOutLength() < 5'000, qPrintable(QString::number(shown->laidOutLength())));
        }
    }

    void signalsPanel_data()
    {
        QTest::addColumn<QString>("buckets");
        QTest::addColumn<QString>("note");
        // One bucket with a start is enough for the note that counts buckets, and its wording
        // stays plural at 1. Two buckets without any start bring the note about position instead.
        QTest::newRow("dated single bucket") << R"([{"index":0,"start":1700000000000,"messageCount":3}])"
                                             << "Every signal the analysis tracked, across 1 buckets.";
        QTest::newRow("no dates") << R"([{"index":0,"messageCount":3},{"index":1,"messageCount":2}])"
                                  << "This export carried no readable dates, so the x-axis is position in the thread "
                                     "rather than time.";
    }
    void signalsPanel()
    {
        QFETCH(QString, buckets);
        QFETCH(QString, note);
        const std::optional<TimelineSeries> timeline
            = TimelineSeries::decode(QJsonDocument::fromJson(("{\"buckets\":" + buckets + "}").toUtf8()).object());
        // The optional is tested before it is dereferenced, and a timeline without buckets would
        // lead to the empty note rather than the section looked up below.
        QVERIFY(timeline && !timeline->buckets.isEmpty());
        SignalsPanel panel(timeline, 1180, DossierSeams::placeholders());
        auto* heading = panel.findChild<VitrelUI::Section*>(QStringLiteral("signalTraces"));
        QVERIFY(heading);
        QCOMPARE(heading->noteText()->text(), note);
        QVERIFY(panel.findChild<QWidget*>(QStringLiteral("placeholder")));
    }

    void signalsPanelWithoutTimeline()
    {
        // A missing series and a present one without buckets both have to end in the empty note.
        SignalsPanel none(std::nullopt, 1180);
        QCOMPARE(none.findChild<VitrelUI::EmptyNote*>()->text(), QStringLiteral("This read has no timeline series."));
        SignalsPanel empty(TimelineSeries {}, 1180);
        QVERIFY(empty.findChild<VitrelUI::EmptyNote*>());
    }
};

QV_TEST_CLASS(EvidencePanelTest)
#include "EvidencePanelTest.moc"
