/*
 * Drives SignalLabState with fake time: which signals start out selected, what counts as a change,
 * when the reveal plays and for how long, and how the background summaries arrive. make() hands
 * each state the fixture's clock, sleeper and scratch settings, which init() renews before every
 * test. The reveal moves on as the event loop turns, so a test calls start(), then processEvents()
 * or finishPlaying(), and reads progress() and playing() in between. The states are local to their
 * tests, so they are gone before cleanup() lets the last sleeps end.
 */
#include "FakeTime.h"
#include "LabFixtures.h"
#include "ScratchSettings.h"
#include "TestRegistry.h"

#include "core/signallab/SignalLabState.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

using namespace qv;
using namespace qv::test;

// Qt Test stores data columns by meta-type, so both types are declared as such. The macro belongs
// at global scope, ahead of the anonymous namespace.
Q_DECLARE_METATYPE(std::optional<QStringList>)
Q_DECLARE_METATYPE(QList<qv::SignalLabMath::Side>)

namespace {

// Eight labels, two more than the six an initial selection may hold, so that selectionRule() can
// see the cut.
const QStringList kLabels {QStringLiteral("emotion.affection"), QStringLiteral("emotion.joy"),
    QStringLiteral("act.reassure"), QStringLiteral("act.apologize"), QStringLiteral("act.repair_attempt"),
    QStringLiteral("Plans"), QStringLiteral("Jokes"), QStringLiteral("Questions")};

// 30 days, every label counted on every day, with the given turning points.
SignalLabData labOf(const QStringList& labels, const QList<SignalLabData::TurningPoint>& turns = {}, int days = 30)
{
    // Label i gets 1 + i a day in the first list and 2 in the second: over 30 days Plans, at index
    // 5, adds up to 180 and 60. The map sorts by label, so it does not keep the order of the list
    // passed in.
    QMap<QString, LabCounts> counts;
    for (qsizetype i = 0; i < labels.size(); ++i)
        counts.insert(labels[i], {repeated(1 + i, days), repeated(2, days)});
    return labData(consecutiveDays(QDate(2024, 1, 1), days), repeated(10, days), repeated(10, days), counts, turns);
}

// Runs the event loop until the reveal stops, one fake tick a turn.
void finishPlaying(SignalLabState& state)
{
    // The limit on turns keeps a reveal that never ends from hanging the run; the loop then
    // returns with playing() still true.
    for (int turn = 0; turn < 10'000 && state.playing(); ++turn)
        QCoreApplication::processEvents();
}

} // namespace

class SignalLabStateTest : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the sleeper goes before the clock it was given.
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<FakeSleeper> m_sleeper;
    std::unique_ptr<ScratchSettings> m_settings;

    std::unique_ptr<SignalLabState> make(SignalLabData data, SignalLabInputs inputs = {})
    {
        // The state works with objects the fixture owns, so it has to be gone before init()
        // replaces them for the next test.
        return std::make_unique<SignalLabState>(
            std::move(data), std::move(inputs), *m_clock, *m_sleeper, m_settings->settings());
    }

private Q_SLOTS:
    void init()
    {
        // The old scratch store goes first, so the new one is the store in use.
        m_settings.reset();
        m_clock = std::make_unique<ManualClock>();
        // Made after the clock because it takes the clock's address. Its sleeps move that clock
        // on, which lets aChangeReplaysOverTheChangeDuration() measure time with monotonic().
        m_sleeper = std::make_unique<FakeSleeper>(m_clock.get());
        m_settings = std::make_unique<ScratchSettings>();
    }

    void selectionRule_data()
    {
        QTest::addColumn<std::optional<QStringList>>("initial");
        QTest::addColumn<QStringList>("expected");
        // Built without make(): Qt Test calls a data slot before init() runs for its rows, so the
        // fixture's clock and settings cannot be relied on here.
        const SignalLabData data = labOf(kLabels);
        QTest::newRow("no initial signals: the defaults") << std::optional<QStringList>() << data.defaultSignals();
        QTest::newRow("only unknown labels: the defaults")
            << std::optional<QStringList>({QStringLiteral("nope"), QStringLiteral("gone")}) << data.defaultSignals();
        QTest::newRow("eight present: the first six in order")
            << std::optional<QStringList>(kLabels) << kLabels.mid(0, 6);
        // The known labels keep the order asked for, Questions before emotion.joy.
        QTest::newRow("an unknown label takes no place")
            << std::optional<QStringList>({QStringLiteral("nope"), kLabels[7], kLabels[1]})
            << QStringList {kLabels[7], kLabels[1]};
    }
    void selectionRule()
    {
        QFETCH(std::optional<QStringList>, initial);
        QFETCH(QStringList, expected);
        SignalLabInputs inputs;
        inputs.initialSignals = initial;
        const auto state = make(labOf(kLabels), inputs);
        QCOMPARE(state->selected(), expected);
    }

    void changeKeyFollowsWindowSideSmoothingAndOrder()
    {
        const auto state = make(labOf(kLabels));
        state->setSelected({kLabels[0], kLabels[1]});
        // The key joins preset, side, smoothing and labels with bars; a fresh state gives all,
        // both and true for the first three.
        QCOMPARE(state->changeKey(), QStringLiteral("all|both|true|emotion.affection,emotion.joy"));
        state->setSelected({kLabels[1], kLabels[0]});
        state->setSide(QStringLiteral("you"));
        state->setPreset(QStringLiteral("last_week"));
        state->setSmoothed(false);
        QCOMPARE(state->changeKey(), QStringLiteral("last_week|you|false|emotion.joy,emotion.affection"));
        const QString before = state->changeKey();
        // Overlays, focus, hover and the sheet stay out of the key. This agrees with
        // changesThatDoNotReplay(), where the first three start no reveal.
        state->toggleOverlay(SignalLabState::silencesOverlay);
        state->setFocus(kLabels[1]);
        state->setHover(1.0);
        state->setSheetOpen(true);
        QCOMPARE(state->changeKey(), before);
    }

    void sidesChooseLines_data()
    {
        QTest::addColumn<QString>("side");
        QTest::addColumn<QList<SignalLabMath::Side>>("sides");
        using S = SignalLabMath::Side;
        QTest::newRow("both, the user's first") << QStringLiteral("both") << QList<S> {S::you, S::partner};
        QTest::newRow("you") << QStringLiteral("you") << QList<S> {S::you};
        QTest::newRow("partner") << QStringLiteral("partner") << QList<S> {S::partner};
        QTest::newRow("anything else is the other person") << QStringLiteral("x") << QList<S> {S::partner};
    }
    void sidesChooseLines()
    {
        QFETCH(QString, side);
        QFETCH(QList<SignalLabMath::Side>, sides);
        const auto state = make(labOf(kLabels));
        state->setSide(side);
        QCOMPARE(state->sides(), sides);
        // There is one line for each pair of signal and side, so showing both sides doubles the
        // count.
        QCOMPARE(state->series().size(), state->selected().size() * sides.size());
    }

    void introPlaysOnceOnTheMonotonicClock()
    {
        const auto state = make(labOf(kLabels));
        QCOMPARE(state->progress(), 0.0);
        state->start();
        QVERIFY(state->playing());
        // The wall clock jumping a day neither ends nor jumps the reveal.
        m_clock->setNow(m_clock->now().addDays(1));
        QCoreApplication::processEvents();
        QVERIFY(state->playing());
        // A day is far longer than the 7.4 seconds of the intro, so if the wall clock counted,
        // progress would already be 1.
        QVERIFY(state->progress() < 0.01);
        finishPlaying(*state);
        QCOMPARE(state->progress(), 1.0);
        QVERIFY(!state->playing());
        const auto elapsed = m_sleeper->total();
        // Time passes in whole ticks and the intro ends at the first tick that reaches 7400 ms, so
        // it may run over by less than one tick.
        QVERIFY(elapsed >= std::chrono::milliseconds(7400));
        QVERIFY(elapsed < std::chrono::milliseconds(7400 + SignalLabState::tickMs));
        QVERIFY(std::all_of(m_sleeper->sleeps().begin(), m_sleeper->sleeps().end(),
            [](auto d) { return d == std::chrono::milliseconds(SignalLabState::tickMs); }));

        // Cleared so that a sleep found below can only come from the second start().
        m_sleeper->clear();
        state->start();
        QVERIFY(!state->playing());
        QVERIFY(m_sleeper->sleeps().empty());
    }

    void cleanup()
    {
        // A sleep of a stopped reveal still ends on the next turn: let it, while its sleeper lives.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // Goes only after the turns above. The reset in init() then meets an empty pointer, which
        // does no harm.
        m_settings.reset();
    }

    void aChangeReplaysOverTheChangeDuration()
    {
        const auto state = make(labOf(kLabels));
        state->start();
        // One turn gets the intro under way, so the change below interrupts a reveal that is
        // already running.
        QCoreApplication::processEvents();
        state->setSide(QStringLiteral("you"));
        QVERIFY(state->playing());
        QCOMPARE(state->progress(), 0.0);
        // Read after the change, so time the intro has used is left out; the sleeper's total would
        // include it.
        const auto from = m_clock->monotonic();
        finishPlaying(*state);
        const auto took = m_clock->monotonic() - from;
        QVERIFY(took >= std::chrono::milliseconds(3800));
        QVERIFY(took < std::chrono::milliseconds(3800 + SignalLabState::tickMs));
    }

    void changesThatDoNotReplay()
    {
        const auto state = make(labOf(kLabels));
        state->setPreset(QStringLiteral("last_week"));
        QVERIFY2(!state->playing(), "a change before the lab is first shown does not replay");
        state->start();
        finishPlaying(*state);
        state->toggleOverlay(SignalLabState::silencesOverlay);
        state->setFocus(kLabels[0]);
        state->setHover(5.0);
        QVERIFY(!state->playing());
        QCOMPARE(state->progress(), 1.0);
    }

    void reduceMotionShowsTheWholeChart()
    {
        // Set before the state is made, so that both the first showing and the later smoothing
        // change happen with motion reduced.
        m_settings->settings().setReduceMotion(true);
        const auto state = make(labOf(kLabels));
        state->start();
        QCOMPARE(state->progress(), 1.0);
        QVERIFY(!state->playing());
        state->setSmoothed(false);
        QCOMPARE(state->progress(), 1.0);
        QVERIFY(!state->playing());
    }

    void startsFinished()
    {
        SignalLabInputs inputs;
        inputs.startsFinished = true;
        const auto state = make(labOf(kLabels), inputs);
        QCOMPARE(state->progress(), 1.0);
        QVERIFY(state->seen());
        // The summaries are there straight after construction, with no turn of the event loop,
        // unlike in summariesArriveInTheBackground().
        QCOMPARE(state->sparklines().size(), kLabels.size());
        // The lab has 30 days, so the volume does not hold one value a day.
        QCOMPARE(state->volume().size(), 120);
        state->start();
        QVERIFY(!state->playing());
        state->setPreset(QStringLiteral("first_week"));
        QVERIFY(state->playing());
        finishPlaying(*state);
        // Nothing slept before the preset change, so the sleeper's total is the length of the
        // replay alone.
        QVERIFY(m_sleeper->total() >= std::chrono::milliseconds(3800));
    }

    void replayRestartsTheIntroOnTheNextTurn()
    {
        const auto state = make(labOf(kLabels));
        state->start();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(state->progress() > 0);
        state->replay();
        // replay() first shows the whole chart and starts from zero only on the next turn, so
        // playing() is still false right after the call.
        QCOMPARE(state->progress(), 1.0);
        QVERIFY(!state->playing());
        QCoreApplication::processEvents();
        QVERIFY(state->playing());
        QVERIFY(state->progress() < 0.01);
    }

    void turningPointsDecideTheFirstOverlays()
    {
        const auto plain = make(labOf(kLabels));
        QVERIFY(plain->overlays().isEmpty());
        // Turned on by hand to show that start() takes both away again when the lab has no turning
        // points.
        plain->setOverlays({SignalLabState::phasesOverlay, SignalLabState::turnsOverlay});
        plain->start();
        QVERIFY2(plain->overlays().isEmpty(), "phases and turns go again at each appearance without turning points");

        // 10 January lies within the 30 days that labOf() counts from 1 January.
        const SignalLabData::TurningPoint turn {
            utcMs(QDate(2024, 1, 10)), SignalLabData::TurningPoint::Direction::strain};
        const auto turning = make(labOf(kLabels, {turn}));
        // A single turning point is enough to have both overlays on before start() is called.
        QCOMPARE(turning->overlays(), (QSet<QString> {SignalLabState::phasesOverlay, SignalLabState::turnsOverlay}));
    }

    void removingEveryChipAndShowingAgainRestoresTheSelection()
    {
        const auto state = make(labOf(kLabels));
        const QStringList first = state->selected();
        // The initial selection is read before this line, since afterwards there would be nothing
        // to compare with. start() answers an empty selection by putting the initial one back.
        state->setSelected({});
        state->start();
        QCOMPARE(state->selected(), first);
    }

    void summariesArriveInTheBackground()
    {
        const auto state = make(labOf(kLabels));
        QSignalSpy arrived(state.get(), &SignalLabState::summariesChanged);
        state->start();
        // The event loop has not turned since start(), so the result cannot have been delivered
        // yet; wait() below turns it.
        QVERIFY(state->sparklines().isEmpty());
        QVERIFY(arrived.wait(stateTimeoutMs));
        QCOMPARE(state->sparklines().size(), kLabels.size());
        QCOMPARE(state->volume().size(), 120);
    }

    void aNewDataSetStartsAfresh()
    {
        const auto state = make(labOf(kLabels));
        QSignalSpy arrived(state.get(), &SignalLabState::summariesChanged);
        state->start();
        state->setPreset(QStringLiteral("last_week"));
        state->setFocus(kLabels[0]);
        // The newer data set arrives while the old one's summaries are still being made.
        const SignalLabData newer = labOf(kLabels.mid(5), {}, 12);
        state->setData(newer);
        QCOMPARE(state->preset(), QStringLiteral("all"));
        QCOMPARE(state->focus(), std::nullopt);
        QCOMPARE(state->selected(), newer.defaultSignals());
        QVERIFY(!state->seen());
        QVERIFY(!state->playing());
        QVERIFY(state->sparklines().isEmpty());
        // Lets the old work finish, then gives its result a turn in which to arrive. Without both
        // steps, a count of 0 could just mean that the result was still on its way.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(arrived.count(), 0);
        QVERIFY2(state->sparklines().isEmpty(), "the old data set's sparklines are dropped");
        // No summaries came for the new data set on their own, so it takes another start() to get
        // them, one for each of its three labels.
        state->start();
        QVERIFY(arrived.wait(stateTimeoutMs));
        QCOMPARE(state->sparklines().size(), 3);
    }

    void moreLinesThanTheLiveLimitShowAtOnce()
    {
        // Nineteen lines cannot come from the lab's own controls; a caller's selection can give them.
        const QStringList many {QStringLiteral("repair.reject"), QStringLiteral("repair.accept"),
            QStringLiteral("emotion.anger"), QStringLiteral("emotion.disgust"), QStringLiteral("emotion.contempt"),
            QStringLiteral("act.refuse"), QStringLiteral("act.accuse"), QStringLiteral("act.criticize"),
            QStringLiteral("act.joke_sarcasm"), QStringLiteral("harm.criticism")};
        const auto state = make(labOf(many));
        state->start();
        QCoreApplication::processEvents();
        state->setSelected(many);
        // Ten labels on two sides make 20 lines. setSelected() keeps all ten, although
        // selectionRule() shows initial signals being cut to six.
        QCOMPARE(state->series().size(), 20);
        // The intro was under way, so going over the limit also ends a reveal that is already
        // running.
        QVERIFY(!state->playing());
        QCOMPARE(state->progress(), 1.0);
    }
};

QV_TEST_CLASS(SignalLabStateTest)
#include "SignalLabStateTest.moc"
