/*
 * Checks the bar that steps through a read, with its buttons, its keys and the card that lists
 * those keys. Most tests build a Bar, which puts real controls into an active window over a
 * StageModel. They then send keys to the window or clicks to the buttons, and compare the model's
 * beat, stage and autoplay with the texts that the bar shows. The label test paints a single
 * button without a window or a model.
 */
#include "Snapshot.h"
#include "TestRegistry.h"
#include "TwoDirections.h"

#include "../stage/StageModelFixture.h"

#include "ui/design/FocusMark.h"
#include "ui/reveal/RevealButton.h"
#include "ui/reveal/RevealControls.h"
#include "ui/reveal/ShortcutsCard.h"

#include <QBoxLayout>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using namespace qv;
using Stage = RevealModel::Stage;

namespace {

// The bar in a shown, active window of its own, as the player holds it.
struct Bar
{
    // The order of the members matters: they are destroyed in reverse, so the window goes first
    // and takes the controls, its child, with it while the model they refer to is still alive.
    test::StageModel read;
    QWidget window;
    RevealControls* controls;

    explicit Bar(const test::PreparedRead& prepared, bool reduceMotion = false)
        : read(prepared)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addStretch(1);
        controls = new RevealControls(*read.model, 1000, reduceMotion, &window);
        layout->addWidget(controls);
        window.resize(1000, 200);
        window.show();
        // Window shortcuts answer in the active window, so the constructor activates this one and
        // waits for it before a test sends its first key.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window, qv::test::stateTimeoutMs));
    }

    RevealModel& model() { return *read.model; }
    // Goes to the window and not to a button, so what answers is the bar's own handling of the
    // key.
    void key(Qt::Key key) { QTest::keyClick(&window, key); }
};

} // namespace

class RevealControlsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first scene has two beats. On beat 0 there is nothing to go back to, so the button is
    // disabled and drawn at 0.35, and Left changes nothing. Right and Return both step to beat 1,
    // and from there Left and the button both return to beat 0.
    void previousAndTheLeftArrowWaitForASecondBeat()
    {
        Bar bar(test::preparedRead({{2, 3000, false}, {1, 3000, false}}));
        QVERIFY(!bar.controls->previousButton()->isEnabled());
        QCOMPARE(bar.controls->previousButton()->faceOpacity(), 0.35);
        bar.key(Qt::Key_Left);
        QCOMPARE(bar.model().beatIndex(), 0);
        bar.key(Qt::Key_Right);
        QCOMPARE(bar.model().beatIndex(), 1);
        QVERIFY(bar.controls->previousButton()->isEnabled());
        bar.key(Qt::Key_Left);
        QCOMPARE(bar.model().beatIndex(), 0);
        bar.key(Qt::Key_Return);
        QCOMPARE(bar.model().beatIndex(), 1);
        QTest::mouseClick(bar.controls->previousButton(), Qt::LeftButton);
        QCOMPARE(bar.model().beatIndex(), 0);
        // The position counts scenes and not beats, so it read the same on the other beat: the
        // first of two scenes.
        QCOMPARE(bar.controls->positionShown(), QStringLiteral("Insight 1 of 2"));
    }

    void spaceCyclesAutoplayAndAStepLiftsThePause_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("right arrow") << int(Qt::Key_Right);
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("skip") << int(Qt::Key_S);
    }
    // The first Space turns autoplay on and the second pauses it. Any of the three stepping keys
    // then lifts the pause but leaves autoplay running, so the status goes back to "Autoplay on"
    // and not to "Manual pacing".
    void spaceCyclesAutoplayAndAStepLiftsThePause()
    {
        QFETCH(int, step);
        Bar bar(test::preparedRead({{2, 3000, false}, {1, 3000, false}}));
        QCOMPARE(bar.controls->statusShown(), QStringLiteral("Manual pacing"));
        QVERIFY(bar.controls->pauseButton()->isHidden());
        bar.key(Qt::Key_Space);
        QVERIFY(bar.model().autoplay());
        QCOMPARE(bar.controls->statusShown(), QStringLiteral("Autoplay on"));
        QCOMPARE(bar.controls->autoplayButton()->text(), QStringLiteral("Autoplay on"));
        QVERIFY(bar.controls->autoplayButton()->isActive());
        QVERIFY(!bar.controls->pauseButton()->isHidden());
        QCOMPARE(bar.controls->pauseButton()->text(), QStringLiteral("Pause"));
        bar.key(Qt::Key_Space);
        QCOMPARE(bar.controls->statusShown(), QStringLiteral("Paused"));
        QCOMPARE(bar.controls->pauseButton()->text(), QStringLiteral("Resume"));
        bar.key(Qt::Key(step));
        QVERIFY(!bar.model().isPaused());
        QCOMPARE(bar.controls->statusShown(), QStringLiteral("Autoplay on"));
        // Switching autoplay off by its button removes the pause button.
        QTest::mouseClick(bar.controls->autoplayButton(), Qt::LeftButton);
        QCOMPARE(bar.controls->statusShown(), QStringLiteral("Manual pacing"));
        QVERIFY(bar.controls->pauseButton()->isHidden());
    }

    // While motion is reduced, Space is refused just as the disabled button is. Lifting the
    // setting on the live bar brings back the usual tooltip, and the next Space works without the
    // bar being built again.
    void reducedMotionKeepsAutoplayOff()
    {
        Bar bar(test::preparedRead({{1, 3000, false}}), true);
        QVERIFY(!bar.controls->autoplayButton()->isEnabled());
        QCOMPARE(
            bar.controls->autoplayButton()->toolTip(), QStringLiteral("Autoplay stays off while Reduce Motion is on."));
        bar.key(Qt::Key_Space);
        QVERIFY(!bar.model().autoplay());
        bar.controls->setReduceMotion(false);
        QCOMPARE(bar.controls->autoplayButton()->toolTip(), RevealControls::autoplayHelp);
        bar.key(Qt::Key_Space);
        QVERIFY(bar.model().autoplay());
    }

    void continueFollowsTheMovement()
    {
        Bar bar(test::preparedRead({{2, 3000, false}, {1, 3000, false}}));
        QStringList labels;
        QList<Stage> stages;
        // The label is read before the click, so it names the step that the click is about to
        // take. The first scene has two beats and gives "Continue" between them, then one label
        // for each move to the chart, the insight and the next scene. The second has one beat, so
        // "Continue" does not appear again.
        while (bar.model().phase().is(RevealModel::Phase::Kind::playing)) {
            labels << bar.controls->continueButton()->text();
            stages << bar.model().stage();
            QTest::mouseClick(bar.controls->continueButton(), Qt::LeftButton);
        }
        QCOMPARE(labels,
            (QStringList {QStringLiteral("Continue"), QStringLiteral("Explore this finding"),
                QStringLiteral("Read the interpretation"), QStringLiteral("Next chapter"),
                QStringLiteral("Explore this finding"), QStringLiteral("Read the interpretation"),
                QStringLiteral("Finish the reveal")}));
        // S in the chart movement goes to the insight; in the insight it restarts its reading time.
        bar.model().replay();
        // Two steps from the start reach the chart: the first goes to beat 1 and the second leaves
        // the black screen.
        bar.key(Qt::Key_Right);
        bar.key(Qt::Key_Right);
        QCOMPARE(bar.model().stage(), Stage::chart);
        bar.key(Qt::Key_S);
        QCOMPARE(bar.model().stage(), Stage::insight);
        // Four seconds go by in the insight, so a restarted clock gives a later start time.
        // Without them the old and new times could be equal.
        bar.read.advanceSeconds(4);
        const QDateTime before = bar.model().clockStartedAt();
        bar.key(Qt::Key_S);
        QCOMPARE(bar.model().stage(), Stage::insight);
        QVERIFY(bar.model().clockStartedAt() > before);
    }

    // The keys belong to the bar: hiding it silences them although the window stays active, and
    // showing it again brings them back.
    void keysAnswerOnlyWhileTheBarIsShown()
    {
        Bar bar(test::preparedRead({{2, 3000, false}}));
        bar.controls->hide();
        bar.key(Qt::Key_Right);
        QCOMPARE(bar.model().beatIndex(), 0);
        bar.controls->show();
        bar.key(Qt::Key_Right);
        QCOMPARE(bar.model().beatIndex(), 1);
    }

    // A key acts once. A click leaves no mark behind, so the window keeps its keys and Return steps
    // on once; on a button the keyboard was put on, the key presses that button alone: the window's
    // Return does not step on again, nor its Space start autoplay.
    void aKeyActsOnce_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        // Enter carries the keypad modifier, as it does when it comes from the numeric pad, so a
        // match on the bare key alone would miss it.
        QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    }
    void aKeyActsOnce()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        // Six beats leave room for the steps to beats 1, 2 and 3 within one scene, so a key that
        // acted twice would show as a beat too many.
        Bar bar(test::preparedRead({{6, 3000, false}}));
        RevealButton* next = bar.controls->continueButton();
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(bar.model().beatIndex(), 1);
        QVERIFY(!VitrelUI::FocusMark::shows(next));
        bar.key(Qt::Key_Return);
        QCOMPARE(bar.model().beatIndex(), 2);

        // The click left the focus there, unmarked; Tab comes round to it again.
        next->clearFocus();
        // Giving focus to a widget that already has it sends no focus event. It was therefore
        // cleared first, so that the Tab reason arrives and the mark appears.
        next->setFocus(Qt::TabFocusReason);
        QVERIFY(VitrelUI::FocusMark::shows(next));
        const bool autoplay = bar.model().autoplay();
        QSignalSpy clicks(next, &QAbstractButton::clicked);
        // Through the window, as a key comes: its shortcuts are asked first.
        QTest::keyClick(bar.window.windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // One click and one beat, from 2 to 3, show that the button took the key and the window
        // did not step as well. Autoplay is compared for the Space row, where the window's own
        // shortcut would have switched it.
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(bar.model().beatIndex(), 3);
        QCOMPARE(bar.model().autoplay(), autoplay);
    }

    // A button's label is shaped once per label and font, however often the button is painted as it
    // is pressed, dimmed and switched.
    void aLabelIsShapedOnce_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("primary") << int(RevealButton::Kind::primary) << QStringLiteral("Continue")
                                 << QStringLiteral("arrow.right");
        QTest::newRow("utility switch") << int(RevealButton::Kind::utility) << QStringLiteral("Autoplay") << QString();
        QTest::newRow("a label changing direction at every letter")
            << int(RevealButton::Kind::secondary) << test::alternating(120) << QString();
    }

    void aLabelIsShapedOnce()
    {
        QFETCH(int, kind);
        QFETCH(QString, label);
        QFETCH(QString, symbol);
        RevealButton button(RevealButton::Kind(kind), label, symbol);
        // The button is in no layout, so it is given the size it asks for before it is painted.
        button.resize(button.sizeHint());
        const auto paint = [&button] {
            for (int i = 0; i < 3; ++i)
                button.grab();
        };
        paint();
        button.setDown(true);
        button.setActive(true);
        paint();
        button.setEnabled(false);
        paint();
        // Nine paints have gone by, three as built, three pressed and active, and three disabled,
        // and the label was shaped once in all. A new text is the one change here that calls for a
        // second shaping, which its own three paints then share.
        QCOMPARE(button.shapings(), 1);
        button.setText(QStringLiteral("Replay"));
        paint();
        QCOMPARE(button.shapings(), 2);
    }

    void theCardListsOnlyBoundKeys()
    {
        // The rows are compared whole and in order, so a key added to the card or dropped from it
        // has to be changed here too.
        QCOMPARE(ShortcutsCard::rows(),
            (QList<ShortcutsCard::Row> {{QStringLiteral("→  or  Return"), QStringLiteral("Continue")},
                {QStringLiteral("←"), QStringLiteral("Back")},
                {QStringLiteral("Space"), QStringLiteral("Pause or resume autoplay")},
                {QStringLiteral("S"), QStringLiteral("Skip to the interpretation")}}));
        Bar bar(test::preparedRead({{1, 3000, false}}));
        QTest::mouseClick(bar.controls->keysButton(), Qt::LeftButton);
        QVERIFY(bar.controls->showsKeys());
        QVERIFY(bar.controls->keysCard());
        QVERIFY(bar.controls->keysButton()->isActive());
        test::saveSnapshot(bar.controls->keysCard()->grab().toImage(), QStringLiteral("reveal-keys-card"));
        // Closes the card's window directly and not through the keys button, so the bar has to
        // notice the closing itself, or the button would stay lit with no card open.
        bar.controls->keysCard()->window()->close();
        QVERIFY(!bar.controls->showsKeys());
        QVERIFY(!bar.controls->keysButton()->isActive());
        test::saveSnapshot(bar.window.grab().toImage(), QStringLiteral("reveal-controls"));
    }
};

QV_TEST_CLASS(RevealControlsTest)
#include "RevealControlsTest.moc"
