/*
 * Checks the opening screen against models at different degrees of readiness. The data-driven test
 * hands a model part or all of a prepared read, then compares the steps worked out from the model,
 * the steps the widget shows and the fill it heads for. The other two tests use a model that is
 * given nothing, and cover the headline and the cancel button. Presenting a read also starts work
 * on the thread pool, so the first test drains that before its locals go.
 */
#include "Snapshot.h"
#include "TestRegistry.h"

#include "../stage/StageModelFixture.h"
#include "../stage/StageTestSupport.h"

#include "ui/reveal/RevealOpening.h"
#include "ui/reveal/RevealTextButton.h"

#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::test;
using Step = RevealOpening::Step;

namespace {

using Steps = QList<Step>;

// Labels and order are fixed here and only the ticks vary, so a row also fails if a step is
// reworded or moved.
Steps stepsOf(bool fetched, bool written, bool drawn, bool measured)
{
    return {{QStringLiteral("Fetching the read"), fetched}, {QStringLiteral("Writing your insights"), written},
        {QStringLiteral("Drawing both lines"), drawn}, {QStringLiteral("Measuring the exhibits"), measured}};
}

// How far along a model is: which of its parts a test gives it.
enum class Prepared { nothing, reportAndBeats, exhibitsOnly, everything };

} // namespace

// Lets the enum travel through the test's data columns. The macro has to stand at global scope,
// which is why it comes after the unnamed namespace closes.
Q_DECLARE_METATYPE(Prepared)

class RevealOpeningTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ticksEachStepOnItsOwn_data()
    {
        QTest::addColumn<Prepared>("prepared");
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<double>("fill");
        QTest::newRow("nothing yet") << Prepared::nothing << stepsOf(false, false, false, false) << 0.0;
        // The fill is the share of steps ticked: two of four give 0.5, whichever two they are.
        QTest::newRow("report and beats") << Prepared::reportAndBeats << stepsOf(true, true, false, false) << 0.5;
        // The exhibits' background build ticks its step whatever the steps before it say.
        QTest::newRow("exhibits without beats or lines")
            << Prepared::exhibitsOnly << stepsOf(true, false, false, true) << 0.5;
        QTest::newRow("everything") << Prepared::everything << stepsOf(true, true, true, true) << 1.0;
    }
    void ticksEachStepOnItsOwn()
    {
        QFETCH(Prepared, prepared);
        QFETCH(Steps, steps);
        QFETCH(double, fill);

        ScratchSettings settings;
        ManualClock clock;
        FakeSleeper sleeper(&clock);
        RevealModel model(QStringLiteral("job-1"), ReportAPI(), clock, sleeper, settings.settings());
        RevealOpening opening(model, 1000);
        // The widget is built before the model is given anything, so the later comparison shows
        // that it follows the model's changes.
        QCOMPARE(opening.shownSteps(), stepsOf(false, false, false, false));

        if (prepared == Prepared::reportAndBeats) {
            // This branch does not wait for exhibits, as its row expects the measuring step to be
            // still unticked.
            const test::PreparedRead read = test::preparedRead({{2, 3000, false}, {1, 3000, false}});
            model.present(read.job, read.presentation, 0);
        } else if (prepared != Prepared::nothing) {
            test::PreparedRead read = test::sampleRead();
            // Takes out the beats and the line playbacks but leaves the rest of the read, so the
            // second and third steps stay unticked while the exhibits can still be built. The
            // playbacks are reset in place, which keeps their list at its length.
            if (prepared == Prepared::exhibitsOnly) {
                for (auto& beats : read.presentation.blackoutBeats)
                    beats.clear();
                read.presentation.blackoutBeats.clear();
                for (auto& playback : read.presentation.signalPlaybacks)
                    playback.reset();
            }
            model.present(read.job, read.presentation, 0);
            // The exhibits arrive from the background, so the steps can be compared only once
            // there are scenes.
            QTRY_VERIFY_WITH_TIMEOUT(!model.exhibits().scenes.empty(), stateTimeoutMs);
        }
        QCOMPARE(RevealOpening::steps(model), steps);
        QCOMPARE(opening.shownSteps(), steps);
        QCOMPARE(opening.fillTarget(), fill);
        // Lets pool work finish and its posted events be handled while the model and the widget
        // still exist; both are destroyed on return.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    void headlineIsTheLoadingNoteOrTheDefault()
    {
        ScratchSettings settings;
        RevealModel model(
            QStringLiteral("job-1"), ReportAPI(), Clock::system(), Sleeper::system(), settings.settings());
        RevealOpening opening(model, 1000);
        // Nothing was loaded, so there is no loading note and both the widget and the static
        // function give the default.
        QCOMPARE(opening.headlineText(), QStringLiteral("Reading the whole thread back"));
        QCOMPARE(RevealOpening::headline(model), QStringLiteral("Reading the whole thread back"));
        opening.resize(1000, 700);
        opening.show();
        test::saveSnapshot(opening.grab().toImage(), QStringLiteral("reveal-opening"));
    }

    void cancelAsksToCloseAtOnce()
    {
        ScratchSettings settings;
        RevealModel model(
            QStringLiteral("job-1"), ReportAPI(), Clock::system(), Sleeper::system(), settings.settings());
        RevealOpening opening(model, 800);
        QSignalSpy close(&opening, &RevealOpening::closeRequested);
        QCOMPARE(opening.cancelButton()->focusPolicy(), Qt::StrongFocus);
        QTest::mouseClick(opening.cancelButton(), Qt::LeftButton);
        // Counted straight after the click with no wait, so the request must be sent during the
        // click itself.
        QCOMPARE(close.count(), 1);
    }
};

QV_TEST_CLASS(RevealOpeningTest)
#include "RevealOpeningTest.moc"
