/*
 * Drives the participant and conversation pickers through real clicks and checks both the
 * selection behind them and the rows they draw. Each test fills a ParticipantSelection or
 * ConversationChoice, builds the view on it and lays it out in a Backdrop. A click changes the
 * selection at once, but the view redraws through posted events, so tests send those events and
 * look the buttons up again before judging the rows. Long lists are checked for two things: the
 * scrolling area stops at its cap, and widgets are made for a small share of the entries.
 */
#include "TestRegistry.h"

#include "../design/DesignTestSupport.h"
#include "StateTimeout.h"

#include "core/analysis/ConversationChoice.h"
#include "core/analysis/ParticipantSelection.h"
#include "ui/analysis/CappedScrollArea.h"
#include "ui/analysis/ConversationPickerView.h"
#include "ui/analysis/ParticipantPicker.h"
#include "ui/analysis/RoleButton.h"
#include "ui/design/LazyGrid.h"
#include "ui/design/TextLine.h"

#include <cmath>

#include <QAbstractButton>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace qv;
using namespace qv::test;

namespace {

// A dark backdrop like the sheet's, so the snapshot shows the view as the user sees it. Owns the view.
struct Backdrop
{
    QWidget host;

    // The view passes to host through the layout. The selection or choice stays with the test,
    // which declares it first so that it outlives the view built on it.
    explicit Backdrop(QWidget* view)
    {
        host.setAutoFillBackground(true);
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, QColor(11, 11, 13));
        host.setPalette(palette);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(20, 20, 20, 20);
        layout->addWidget(view);
        layout->addStretch(1);
    }

    QImage grab(int width, const QString& name = {}) { return layOutAndGrab(host, width, name); }
};

// A count of nullopt stands for a sender whose number of messages is unknown, which is not the
// same as zero.
ParticipantCandidate candidate(const QString& name, std::optional<qint64> count, QStringList samples = {})
{
    return ParticipantCandidate {name, count, samples};
}

// Dates are stored as milliseconds since the epoch in a double. Noon is taken in local time, which
// keeps the calendar day clear of midnight.
ConversationThread listed(const QString& id, const QString& name, qint64 count, bool group = false)
{
    ConversationThread thread;
    thread.threadId = id;
    thread.counterpartName = name;
    thread.messageCount = count;
    thread.isGroup = group;
    thread.firstMessageAt = double(QDateTime(QDate(2023, 3, 14), QTime(12, 0)).toMSecsSinceEpoch());
    thread.lastMessageAt = double(QDateTime(QDate(2024, 6, 14), QTime(12, 0)).toMSecsSinceEpoch());
    return thread;
}

// Rows are counted in the order findChildren meets the buttons. A row past the end gives nullptr.
// The pointer can go stale once the picker rebuilds, so call this again after each press.
RoleButton* roleButton(QWidget& picker, const QString& title, int row)
{
    QList<RoleButton*> matching;
    for (RoleButton* button : picker.findChildren<RoleButton*>())
        if (button->text() == title)
            matching.append(button);
    return matching.value(row);
}

} // namespace

class AnalysisPickersTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void automaticPairShowsItsReason()
    {
        ParticipantSelection selection;
        // Loaded with the smaller count first, yet the checks below find Me on row 1: rows run
        // from the larger count down, 2310 and then 1204. The long name and long sample are there
        // to push against the width of 560.
        selection.load({candidate("Me", 1204, {"  ", "On my way, save me a seat"}),
                           candidate("Alexandra Montgomery-Castellanos", 2310,
                               {"Did you see the message I sent about the weekend? I think we should leave early "
                                "on Saturday so we miss the traffic, and then we can stop for lunch somewhere."})},
            {});
        auto* picker = new ParticipantPicker(selection);
        Backdrop backdrop(picker);
        QCOMPARE(backdrop.grab(560, QStringLiteral("picker-automatic")).width(), 560);
        QCOMPARE(picker->title(), ParticipantPicker::automaticTitle);
        QVERIFY(roleButton(*picker, "You", 1)->isActive());
        QVERIFY(roleButton(*picker, "Them", 0)->isActive());
    }

    void aPressMakesItManual()
    {
        ParticipantSelection selection;
        selection.load({candidate("Me", 3), candidate("Alice", 9)}, {});
        auto* picker = new ParticipantPicker(selection);
        Backdrop backdrop(picker);
        backdrop.grab(560, {});
        // Alice is sorted first; pressing "You" on her row swaps the sides.
        QTest::mouseClick(roleButton(*picker, "You", 0), Qt::LeftButton);
        QCOMPARE(selection.meName(), QStringLiteral("Alice"));
        // Taking Alice as "You" leaves the other side empty; Me is not moved there on its own.
        QCOMPARE(selection.themName(), std::nullopt);
        // The title and buttons change when the picker handles its posted events, so reading them
        // before this would see the old rows.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(picker->title(), ParticipantPicker::manualTitle);
        QVERIFY(roleButton(*picker, "You", 0)->isActive());
        backdrop.grab(560, QStringLiteral("picker-manual"));
    }

    void aRowStandsOnOneBaseline()
    {
        ParticipantSelection selection;
        selection.load({candidate("Sam", 468, {"See you at eight"}), candidate("Jordan", 254)}, {});
        auto* picker = new ParticipantPicker(selection);
        Backdrop backdrop(picker);
        backdrop.grab(560, QStringLiteral("picker-baseline"));
        // The first row's texts: the topmost of each.
        const auto first = [picker](const QString& text) {
            // "messages" stands in both rows, so the match with the smallest y wins. Positions are
            // mapped to the picker because y() alone is relative to each line's own parent.
            VitrelUI::TextLine* found = nullptr;
            for (VitrelUI::TextLine* line : picker->findChildren<VitrelUI::TextLine*>())
                if (line->text() == text
                    && (!found || line->mapTo(picker, QPoint()).y() < found->mapTo(picker, QPoint()).y()))
                    found = line;
            return found;
        };
        const VitrelUI::TextLine* name = first(QStringLiteral("Sam"));
        const VitrelUI::TextLine* count = first(QStringLiteral("468"));
        const VitrelUI::TextLine* messages = first(QStringLiteral("messages"));
        QVERIFY(name && count && messages);
        // A widget's baseline is measured from its own top, so its top within the picker is added
        // before two widgets are compared.
        const auto baselineOf
            = [picker](const QWidget* w, double baseline) { return w->mapTo(picker, QPoint()).y() + baseline; };
        // Widgets stand on whole pixels: a baseline is on the line when it is less than a pixel off.
        const double line = baselineOf(name, name->baseline());
        QCOMPARE_LE(std::abs(baselineOf(count, count->baseline()) - line), 1.0);
        QCOMPARE_LE(std::abs(baselineOf(messages, messages->baseline()) - line), 1.0);
        for (const QString& title : {QStringLiteral("You"), QStringLiteral("Them")}) {
            const RoleButton* button = roleButton(*picker, title, 0);
            QCOMPARE_LE(std::abs(baselineOf(button, button->baseline()) - line), 1.0);
        }
    }

    void manyCandidatesScrollWithinTheCap()
    {
        ParticipantSelection selection;
        QList<ParticipantCandidate> many;
        for (int i = 0; i < 14; ++i)
            many.append(candidate(QStringLiteral("Sender %1").arg(i + 1), 100 - i));
        // A sender with neither name nor count still takes a place in the list, which brings the
        // total to 15.
        many.append(candidate(QString(), std::nullopt));
        selection.load(many, {});
        auto* picker = new ParticipantPicker(selection);
        Backdrop backdrop(picker);
        backdrop.grab(560, QStringLiteral("picker-many"));
        auto* area = picker->findChild<CappedScrollArea*>();
        QVERIFY(area);
        // Equality, not an upper bound: fifteen rows are taller than the cap, so the area must
        // fill it exactly.
        QCOMPARE(area->height(), ParticipantPicker::rowsCap);
        QCOMPARE(selection.candidates().size(), 15);
    }

    void thousandsOfCandidatesMakeOnlyTheRowsNearTheScreen()
    {
        ParticipantSelection selection;
        QList<ParticipantCandidate> many;
        for (int i = 0; i < 2'000; ++i)
            many.append(candidate(QStringLiteral("Sender %1").arg(i), 5'000 - i, {QStringLiteral("hi")}));
        selection.load(many, {});
        auto* picker = new ParticipantPicker(selection);
        Backdrop backdrop(picker);
        backdrop.grab(560, {});
        backdrop.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop.host, qv::test::stateTimeoutMs));
        // Runs the event loop at least once, then for as long as the grid reports that it is still
        // making rows. The deadline keeps a grid that never finishes from hanging the test. The
        // grid is looked up on every call, since a press may have replaced it.
        const auto settle = [picker] {
            auto* grid = picker->findChild<VitrelUI::LazyGrid*>();
            const QDeadlineTimer bound(test::stateTimeoutMs);
            do
                QCoreApplication::processEvents();
            while (grid && grid->isMaking() && !bound.hasExpired());
        };
        settle();
        // Two role buttons a row, for the few rows near the capped area, not four thousand.
        const auto made = [picker] { return picker->findChildren<RoleButton*>().size(); };
        // Two thousand rows with two buttons each would be 4000, so staying under 200 means fewer
        // than 100 rows were made.
        QVERIFY2(made() < 200, qPrintable(QString::number(made())));
        QCOMPARE(selection.candidates().size(), 2'000);

        // Every candidate can be reached: the end of the list is made when scrolled to.
        auto* area = picker->findChild<CappedScrollArea*>();
        QVERIFY(area);
        QScrollBar* bar = area->verticalScrollBar();
        // The maximum can grow while rows are being made, so one jump may stop short of the end.
        // Four tries are allowed, and the loop leaves early once the bar rests at its maximum.
        for (int i = 0; i < 4 && bar->value() < bar->maximum(); ++i) {
            bar->setValue(bar->maximum());
            settle();
        }
        const auto shows = [picker](const QString& text) {
            for (VitrelUI::TextLine* line : picker->findChildren<VitrelUI::TextLine*>())
                if (line->text() == text)
                    return true;
            return false;
        };
        QTRY_VERIFY(shows(QStringLiteral("Sender 1999")));
        // The bound is doubled here because rows made at the top may still exist beside those made
        // at the end.
        QVERIFY2(made() < 400, qPrintable(QString::number(made())));

        // A press there still assigns the role, and the rebuilt rows stay few.
        QList<RoleButton*> you;
        for (RoleButton* button : picker->findChildren<RoleButton*>())
            if (button->text() == QLatin1String("You"))
                you.append(button);
        QTest::mouseClick(you.first(), Qt::LeftButton);
        // Which sender was hit depends on the rows that exist after scrolling, so the check is
        // that somebody was named, not who.
        QVERIFY(selection.meName());
        // The press redraws the rows through posted events. They go first, so that settle finds
        // the new grid and waits for it.
        QCoreApplication::sendPostedEvents();
        settle();
        QVERIFY2(made() < 200, qPrintable(QString::number(made())));
    }

    void aLongNameIsCutForTheRow()
    {
        ParticipantSelection selection;
        // Four characters repeated 100,000 times make a name of 400,000, far past what a row can
        // measure or draw cheaply.
        const QString name = QStringLiteral("Sam ").repeated(100'000);
        selection.load({candidate(name, 3), candidate(QStringLiteral("Jo"), 2)}, {});
        auto* picker = new ParticipantPicker(selection);
        Backdrop backdrop(picker);
        QCOMPARE(backdrop.grab(560, {}).width(), 560);
        qsizetype longest = 0;
        for (VitrelUI::TextLine* line : picker->findChildren<VitrelUI::TextLine*>())
            longest = std::max(longest, line->text().size());
        // The longest line must be exactly the limit: a greater value means the name was not cut,
        // a smaller one that it was cut too early.
        QCOMPARE(longest, ParticipantPicker::maximumNameLength);
        // The selection keeps the name whole: it is what the choice is sent back by.
        QTest::mouseClick(roleButton(*picker, "You", 0), Qt::LeftButton);
        // Compared in full, down to the trailing space that the repetition leaves.
        QCOMPARE(selection.meName(), name);
    }

    void thousandsOfConversationsMakeOnlyTheRowsNearTheScreen()
    {
        QList<ConversationThread> threads;
        for (int i = 0; i < 2'000; ++i)
            threads.append(listed(QString::number(i), QStringLiteral("Conversation %1").arg(i), 5'000 - i));
        ConversationChoice choice(QStringLiteral("job"), threads);
        auto* view = new ConversationPickerView(choice);
        Backdrop backdrop(view);
        backdrop.grab(560, {});
        // The view is laid out but not shown, and even so it must not make a button for each of
        // the 2000 threads.
        const qsizetype made = view->findChildren<QAbstractButton*>().size();
        QVERIFY2(made < 100, qPrintable(QString::number(made)));
        QCOMPARE(choice.threads().size(), 2'000);
    }

    void explanation_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("start");
        QTest::newRow("one") << 1 << "This export holds one conversation worth reading.";
        QTest::newRow("twelve") << 12 << "This export holds 12 conversations worth reading.";
        QTest::newRow("none") << 0 << "This export holds 0 conversations worth reading.";
        // The number is written without a thousands separator, although the locale set above would
        // give "1,200".
        QTest::newRow("no grouping") << 1200 << "This export holds 1200 conversations worth reading.";
    }

    void explanation()
    {
        QFETCH(int, count);
        QFETCH(QString, start);
        QVERIFY(ConversationPickerView::explanation(count).startsWith(start));
    }

    void clickingARowMovesTheSelection()
    {
        ConversationChoice choice(QStringLiteral("job"),
            {listed("family", "Family (Mum, Dad, Jo, Sam and everyone else from the reunion)", 4000, true),
                listed("alex", "Alex", 1200), listed("sam", "Sam", 90)});
        auto* view = new ConversationPickerView(choice);
        Backdrop backdrop(view);
        // A long name is cut rather than widening the sheet.
        QCOMPARE(backdrop.grab(560, QStringLiteral("conversations-three")).width(), 560);
        // The group comes first and has the most messages, 4000, yet the choice starts on Alex,
        // the larger of the two that are not groups.
        QCOMPARE(choice.selectedId(), QStringLiteral("alex"));
        QList<QAbstractButton*> rows = view->findChildren<QAbstractButton*>();
        QCOMPARE(rows.size(), 3);
        QTest::mouseClick(rows[2], Qt::LeftButton);
        QCOMPARE(choice.selectedId(), QStringLiteral("sam"));
        QCoreApplication::sendPostedEvents();
        // The buttons are fetched anew because the pointers in rows may belong to widgets replaced
        // by the redraw. value(2) gives nullptr instead of failing hard if the list came back
        // shorter.
        QVERIFY(view->findChildren<QAbstractButton*>().value(2)
            && view->findChildren<QAbstractButton*>().value(2)->isChecked());
        backdrop.grab(560, QStringLiteral("conversations-picked"));
    }

    void manyThreadsScrollWithinTheCap()
    {
        QList<ConversationThread> threads;
        for (int i = 0; i < 12; ++i)
            threads.append(listed(QString::number(i), QStringLiteral("Conversation %1").arg(i + 1), 500 - i));
        ConversationChoice choice(QStringLiteral("job"), threads);
        auto* view = new ConversationPickerView(choice);
        Backdrop backdrop(view);
        backdrop.grab(560, QStringLiteral("conversations-many"));
        // Twelve rows need more room than the cap, so the area's height is the cap itself.
        QCOMPARE(view->findChild<CappedScrollArea*>()->height(), ConversationPickerView::rowsCap);
    }
};

QV_TEST_CLASS(AnalysisPickersTest)
#include "AnalysisPickersTest.moc"
