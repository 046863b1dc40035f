#pragma once

// A reveal model on a manual clock, presented with a read made to order, for the stage's view tests;
// and a fake intro player that the test drives.

#include "../../core/reveal/RevealFixtures.h"

#include "FakeTime.h"
#include "HeldPool.h"
#include "ScratchSettings.h"

#include "core/report/ReportAPI.h"
#include "core/reveal/RevealModel.h"
#include "platform/IntroPlayer.h"

#include <memory>

#include <QCoreApplication>
#include <QThreadPool>

namespace qv::test {

struct StageModel
{
    ScratchSettings settings;
    ManualClock clock;
    FakeSleeper sleeper {&clock};
    std::unique_ptr<RevealModel> model;

    explicit StageModel(const PreparedRead& read, qint64 startAt = 0)
        : model(
            std::make_unique<RevealModel>(QStringLiteral("job-1"), ReportAPI(), clock, sleeper, settings.settings()))
    {
        // Held, the background builds are still running when the presentation awaits them, so they
        // come back through the event loop however busy the machine: until a test waits, the model
        // shows the read as presented.
        const HeldPool held;
        model->present(read.job, read.presentation, startAt);
    }

    // Lets the background exhibit build and every pending wait finish before the model goes.
    ~StageModel()
    {
        model.reset();
        QThreadPool::globalInstance()->waitForDone();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    void advanceSeconds(double s) { clock.advance(std::chrono::milliseconds(qint64(s * 1000))); }
};

// The built-in sample report, presented at `scene`, with its exhibits delivered.
inline PreparedRead sampleRead()
{
    PreparedRead read;
    read.job = ReportAPI::sample();
    read.presentation = RevealPresentation::prepare(*read.job.report, read.job.metrics);
    return read;
}

class FakeIntroPlayer : public IntroPlayer
{
public:
    struct State
    {
        QUrl played;
        bool stopped = false;
        FakeIntroPlayer* live = nullptr;
    };

    explicit FakeIntroPlayer(std::shared_ptr<State> state)
        : state_(std::move(state))
    {
        state_->live = this;
    }
    ~FakeIntroPlayer() override { state_->live = nullptr; }

    void play(const QUrl& url) override { state_->played = url; }
    void stop() override { state_->stopped = true; }

    void finishClip() { Q_EMIT ended(); }
    void showFrame(const QImage& image) { Q_EMIT frameReady(image); }

    static IntroPlayer::Factory factory(std::shared_ptr<State> state)
    {
        return [state] { return std::unique_ptr<IntroPlayer>(new FakeIntroPlayer(state)); };
    }

private:
    std::shared_ptr<State> state_;
};

} // namespace qv::test
