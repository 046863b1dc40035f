#pragma once

// The intro clip behind the first words of the reveal: the clip, graded a little warmer and slightly
// enlarged, filling the widget, under a darkening layer, a vignette and a top-to-bottom shade. It
// plays once, muted, and the intro ends when the clip reaches its end or 16 seconds after the widget
// was made, whichever comes first; `ended` is emitted once. Destroying the widget stops the player and
// the fallback without ending the intro. Clicks pass through to the stage beneath.
//
// The clip's address is the product site's plus "/assets/quorvel/intro1.mp4"; the environment
// variable QV_INTRO_CLIP may name a local file or another address instead, for trying it out.

#include "core/util/Cancellation.h"
#include "platform/IntroPlayer.h"

#include <chrono>
#include <memory>

#include <QImage>
#include <QUrl>
#include <QWidget>

namespace qv {

class Sleeper;

// Where the intro clip comes from and how its fallback waits; tests pass a fake player and sleeper.
struct IntroServices
{
    IntroPlayer::Factory makePlayer = &IntroPlayer::makeDefault;
    Sleeper* sleeper = nullptr; // the system's when none
};

class IntroVideo : public QWidget
{
    Q_OBJECT

public:
    using Services = IntroServices;

    static constexpr std::chrono::milliseconds fallback {16000};
    static inline const QString clipPath = QStringLiteral("/assets/quorvel/intro1.mp4");

    explicit IntroVideo(const Services& services = Services(), QWidget* parent = nullptr);
    ~IntroVideo() override;

    // The clip's address, built once per process.
    static const QUrl& url();
    // The address for a site base and an override from the environment (empty: none).
    static QUrl urlFor(const QUrl& siteBase, const QString& override);

    // Saturation 1.1 and contrast 1.06, applied to one decoded picture.
    static QImage graded(const QImage& frame);

    bool hasEnded() const { return ended_; }
    bool hasFrame() const { return !frame_.isNull(); }
    IntroPlayer* player() const { return player_.get(); }

Q_SIGNALS:
    // The intro is over: the clip played to its end or the fallback ran out.
    void ended();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void finish();
    void runFallback(Sleeper& sleeper, CancellationToken token);
    // The darkening layers over the clip at the current size, drawn once per size.
    const QImage& shade();

    std::unique_ptr<IntroPlayer> player_;
    CancellationSource fallbackRun_;
    QImage frame_;
    QImage shade_;
    bool ended_ = false;
};

} // namespace qv
