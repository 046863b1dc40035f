/*
 * Tests the sheet that asks which sender is the user and which the other person, or which
 * conversation to read, before a job goes on. Each Rig runs a real model and API object against a
 * local service whose replies the test sets, so an answer travels from a click or key through the
 * model to the service and back into the sheet. Replies must be registered before the request that
 * needs them is made. The tests then follow the model's phase from loading through choosing and
 * submitting to done, and check the buttons, the keyboard focus and the two callbacks.
 */
#include "RunTask.h"
#include "Snapshot.h"
#include "StandInService.h"
#include "StateTimeout.h"
#include "TabChain.h"
#include "TestRegistry.h"

#include "core/analysis/ParticipantResolveModel.h"
#include "core/api/QuorvelAPI.h"
#include "ui/analysis/ConversationPickerView.h"
#include "ui/analysis/ExtractionNoticeCard.h"
#include "ui/analysis/ParticipantPicker.h"
#include "ui/analysis/ParticipantResolveSheet.h"
#include "ui/analysis/RoleButton.h"
#include "ui/analysis/TimestampNoticeCard.h"
#include "ui/design/PrimaryButton.h"
#include "ui/design/WrappedText.h"

#include <atomic>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

using namespace qv;
using namespace qv::test;
using Kind = ParticipantResolveModel::Phase::Kind;

namespace {

const QString snapshotPath = QStringLiteral("/quorvel/job/job-1");

// None of these four senders is called Me, and nothing is chosen in advance, so the confirm button
// stays off until a test gives out both roles.
const QByteArray manySenders = R"({"participantCandidates":[
    {"name":"Alexandra Montgomery-Castellanos","messageCount":2310,"samples":["Did you get the tickets?"]},
    {"name":"Jordan","messageCount":1204},{"name":"Sam","messageCount":40},{"name":"Kit","messageCount":12}]})";
// Two senders, one of them called Me, are enough for an answer to be ready at once. The counts 900
// and 870 add up to the 1,770 usable messages of the notice.
const QByteArray withNotices
    = R"({"participantCandidates":[{"name":"Me","messageCount":900},{"name":"Alex","messageCount":870}],
    "extractionNotice":{"usableMessages":1770,"message":"We read 1,770 of about 4,000 lines."},
    "timestampNotice":{"missing":1770,"total":1770,"unavailable":["reply_times","silences"]}})";
// One sender is called Me here as well, but with two others left the answer is not ready by itself
// and the test has to choose.
const QByteArray threeSenders = R"({"participantCandidates":[
    {"name":"Me","messageCount":900},{"name":"Alex","messageCount":870},{"name":"Sam","messageCount":12}]})";
// The awaitingAction value makes the sheet ask for a conversation instead of for people.
const QByteArray conversations = R"({"awaitingAction":"choose_conversation","conversationThreads":[
    {"threadId":"a","counterpartName":"Alex","messageCount":120},
    {"threadId":"g","title":"Family","messageCount":400,"isGroup":true}]})";

// The order of the members matters: the API needs the service's address, the model needs the API
// and the sheet needs the model. They are destroyed the other way round, so nothing outlives what
// it refers to.
struct Rig
{
    StandInService service;
    QuorvelAPI api {service.baseUrl()};
    ParticipantResolveModel model {QStringLiteral("job-1"), api};
    // The callbacks are counted, not just noted, because finishing a read calls one of them twice.
    int closed = 0;
    int resolved = 0;
    ParticipantResolveSheet sheet {model, [this] { ++closed; }, [this] { ++resolved; }};

    // The token reply is the same in every test, so it is set here and each test registers only
    // the paths it is about.
    Rig() { service.on("GET", "/csrf-token", StandInReply::json(200, R"({"csrfToken":"t1"})")); }

    void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // Shows the sheet as the window in front, for the keyboard; false when it never comes to the front.
    bool showInFront()
    {
        sheet.show();
        QApplication::setActiveWindow(&sheet);
        return QTest::qWaitForWindowActive(&sheet, stateTimeoutMs);
    }
    // Runs events until the model leaves the given phase, and returns at once if it is in another
    // one already. It sleeps between events and has no time limit, so call it only when a change
    // of phase is on its way.
    void waitPast(Kind kind)
    {
        while (model.phase().kind == kind)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // Loads through the model without showing the sheet, so the load that the first show starts is
    // not involved. The reply is registered first, and settle() lets the sheet catch up with the
    // new phase.
    void load(const QByteArray& snapshot)
    {
        service.on("GET", snapshotPath, StandInReply::json(200, snapshot));
        runTask(model.load());
        settle();
    }
    // Lays the sheet out as it would be shown (positions are checked after this) and saves a picture
    // when QV_SNAPSHOT_DIR is set.
    void snap(const QString& name) { test::snapshot(sheet, name); }
};

} // namespace

class ParticipantResolveSheetTest : public QObject
{
    Q_OBJECT

private slots:
    // Button titles group their digits, as in 1,770, which depends on the locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void loadingIsSquare()
    {
        Rig rig;
        rig.snap(QStringLiteral("resolve-loading"));
        // Read after snap(), which lays the sheet out; this is the size that the notices later
        // grow from.
        QCOMPARE(rig.sheet.size(), QSize(560, 560));
        QCOMPARE(rig.sheet.title(), QStringLiteral("Who is who"));
        QCOMPARE(rig.sheet.closeButton()->text(), QStringLiteral("Cancel"));
        // While loading there is nothing to confirm, so the button does not exist at all, rather
        // than being switched off.
        QVERIFY(!rig.sheet.confirmButton());
    }

    void firstShowLoadsOnce()
    {
        Rig rig;
        rig.service.on("GET", snapshotPath, StandInReply::json(200, manySenders));
        // The second show comes before any reply has been handled, so a sheet that loaded on every
        // show would ask twice. The service's own count of requests settles it.
        rig.sheet.show();
        rig.sheet.hide();
        rig.sheet.show();
        rig.waitPast(Kind::loading);
        QCOMPARE(rig.model.phase().kind, Kind::choosing);
        QCOMPARE(rig.service.count("GET", snapshotPath), 1);
    }

    void choosingWithManySenders()
    {
        Rig rig;
        rig.load(manySenders);
        rig.snap(QStringLiteral("resolve-choosing"));
        QVERIFY(rig.sheet.findChild<ParticipantPicker*>());
        QCOMPARE(rig.sheet.confirmButton()->title(), QStringLiteral("Continue the read"));
        QCOMPARE(
            rig.sheet.confirmButton()->width(), ParticipantResolveSheet::confirmWidth(*rig.sheet.confirmButton(), 190));
        QVERIFY(!rig.sheet.confirmButton()->isActionEnabled());
        // The roles are given through the model, not by clicks, and the button is read with no
        // events run in between. It has to follow the selection directly.
        rig.model.selection().assign(QStringLiteral("Jordan"), ParticipantSelection::Role::me);
        rig.model.selection().assign(QStringLiteral("Sam"), ParticipantSelection::Role::them);
        QVERIFY(rig.sheet.confirmButton()->isActionEnabled());
    }

    void noticesGrowTheSheet()
    {
        Rig rig;
        rig.load(withNotices);
        rig.snap(QStringLiteral("resolve-notices"));
        // The width stays at 560 and only the height grows, from 560 to 750, to make room for the
        // two cards.
        QCOMPARE(rig.sheet.size(), QSize(560, 750));
        QCOMPARE(rig.sheet.confirmButton()->title(), QStringLiteral("Continue with 1,770 messages"));
        QCOMPARE(
            rig.sheet.confirmButton()->width(), ParticipantResolveSheet::confirmWidth(*rig.sheet.confirmButton(), 250));
        // Listed in the order they must appear from top to bottom: what was read, what the missing
        // times cost, then the choice itself.
        const QList<QWidget*> order {rig.sheet.findChild<ExtractionNoticeCard*>(),
            rig.sheet.findChild<TimestampNoticeCard*>(), rig.sheet.findChild<ParticipantPicker*>()};
        // Checked before the positions, because each pointer is used there and findChild() gives
        // null for a card that is missing.
        QVERIFY(order[0] && order[1] && order[2]);
        // Positions are mapped to the sheet, since y() alone counts from a widget's own parent and
        // the three need not share one.
        QVERIFY(order[0]->mapTo(&rig.sheet, QPoint()).y() < order[1]->mapTo(&rig.sheet, QPoint()).y());
        QVERIFY(order[1]->mapTo(&rig.sheet, QPoint()).y() < order[2]->mapTo(&rig.sheet, QPoint()).y());
    }

    void confirmingResolvesAndDoneCloses()
    {
        Rig rig;
        rig.service.on("POST", "/quorvel/job/job-1/participants", StandInReply::json(200, "{}"));
        rig.load(withNotices);
        // No role was given out by this test: the snapshot alone makes the answer ready.
        QVERIFY(rig.sheet.confirmButton()->isActionEnabled());
        rig.sheet.confirmButton()->click();
        // The send goes on in its own task; run the model's confirmation to its end here.
        rig.waitPast(Kind::submitting);
        rig.settle();
        QCOMPARE(rig.model.phase().kind, Kind::done);
        // The read counts as resolved as soon as the answer is accepted, while the sheet stays
        // open to say so.
        QCOMPARE(rig.resolved, 1);
        QCOMPARE(rig.closed, 0);
        rig.snap(QStringLiteral("resolve-done"));
        QCOMPARE(rig.sheet.closeButton()->text(), QStringLiteral("Done"));
        QVERIFY(!rig.sheet.confirmButton());
        rig.sheet.closeButton()->click();
        // Done calls both callbacks, so resolved has now been called twice for one answer. Whoever
        // passes that callback must be ready for the second call.
        QCOMPARE(rig.resolved, 2);
        QCOMPARE(rig.closed, 1);
    }

    // The keyboard alone finishes the read: Tab goes round both buttons of every sender and Cancel,
    // each stop marked; Space and Return choose as a click does, and the keyboard stays on the
    // button it chose with; Continue joins the round once it can act, Return on it sends the answer,
    // and the keyboard goes on to Done.
    void theKeyboardAloneFinishesTheRead()
    {
        Rig rig;
        rig.service.on("POST", "/quorvel/job/job-1/participants", StandInReply::json(200, "{}"));
        rig.service.on("GET", snapshotPath, StandInReply::json(200, threeSenders));
        // Shown, the sheet loads the senders itself.
        QVERIFY(rig.showInFront());
        rig.waitPast(Kind::loading);
        rig.settle();
        const QString you = QStringLiteral("You");
        const QString them = QStringLiteral("Them");
        TabWalk walk = walkTabs(&rig.sheet);
        // Three senders with two buttons each, and Cancel, make seven stops. Continue is not among
        // them because it cannot act yet.
        QCOMPARE(walk.stops, (QStringList {you, them, you, them, you, them, QStringLiteral("Cancel")}));
        QVERIFY(walk.cameRound);
        QVERIFY2(walk.unmarked.isEmpty(), qPrintable(walk.unmarked.join(u',')));
        // Going backwards must meet just as many stops, so no button can be reached in one
        // direction only.
        QCOMPARE(walkTabs(&rig.sheet, true).stops.size(), walk.stops.size());

        // The first sender is the user: Space on the first You.
        walkTabs(&rig.sheet);
        QCOMPARE(stopName(QApplication::focusWidget()), you);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        rig.settle();
        QCOMPARE(rig.model.selection().meName(), std::optional<QString>(QStringLiteral("Me")));
        // Asked for anew instead of kept from before the key press, because a choice redraws the
        // rows and an older pointer may be dead.
        auto* chosen = qobject_cast<RoleButton*>(QApplication::focusWidget());
        QVERIFY(chosen);
        QVERIFY(chosen->isActive());
        QVERIFY(chosen->showsFocus());

        // The second is the other person: Return on the second Them.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(stopName(QApplication::focusWidget()), them);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        rig.settle();
        QCOMPARE(rig.model.selection().themName(), std::optional<QString>(QStringLiteral("Alex")));
        QVERIFY(qobject_cast<RoleButton*>(QApplication::focusWidget())->isActive());

        // The redrawn rows keep their place in the round, before the footer.
        walk = walkTabs(&rig.sheet);
        // The seven stops from before, in the same order, with Continue now added at the end.
        QCOMPARE(walk.stops,
            (QStringList {
                you, them, you, them, you, them, QStringLiteral("Cancel"), QStringLiteral("Continue the read")}));
        QVERIFY2(walk.unmarked.isEmpty(), qPrintable(walk.unmarked.join(u',')));
        QVERIFY(walk.cameRound);
        QVERIFY(tabTo(&rig.sheet, QStringLiteral("Continue the read")));
        // While the answer is sent the keyboard stays in the footer: it never goes back up to the senders.
        QStringList passed;
        // Records every widget the focus passes through while sending, because a short visit to a
        // sender would not show in the final focus.
        const QMetaObject::Connection watch = QObject::connect(
            qApp, &QApplication::focusChanged, [&passed](QWidget*, QWidget* now) { passed << stopName(now); });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        rig.waitPast(Kind::submitting);
        rig.settle();
        // The lambda holds a reference to a local list, so the connection must be cut before that
        // list goes out of scope. It also keeps the later steps out of the record.
        QObject::disconnect(watch);
        QVERIFY2(!passed.contains(you) && !passed.contains(them), qPrintable(passed.join(u',')));
        QCOMPARE(rig.model.phase().kind, Kind::done);
        // The confirm button is gone in the done phase, so the focus has to be handed on to the
        // button that is left.
        QCOMPARE(QApplication::focusWidget(), rig.sheet.closeButton());
        QVERIFY(VitrelUI::FocusMark::shows(rig.sheet.closeButton()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(rig.closed, 1);
    }

    // The senders come with an answer ready: the keyboard that was on Cancel while they loaded lands on
    // the confirm button, marked, and Return there sends the answer.
    void anAnswerReadyTakesTheKeyboardToContinue()
    {
        Rig rig;
        rig.service.on("POST", "/quorvel/job/job-1/participants", StandInReply::json(200, "{}"));
        StandInReply senders = StandInReply::json(200, withNotices);
        // The service keeps the reply back until this flag turns true, which holds the sheet in
        // its loading phase for as long as the test needs. The flag is shared, so the copy given
        // to the service sees the change made here.
        senders.heldUntil = std::make_shared<std::atomic<bool>>(false);
        rig.service.on("GET", snapshotPath, senders);
        QVERIFY(rig.showInFront());
        // This must happen before the reply is let go: the test is about focus that was already on
        // Cancel when the senders arrive.
        QVERIFY(tabTo(&rig.sheet, QStringLiteral("Cancel")));
        *senders.heldUntil = true;
        rig.waitPast(Kind::loading);
        rig.settle();
        QWidget* focus = QApplication::focusWidget();
        // The focus moved with no key pressed, and the mark must have come along so that the user
        // can see where Return will act.
        QCOMPARE(focus, rig.sheet.confirmButton());
        QVERIFY(VitrelUI::FocusMark::shows(focus));
        QTest::keyClick(focus, Qt::Key_Return);
        rig.waitPast(Kind::submitting);
        QCOMPARE(rig.model.phase().kind, Kind::done);
        QCOMPARE(rig.resolved, 1);
    }

    // A role chosen from the keyboard leaves Return to the sheet: once both people are named, Return on
    // the marked role sends the answer, while Space there still chooses.
    void returnOnAChosenRoleContinuesTheRead()
    {
        Rig rig;
        rig.service.on("POST", "/quorvel/job/job-1/participants", StandInReply::json(200, "{}"));
        rig.service.on("GET", snapshotPath, StandInReply::json(200, threeSenders));
        QVERIFY(rig.showInFront());
        rig.waitPast(Kind::loading);
        rig.settle();
        // Both roles are set through the model, so the answer is complete before the keyboard is
        // used at all.
        rig.model.selection().assign(QStringLiteral("Me"), ParticipantSelection::Role::me);
        rig.model.selection().assign(QStringLiteral("Alex"), ParticipantSelection::Role::them);
        rig.settle();
        QVERIFY(rig.sheet.confirmButton()->isActionEnabled());
        // The third sender's Them, by Space: Sam becomes the other person.
        QVERIFY(tabTo(&rig.sheet, QStringLiteral("Cancel")));
        // One step back from Cancel is the last button of the senders, the third Them.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        auto* role = qobject_cast<RoleButton*>(QApplication::focusWidget());
        QVERIFY(role && role->role() == ParticipantSelection::Role::them && role->showsFocus());
        QTest::keyClick(role, Qt::Key_Space);
        rig.settle();
        // Sam takes the role from Alex, as only one person can be the other one. The phase is
        // still choosing, so Space has sent nothing even though the answer was complete.
        QCOMPARE(rig.model.selection().themName(), std::optional<QString>(QStringLiteral("Sam")));
        QCOMPARE(rig.model.phase().kind, Kind::choosing);
        // Looked up again after the redraw, for the same reason as any button that has just been
        // used to choose.
        role = qobject_cast<RoleButton*>(QApplication::focusWidget());
        QVERIFY(role && role->isActive() && role->showsFocus());
        test::snapshot(*role, QStringLiteral("resolve-chosen-them-focused"));
        QTest::keyClick(role, Qt::Key_Return);
        rig.waitPast(Kind::submitting);
        QCOMPARE(rig.model.phase().kind, Kind::done);
        QCOMPARE(rig.resolved, 1);
        // Return on the role must send the answer without changing it, so Sam is still the one
        // chosen.
        QCOMPARE(rig.model.selection().themName(), std::optional<QString>(QStringLiteral("Sam")));
    }

    void conversationsAskWhichOne()
    {
        Rig rig;
        rig.load(conversations);
        rig.snap(QStringLiteral("resolve-conversations"));
        QCOMPARE(rig.sheet.title(), QStringLiteral("Which conversation"));
        QVERIFY(rig.sheet.findChild<ConversationPickerView*>());
        QCOMPARE(rig.sheet.confirmButton()->title(), QStringLiteral("Read this conversation"));
        QCOMPARE(
            rig.sheet.confirmButton()->width(), ParticipantResolveSheet::confirmWidth(*rig.sheet.confirmButton(), 220));
        // The button can act before the test has picked anything, so an answer is already in place
        // when the list appears.
        QVERIFY(rig.sheet.confirmButton()->isActionEnabled());
    }

    void failureShowsTheSentenceWithCancelOnly()
    {
        Rig rig;
        // A single sender cannot fill both roles, so the load ends in the failed state even though
        // the service replied with 200.
        rig.load(R"({"participantCandidates":[{"name":"Solo"}]})");
        rig.snap(QStringLiteral("resolve-failed"));
        QCOMPARE(rig.sheet.title(), QStringLiteral("Who is who"));
        QVERIFY(!rig.sheet.confirmButton());
        bool shown = false;
        // The sentence may be in any of the sheet's wrapped texts, so all of them are searched
        // instead of relying on one name or place.
        for (const auto* text : rig.sheet.findChildren<VitrelUI::WrappedText*>())
            shown = shown || text->text() == ParticipantResolveModel::cannotResolveSentence;
        QVERIFY(shown);
        rig.sheet.closeButton()->click();
        QCOMPARE(rig.closed, 1);
        // Closing after a failure calls only the closed callback, unlike Done, which calls both.
        QCOMPARE(rig.resolved, 0);
    }
};

// The include that follows brings in the code moc makes for this class, which is needed here
// because a Q_OBJECT class is declared in a .cpp and not in a header.
QV_TEST_CLASS(ParticipantResolveSheetTest)
#include "ParticipantResolveSheetTest.moc"
