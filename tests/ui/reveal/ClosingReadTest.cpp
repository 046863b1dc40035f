/*
 * Checks the page that ends a read, along with the question block, the numbered plan and the row
 * of actions that it holds. The question and plan tests build their widgets straight from plain
 * data. The others prepare a read, build a StageModel from it, step the model to its finished
 * phase and only then build the widget on that model, so changes to the prepared data have to come
 * before the StageModel. The fixture's sleeper goes to the page as a service, so a test can read
 * back the waits that were asked for, and held animation time lets one test stop a fade halfway.
 */
#include "Snapshot.h"
#include "TestRegistry.h"

#include "../stage/StageModelFixture.h"

#include "AppAppearance.h"
#include "HeldAnimationTime.h"
#include "ui/design/LazyRows.h"
#include "ui/design/PrimaryButton.h"
#include "ui/design/ShownOpacity.h"
#include "ui/design/WrappedText.h"
#include "ui/reveal/ActionPlan.h"
#include "ui/reveal/ClosingActions.h"
#include "ui/reveal/ClosingRead.h"
#include "ui/reveal/FinaleLines.h"
#include "ui/reveal/QuestionAnswer.h"
#include "ui/reveal/RevealTextButton.h"

#include <QDeadlineTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace qv;
using Content = QuestionAnswer::Content;
using Kind = RevealModel::Phase::Kind;
using Stage = RevealModel::Stage;

namespace {

using Text = std::optional<QString>;

// The status is the same in every response, so what the block shows in these tests turns on the
// texts alone. The parameters are optionals: {} leaves a field absent, while QString() makes it
// present but empty, and the rows below use both.
QuestionResponse responseOf(Text question, Text answer, Text limitation, Text nextStep)
{
    QuestionResponse r;
    r.question = question;
    r.status = QStringLiteral("answered");
    r.answer = answer;
    r.limitation = limitation;
    r.nextStep = nextStep;
    return r;
}

// What the question "  Do we still talk?\n" has to become: the spaces and the line break at its
// ends are gone and curly quotation marks stand around it.
const QString quoted = QStringLiteral("\u201CDo we still talk?\u201D");

// Steps the model through whatever beats and stages remain until it is finished, and does nothing
// when it already is. The reference returned points into the fixture, so the StageModel has to
// outlive whatever is built on it.
RevealModel& finish(test::StageModel& read)
{
    while (!read.model->phase().is(Kind::finished))
        read.model->advance();
    return *read.model;
}

} // namespace

// QTest columns and QFETCH carry values through Qt's meta-type system, which has to know these
// optionals first. The macro specialises a Qt template, so it stands at global scope, outside the
// unnamed namespace, with the types spelled in full.
Q_DECLARE_METATYPE(std::optional<qv::QuestionResponse>)
Q_DECLARE_METATYPE(std::optional<qv::QuestionAnswer::Content>)

class ClosingReadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected Content reads in order: question, answer, whether the fallback shows,
    // limitation, next step. An absent Content means that the block has nothing to show.
    void questionBlockShowsWhatTheReportHolds_data()
    {
        QTest::addColumn<std::optional<QuestionResponse>>("response");
        QTest::addColumn<std::optional<Content>>("content");
        const Text q = QStringLiteral("  Do we still talk?\n");
        const Text a = QStringLiteral("Yes, most days.");
        const Text l = QStringLiteral("Only a month of messages.");
        const Text n = QStringLiteral("Ask them about March.");
        QTest::newRow("no response") << std::optional<QuestionResponse>() << std::optional<Content>();
        // The question decides for the whole block: the answer, the limitation and the next step
        // are all given here, yet a question of blanks leaves no content.
        QTest::newRow("blank question hides everything")
            << std::optional(responseOf(QStringLiteral(" \n "), a, l, n)) << std::optional<Content>();
        QTest::newRow("answer") << std::optional(responseOf(q, a, {}, {}))
                                << std::optional(Content {quoted, a, false, {}, {}});
        QTest::newRow("answer and limitation")
            << std::optional(responseOf(q, a, l, {})) << std::optional(Content {quoted, a, false, l, {}});
        // The answer is present but empty and has to come out as absent. The limitation still
        // speaks for the block, so the fallback stays off.
        QTest::newRow("limitation only") << std::optional(responseOf(q, QString(), l, {}))
                                         << std::optional(Content {quoted, {}, false, l, {}});
        // A next step does not stand in for an answer: with neither an answer nor a limitation the
        // fallback shows, and the next step is kept beside it.
        QTest::newRow("neither, with a next step")
            << std::optional(responseOf(q, {}, {}, n)) << std::optional(Content {quoted, {}, true, {}, n});
        // An answer that says nothing once cleaned counts as absent, so the fallback speaks.
        QTest::newRow("answer of spaces") << std::optional(responseOf(q, QStringLiteral("   "), {}, {}))
                                          << std::optional(Content {quoted, {}, true, {}, {}});
    }
    void questionBlockShowsWhatTheReportHolds()
    {
        QFETCH(std::optional<QuestionResponse>, response);
        QFETCH(std::optional<Content>, content);
        QCOMPARE(QuestionAnswer::content(response), content);
        QWidget column;
        auto* block = new QuestionAnswer(response, &column);
        // isHidden() tells whether the block itself was hidden, which holds even though the column
        // is never shown. isVisible() would be false in every row and prove nothing.
        QCOMPARE(block->isHidden(), !content.has_value());
        if (content && content->showsFallback)
            QVERIFY(block->texts().contains(QuestionAnswer::fallback));
    }

    // Twelve steps take the numbers from one digit to two, and they count from 1, not 0. A plan
    // without steps hides itself, so no empty block is left in the column.
    void planNumbersEveryStep()
    {
        QStringList steps;
        for (int i = 1; i <= 12; ++i)
            steps << QStringLiteral("Step %1.").arg(i);
        QWidget column;
        auto* plan = new ActionPlan(steps, &column);
        QVERIFY(!plan->isHidden());
        QCOMPARE(plan->numbers().size(), 12);
        QCOMPARE(plan->numbers().first(), QStringLiteral("1"));
        QCOMPARE(plan->numbers().last(), QStringLiteral("12"));
        auto* none = new ActionPlan(QStringList(), &column);
        QVERIFY(none->isHidden());
    }

    // A plan thousands of steps long numbers them all, but makes a step's row only as it nears the
    // screen of the page that scrolls it.
    void longPlanMakesWhatNearsTheScreen()
    {
        QStringList steps;
        for (int i = 1; i <= 2000; ++i)
            steps << QStringLiteral("Step %1.").arg(i);
        auto* plan = new ActionPlan(steps);
        // The numbers cover the whole plan while the text widgets do not: 2000 numbers against
        // fewer than 100 WrappedText children, before the plan has even been put in a scroll area.
        QCOMPARE(plan->numbers().size(), 2000);
        QVERIFY(plan->findChildren<VitrelUI::WrappedText*>().size() < 100);

        QScrollArea area;
        area.setWidgetResizable(true);
        area.resize(700, 500);
        // The scroll area takes ownership of the plan here, which was made without a parent. It is
        // also the scrolling ancestor that the plan measures nearness to the screen by.
        area.setWidget(plan);
        area.setAttribute(Qt::WA_DontShowOnScreen);
        area.show();
        // The children are looked up afresh on each call, because rows are added while the event
        // loop turns and an earlier list would miss them.
        const auto shows = [plan](const QString& text) {
            for (VitrelUI::WrappedText* step : plan->findChildren<VitrelUI::WrappedText*>())
                if (step->text() == text)
                    return true;
            return false;
        };
        QVERIFY(!shows(QStringLiteral("Step 2000.")));
        // The scroll range is known only after layout has run in the event loop. Without this wait
        // the maximum could still be 0 and the jump below would go nowhere.
        QTRY_VERIFY(area.verticalScrollBar()->maximum() > 0);
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
        QTRY_VERIFY(shows(QStringLiteral("Step 2000.")));
        // Jumping to the end makes the rows there without making those passed over on the way:
        // building the whole plan would leave some 2000 texts, far over this bound.
        QVERIFY(plan->findChildren<VitrelUI::WrappedText*>().size() < 200);
    }

    // Of the three rows only the scrollable page with motion allowed waits. Either reducing motion
    // or turning scrolling off is enough to show the page at once.
    void entranceWaitsHalfTheSilenceUnlessMotionIsReduced_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<bool>("scrollable");
        QTest::addColumn<bool>("waits");
        QTest::newRow("plays its entrance") << false << true << true;
        QTest::newRow("reduced motion") << true << true << false;
        QTest::newRow("not scrollable") << false << false << false;
    }
    void entranceWaitsHalfTheSilenceUnlessMotionIsReduced()
    {
        QFETCH(bool, reduceMotion);
        QFETCH(bool, scrollable);
        QFETCH(bool, waits);
        test::PreparedRead prepared = test::preparedRead({{1, 3000, false}});
        // With no finale lines prepared, the page has to fall back on its single stock line, which
        // is compared below.
        prepared.presentation.finaleLines.clear();
        test::StageModel read(prepared);
        RevealModel& model = finish(read);
        RevealServices services;
        services.clock = &read.clock;
        services.sleeper = &read.sleeper;
        ClosingRead::Options options;
        options.reduceMotion = reduceMotion;
        options.scrollable = scrollable;
        ClosingRead closing(model, 1000, {1000, 760}, options, services);
        QCOMPARE(closing.isShown(), !waits);
        QCOMPARE(closing.scroller() != nullptr, scrollable);
        QCOMPARE(closing.finale()->lines().lines(), QStringList {QStringLiteral("That is the whole read.")});
        // The waiting page shows itself from the event loop, hence the QTRY. The whole list of
        // sleeps is compared, so a second wait, or one of another length than 1100 ms, fails. In
        // the other rows the sleeper must not have been asked at all.
        if (waits) {
            QTRY_VERIFY(closing.isShown());
            QCOMPARE(read.sleeper.sleeps(), (std::vector<std::chrono::milliseconds> {std::chrono::milliseconds(1100)}));
        } else {
            QVERIFY(read.sleeper.sleeps().empty());
        }
        QCOMPARE(closing.columnTarget(), 1.0);
    }

    void actionsReplayGoBackAndOfferTheChartOnlyWithATimeline_data()
    {
        QTest::addColumn<bool>("offersLab");
        QTest::addColumn<QStringList>("row");
        QTest::newRow("with a timeline") << true
                                         << QStringList {QStringLiteral("Build a chart"), QStringLiteral("Replay"),
                                                QStringLiteral("Back to the last scene"), QStringLiteral("Done")};
        QTest::newRow("without") << false
                                 << QStringList {QStringLiteral("Replay"), QStringLiteral("Back to the last scene"),
                                        QStringLiteral("Done")};
    }
    void actionsReplayGoBackAndOfferTheChartOnlyWithATimeline()
    {
        QFETCH(bool, offersLab);
        QFETCH(QStringList, row);
        // Two scenes keep the two ways back apart: Back has to land on the insight of scene 1, the
        // last, while Replay lands on the black screen of scene 0.
        test::StageModel read(test::preparedRead({{1, 3000, false}, {2, 3000, false}}));
        RevealModel& model = finish(read);
        ClosingActions actions(model, offersLab);
        QCOMPARE(actions.rowTitles(), row);
        QCOMPARE(actions.readButton()->title(), QStringLiteral("Open the full report"));
        QSignalSpy read_(&actions, &ClosingActions::readRequested);
        QSignalSpy done(&actions, &ClosingActions::closeRequested);
        QTest::mouseClick(actions.readButton(), Qt::LeftButton);
        QTest::mouseClick(actions.doneButton(), Qt::LeftButton);
        QCOMPARE(read_.count(), 1);
        QCOMPARE(done.count(), 1);

        QTest::mouseClick(actions.backButton(), Qt::LeftButton);
        QCOMPARE(model.phase().kind, Kind::playing);
        QCOMPARE(model.index(), 1);
        QCOMPARE(model.stage(), Stage::insight);
        // Back has put the model into its playing phase again, so it is run to the end once more
        // and Replay is tried from the finished phase too.
        finish(read);
        QTest::mouseClick(actions.replayButton(), Qt::LeftButton);
        QCOMPARE(model.phase().kind, Kind::playing);
        QCOMPARE(model.index(), 0);
        QCOMPARE(model.stage(), Stage::blackout);
    }

    // The read column fades in as one picture of what the window shows: the rows of a plan of
    // thousands of steps made a screenful ahead below the window are not painted while it fades, and
    // the picture is no larger than the window.
    void aFadingColumnDrawsOnlyWhatTheWindowShows()
    {
        test::PreparedRead prepared = test::sampleRead();
        QStringList steps;
        for (int i = 1; i <= 2000; ++i)
            steps << QStringLiteral("Step %1: name the pause out loud before it grows into a silence.").arg(i);
        prepared.job.report->actionPlan = steps;
        // The plan was changed in the report, so the presentation is prepared again from it; the
        // two then agree when the StageModel takes them.
        prepared.presentation = RevealPresentation::prepare(*prepared.job.report, prepared.job.metrics);
        test::StageModel read(prepared);
        RevealModel& model = finish(read);
        // The exhibits land first, so the page stands whole while animation time is held.
        QTRY_VERIFY_WITH_TIMEOUT(!model.exhibits().scenes.empty(), test::stateTimeoutMs);
        test::AppAppearance appearance;
        // Time is held before the page is built, so its fade moves just by what pass() hands it.
        // The wait for the exhibits has to come earlier, as it needs time to run.
        test::HeldAnimationTime time;
        ClosingRead::Options options;
        // Reduced motion drops the wait before the entrance, so the lines show at construction and
        // the fade can be timed from there. The column still fades, as the checks halfway through
        // it show.
        options.reduceMotion = true;
        RevealServices services;
        services.sleeper = &read.sleeper;
        ClosingRead closing(model, 1100, {1100, 860}, options, services);
        QVERIFY(closing.exhibitPlate());
        closing.resize(1100, 860);
        closing.show();
        QVERIFY(QTest::qWaitForWindowExposed(&closing, qv::test::stateTimeoutMs));
        // The plan's first steps at the top of the window, with a screenful made below it.
        QScrollBar* bar = closing.scroller()->verticalScrollBar();
        // Lets layout run first: setValue() clamps to the current range, and the plan's place is
        // not settled before it. The comparison after the scroll proves that nothing was clamped.
        QCoreApplication::processEvents();
        bar->setValue(closing.plan()->mapTo(closing.scroller()->widget(), QPoint()).y());
        QCOMPARE(bar->value(), closing.plan()->mapTo(closing.scroller()->widget(), QPoint()).y());
        auto* rows = closing.plan()->findChild<VitrelUI::LazyRows*>();
        QVERIFY(rows);
        QList<QWidget*> below;
        QList<QWidget*> shown;
        // Sorts the rows made so far by whether they meet the window, starting over on each call
        // because more may have been made. The plan begins at the top of the view, so a row that
        // misses the window lies below it.
        const auto sortRows = [&] {
            below.clear();
            shown.clear();
            for (int i = 0; i < rows->builtCount(); ++i) {
                if (QWidget* row = rows->cell(i)) {
                    const QRect onScreen(row->mapTo(&closing, QPoint()), row->size());
                    (onScreen.intersects(closing.rect()) ? shown : below) << row;
                }
            }
            return !below.isEmpty();
        };
        // However many rows a turn makes on this machine, wait for some below the window (a bounded
        // loop: with animation time held, QTRY hangs rather than fails).
        const QDeadlineTimer bound(test::stateTimeoutMs);
        while (!sortRows() && !bound.hasExpired())
            QCoreApplication::processEvents();
        QVERIFY(!below.isEmpty());
        QVERIFY(!shown.isEmpty());
        struct Painted : QObject
        {
            QSet<QObject*> rows;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    rows.insert(watched);
                // Returning false lets the paint event go on to the row, so the filter notes it
                // without changing what is drawn.
                return false;
            }
        } painted;
        for (QWidget* row : below + shown)
            row->installEventFilter(&painted);

        // Half-way through the fade: 0.8 s after the lines show, 0.45 s into its 0.9 s.
        time.pass(1250);
        QVERIFY(!closing.isColumnIn());
        // repaint() paints at once instead of queueing an update, and grab() paints as well, so
        // the set of painted rows is filled before it is checked.
        closing.repaint();
        test::saveSnapshot(closing.grab().toImage(), QStringLiteral("reveal-closing-long-plan-fading"));
        for (QWidget* row : below)
            QVERIFY2(!painted.rows.contains(row), "a row below the window was painted");
        QVERIFY(painted.rows.contains(shown.first()));
        auto* fade = qobject_cast<VitrelUI::ShownOpacity*>(closing.plan()->parentWidget()->graphicsEffect());
        QVERIFY(fade);
        QVERIFY(fade->opacity() > 0 && fade->opacity() < 1);
        // The limit is in device pixels: a window of 1100 by 860 allows 946,000 at a ratio of 1
        // and 3,784,000 at a ratio of 2.
        const double ratio = closing.devicePixelRatioF();
        QVERIFY(fade->lastLayerPixels() > 0);
        QVERIFY(fade->lastLayerPixels() <= qint64(closing.width() * ratio) * qint64(closing.height() * ratio));

        // Faded in, the column paints without a picture of its own.
        time.pass(1000);
        // By now 2250 ms have passed, beyond the 1700 ms at which the 0.8 s wait and the 0.9 s
        // fade are over.
        QVERIFY(closing.isColumnIn());
        test::saveSnapshot(closing.grab().toImage(), QStringLiteral("reveal-closing-long-plan"));
    }

    void theSynthesisExhibitArrivesWhenItIsBuilt()
    {
        test::StageModel read(test::sampleRead());
        RevealModel& model = finish(read);
        ClosingRead::Options options;
        options.reduceMotion = true;
        RevealServices services;
        services.sleeper = &read.sleeper;
        ClosingRead closing(model, 1100, {1100, 860}, options, services);
        // The test has not waited for the exhibits, so the page has to stand without its plate at
        // first and take it in when the event loop delivers it.
        QVERIFY(!closing.exhibitPlate());
        QTRY_VERIFY_WITH_TIMEOUT(closing.exhibitPlate(), test::stateTimeoutMs);
        QCOMPARE(closing.exhibitChapter(), 10);
        // Reads as an implication: if the report holds a question response, the block must not be
        // hidden. Without a response either state passes.
        QVERIFY(!closing.question()->isHidden() || !model.report()->questionResponse);
        closing.resize(1100, 860);
        closing.show();
        QTest::qWait(0);
        test::saveSnapshot(closing.grab().toImage(), QStringLiteral("reveal-closing"));
    }
};

QV_TEST_CLASS(ClosingReadTest)
#include "ClosingReadTest.moc"
