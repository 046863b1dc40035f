#include "RunTask.h"
#include "StandInService.h"
#include "TestRegistry.h"

#include "AppAppearance.h"
#include "ReadingTestSupport.h"
#include "ScratchSettings.h"
#include "Snapshot.h"

#include "ui/design/EvidenceQuote.h"
#include "ui/design/Ledger.h"
#include "ui/design/MetricPlate.h"
#include "ui/design/Section.h"
#include "ui/reading/MemoryLaneView.h"
#include "ui/reading/MemoryQuoteGrid.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

using Kind = MemoryLaneModel::State::Kind;

const QString path = QStringLiteral("/metrics/memory-lane");

// Four memories that make three quotes: the third has an empty excerpt and is left out, so the
// fourth lands at index 2. That one has neither sender nor time, and its tags must show as typed.
const QByteArray wholeReply = R"({
    "summary_stats": {"message_count_total": 5000, "message_count_analyzed": 4812, "active_days": 301,
        "span_days": 700, "affection_messages": 1234, "repair_messages": 56,
        "i_love_you": {"available": true, "total": 12}},
    "positive_memories": [
        {"excerpt": "Miss you already", "sender_role": "user", "state": "affection", "ts_ms": 1709550000000},
        {"excerpt": "So proud of you", "sender_role": "partner", "ts_ms": 1709550000000},
        {"excerpt": "", "sender_role": "partner", "state": "repair"},
        {"excerpt": "<b>Thank you</b>"}],
    "relationship_timeline": {"range": {"start_day": "2023-04-01", "end_day": "2025-03-01"}}})";

} // namespace

// Holds the chain the tests work on: the client is built on the service's address, the model on
// the client, the view on the model. Each link must outlive the ones built on it, which is why the
// members are declared, and torn down, in that order.
class MemoryLaneViewTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScratchSettings> settings;
    std::unique_ptr<AppAppearance> appearance;
    std::unique_ptr<StandInService> service;
    std::unique_ptr<QuorvelAPI> client;
    std::unique_ptr<MemoryLaneModel> model;
    std::unique_ptr<MemoryLaneView> view;

    // Builds the view from whatever state the model is in, idle in the tests that call this, and
    // lays it out at the width it was given.
    void open()
    {
        view = std::make_unique<MemoryLaneView>(*model, 640, QStringLiteral("Sam"));
        settle(*view, 640);
    }

    // Needs open() first, since it settles the view at the end. Without that step the checks could
    // run before the rebuild the load has queued. Calling it again in one test puts the new reply
    // in place of the earlier one.
    void load(const StandInReply& reply)
    {
        service->on("GET", path, reply);
        runTask(model->load("j1", true));
        settle(*view, 640);
    }

    // A section without a note gives an empty string instead of being skipped, so entry i here
    // belongs to title i of sectionTitles().
    QStringList sectionNotes() const
    {
        QStringList notes;
        for (auto* section : view->findChildren<VitrelUI::Section*>())
            notes.append(section->noteText() ? section->noteText()->text() : QString());
        return notes;
    }

private Q_SLOTS:
    void initTestCase()
    {
        appearance = std::make_unique<AppAppearance>();
        settings = std::make_unique<ScratchSettings>();
    }

    // Qt Test runs this before each test function and each data row, so no registered reply or
    // loaded state carries over to the next.
    void init()
    {
        service = std::make_unique<StandInService>();
        client = std::make_unique<QuorvelAPI>(service->baseUrl());
        model = std::make_unique<MemoryLaneModel>(*client);
    }

    // Takes down in the reverse order of making, the view before the model it was built on. Runs
    // after a failed test too, and resetting a view that was never opened does nothing.
    void cleanup()
    {
        view.reset();
        model.reset();
        client.reset();
        service.reset();
    }

    void waitsBeforeTheFirstLoad()
    {
        open();
        QCOMPARE(model->state().kind, Kind::idle);
        QCOMPARE(visibleNamed(*view, "waitingRow").size(), 1);
        QVERIFY(shownTexts(*view).contains(QString::fromUtf8(MemoryLaneView::waitingText)));
        snapshot(*view, "memory-waiting");
    }

    void ready()
    {
        open();
        // Quotes are made once their rows are on screen.
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get(), qv::test::stateTimeoutMs));
        load(StandInReply::json(200, wholeReply));
        settle(*view, 640);
        QCOMPARE(sectionTitles(*view), (QStringList {"The count", "Moments worth keeping"}));
        QCOMPARE(sectionNotes(),
            (QStringList {QString::fromUtf8("Across 2023-04-01 \u2192 2025-03-01."),
                QString::fromUtf8(MemoryLaneView::quotesNote)}));
        QCOMPARE(view->findChildren<VitrelUI::MetricPlate*>().size(), 6);
        // The grid makes its rows a slice of time per turn of the event loop, as many turns as a slow
        // machine needs.
        QTRY_COMPARE(view->findChildren<VitrelUI::EvidenceQuote*>().size(), 3);
        // Found in the order the rows were made, which the checks by index rely on.
        const QList<VitrelUI::EvidenceQuote*> quotes = view->findChildren<VitrelUI::EvidenceQuote*>();
        QCOMPARE(quotes[0]->text(), "Miss you already");
        QCOMPARE(quotes[2]->text(), "<b>Thank you</b>");
        // The fourth memory has an excerpt alone, so there is nothing to put in a footer; the
        // second has a sender and a time.
        QVERIFY(!quotes[2]->hasFooter());
        QVERIFY(quotes[1]->hasFooter());
        // The quotes were made after the last settle, so they are laid out again before the
        // picture is taken.
        settle(*view, 640);
        snapshot(*view, "memory-ready");
    }

    // An empty object in a 200 reply is a successful load with nothing in it, so it gets the note
    // for nothing found, not the failure sentence.
    void emptyReply()
    {
        open();
        load(StandInReply::json(200, "{}"));
        QVERIFY(sectionTitles(*view).isEmpty());
        QCOMPARE(visibleNamed<VitrelUI::EmptyNote>(*view, "nothingNote").value(0)->text(),
            QString::fromUtf8(MemoryLaneView::nothingNote));
    }

    // Titles and notes are parallel lists, one entry for each section expected.
    void countWithoutRangeOrCounts_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("notes");
        const QByteArray memories = R"("positive_memories": [{"excerpt": "Hi"}])";
        // The one count sent is zero, so the count section is dropped whole and the quotes stand
        // alone.
        QTest::newRow("zero counts") << QByteArray(R"({"summary_stats": {"affection_messages": 0}, )" + memories + "}")
                                     << QStringList {"Moments worth keeping"}
                                     << QStringList {QString::fromUtf8(MemoryLaneView::quotesNote)};
        // The count of 3 brings the section back, but a start day without an end day makes no
        // range, so its note stays empty.
        QTest::newRow("one day of the range")
            << QByteArray(R"({"summary_stats": {"affection_messages": 3}, "relationship_timeline":
                {"range": {"start_day": "2023-04-01"}}, )"
                   + memories + "}")
            << QStringList {"The count", "Moments worth keeping"}
            << QStringList {QString(), QString::fromUtf8(MemoryLaneView::quotesNote)};
    }

    void countWithoutRangeOrCounts()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, notes);
        open();
        load(StandInReply::json(200, reply));
        QCOMPARE(sectionTitles(*view), titles);
        QCOMPARE(sectionNotes(), notes);
    }

    // None of the three memories has an excerpt to quote: one is empty, two are missing. The view
    // then lists them in a ledger, with a row even for the memory that is an empty object. One
    // usable excerpt would switch it to quotes, as in ready().
    void datesWhenNothingIsQuotable()
    {
        open();
        load(StandInReply::json(200, R"({"positive_memories": [
            {"excerpt": "", "sender_role": "user", "state": "affection", "ts_ms": 1709550000000},
            {"sender_role": "partner"}, {}]})"));
        QCOMPARE(sectionNotes(), QStringList {QString::fromUtf8(MemoryLaneView::datesNote)});
        auto* ledger = view->findChild<VitrelUI::Ledger*>("dates");
        QVERIFY(ledger);
        QCOMPARE(ledger->rowCount(), 3);
        QVERIFY(view->findChildren<VitrelUI::EvidenceQuote*>().isEmpty());
        snapshot(*view, "memory-dates");
    }

    // Hundreds of quotes in the dossier's scrolling frame: opening makes only the first ones, in reply
    // order; scrolling to the end makes the rest, and no memory is ever left out.
    void quotesAreMadeAsTheyComeIntoView()
    {
        constexpr int total = 300;
        QJsonArray memories;
        // Each memory is a day, 86400000 ms, after the one before, with the senders taking turns.
        // The times are worked out as doubles: in 32-bit integers the product would overflow from
        // i = 25, at 2160000000.
        for (int i = 0; i < total; ++i)
            memories.append(QJsonObject {{"excerpt", QStringLiteral("Moment %1, kept word for word.").arg(i)},
                {"sender_role", i % 2 ? "partner" : "user"}, {"ts_ms", 1709550000000.0 + 86400000.0 * i}});
        service->on("GET", path,
            StandInReply::json(200, QJsonDocument(QJsonObject {{"positive_memories", memories}}).toJson()));
        runTask(model->load("j1", true));

        QScrollArea scroll;
        scroll.setWidgetResizable(true);
        scroll.resize(680, 620);
        // Owned by the scroll area once set as its widget, not by the fixture. The area is a
        // local, so the view is gone before cleanup() resets the model.
        auto* lane = new MemoryLaneView(*model, 640, QStringLiteral("Sam"));
        scroll.setWidget(lane);
        scroll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroll, qv::test::stateTimeoutMs));
        QApplication::processEvents();
        QApplication::processEvents();

        auto* grid = lane->findChild<MemoryQuoteGrid*>("quotes");
        QVERIFY(grid);
        QCOMPARE(grid->count(), total);
        // The widgets found must match the grid's own tally, so builtCount() can be relied on in
        // the loop below.
        const QList<VitrelUI::EvidenceQuote*> first = lane->findChildren<VitrelUI::EvidenceQuote*>();
        QCOMPARE(first.size(), grid->builtCount());
        QVERIFY2(grid->builtCount() > 0 && grid->builtCount() < 40, qPrintable(QString::number(grid->builtCount())));
        QCOMPARE(first.first()->text(), "Moment 0, kept word for word.");
        // The unmade rows still count in the height, so the scroll bar spans the whole list.
        QVERIFY(grid->height() > 20 * scroll.viewport()->height());

        // Each scroll to the end makes what comes into view; rows made above the end move it further.
        // A slice of time per turn, so as many turns as the machine needs.
        const QDeadlineTimer waited(stateTimeoutMs);
        while (grid->builtCount() < total && !waited.hasExpired()) {
            scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum());
            QApplication::processEvents();
        }
        // The loop also ends when the time runs out, so a grid that stalls fails here, with the
        // number it reached.
        QCOMPARE(grid->builtCount(), total);
        const QList<VitrelUI::EvidenceQuote*> all = lane->findChildren<VitrelUI::EvidenceQuote*>();
        QCOMPARE(all.size(), total);
        QCOMPARE(all.last()->text(), QStringLiteral("Moment %1, kept word for word.").arg(total - 1));
        // The last quote must lie inside the grid, so the height has to keep up as real rows
        // replace unmade ones.
        QVERIFY(all.last()->geometry().bottom() <= grid->height());
        QVERIFY(all.last()->y() > all.first()->y());
    }

    // The good load comes first so that the model still holds its packet when the second one
    // fails. The sections must go all the same: the view goes by the state, not by whether there
    // is data to show.
    void failedShowsOnlyTheSentence()
    {
        open();
        load(StandInReply::json(200, wholeReply));
        load(StandInReply::json(500, "{}"));
        QCOMPARE(model->state().kind, Kind::failed);
        QVERIFY(model->packet());
        QVERIFY(sectionTitles(*view).isEmpty());
        const QList<VitrelUI::EmptyNote*> notes = visibleNamed<VitrelUI::EmptyNote>(*view, "failedNote");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes[0]->text(), model->state().message);
        snapshot(*view, "memory-failed");
    }
};

// The .moc include below is needed because a Q_OBJECT class is defined in a .cpp; without it the
// meta-object code would be missing at link time.
QV_TEST_CLASS(MemoryLaneViewTest)
#include "MemoryLaneViewTest.moc"
