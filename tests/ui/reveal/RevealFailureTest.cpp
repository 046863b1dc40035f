#include "Snapshot.h"
#include "TestRegistry.h"

#include "../../core/reveal/HeldSleeper.h"
#include "../stage/StageModelFixture.h"

#include "RunTask.h"
#include "StandInService.h"
#include "core/api/QuorvelAPI.h"
#include "ui/reveal/RevealFailure.h"
#include "ui/reveal/RevealTextButton.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::test;
using Kind = RevealModel::Phase::Kind;

// The failure panel over a model whose job the stand-in service reports as failed, then as one that
// still waits on who is who.
class RevealFailureTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheSentenceAndRetriesOnceIntoTheOpeningScreen()
    {
        StandInService service;
        service.on("GET", "/quorvel/job/job-1",
            StandInReply::json(200, R"({"jobId": "job-1", "status": "failed", "error": "boom"})"));
        QuorvelAPI api(service.baseUrl());
        ScratchSettings settings;
        ManualClock clock;
        HeldSleeper sleeper;
        RevealModel model(QStringLiteral("job-1"), ReportAPI(api), clock, sleeper, settings.settings());
        // The load runs to its end here because the panel's text is taken from the failed phase.
        runTask(model.load());
        QCOMPARE(model.phase().kind, Kind::failed);

        // The sentence is doubled so that it cannot fit on one line at 480 wide, which the height
        // check below depends on.
        const QString long_ = model.phase().message + QStringLiteral(" ") + model.phase().message;
        RevealFailure panel(model, long_, 480);
        panel.resize(480, 400);
        panel.show();
        QCOMPARE(panel.message(), long_);
        QVERIFY(panel.messageLabel()->wordWrap());
        // The mask drops the vertical flags, so only the horizontal alignment is compared.
        QCOMPARE(panel.messageLabel()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        QCOMPARE(panel.messageLabel()->textFormat(), Qt::PlainText);
        // One line cannot pass: with a font height of 16 the label must be taller than 24, which
        // two lines, about 32, are.
        QVERIFY(panel.messageLabel()->height() > panel.messageLabel()->fontMetrics().height() * 1.5);
        saveSnapshot(panel.grab().toImage(), QStringLiteral("reveal-failure"));

        // The retry's first step is the loading phase; a second press finds no failure to retry.
        service.on("GET", "/quorvel/job/job-1",
            StandInReply::json(200, R"({"jobId": "job-1", "status": "awaiting_participants"})"));
        QTest::mouseClick(panel.tryAgainButton(), Qt::LeftButton);
        // Compared at once rather than polled, so the phase must already have changed when the
        // click returns.
        QCOMPARE(model.phase().kind, Kind::loading);
        QTest::mouseClick(panel.tryAgainButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(model.phase().kind, Kind::failed, stateTimeoutMs);
        QCOMPARE(model.phase().message, RevealModel::needsParticipantsSentence);
        // One request from the first load and one from the retry; a second press that got through
        // would make it 3.
        QCOMPARE(service.count("GET", QStringLiteral("/quorvel/job/job-1")), 2);
    }

    void closeLeavesTheModelAlone()
    {
        ScratchSettings settings;
        RevealModel model(
            QStringLiteral("job-1"), ReportAPI(), Clock::system(), Sleeper::system(), settings.settings());
        RevealFailure panel(model, QStringLiteral("Could not load the report."), 800);
        QSignalSpy close(&panel, &RevealFailure::closeRequested);
        // The spy is attached after the model and panel are built, so it counts only what the
        // click causes.
        QSignalSpy phase(&model, &RevealModel::phaseChanged);
        QCOMPARE(panel.closeButton()->focusPolicy(), Qt::StrongFocus);
        QTest::mouseClick(panel.closeButton(), Qt::LeftButton);
        QCOMPARE(close.count(), 1);
        QCOMPARE(phase.count(), 0);
    }
};

QV_TEST_CLASS(RevealFailureTest)
#include "RevealFailureTest.moc"
