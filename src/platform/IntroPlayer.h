#pragma once

// Plays the reveal's intro clip once, without sound, and hands each decoded picture to whoever paints
// it. `ended` is emitted when the clip has played to its end; a clip that cannot be fetched or decoded
// emits nothing at all (the painter's own fallback ends the intro). Tests use a fake of their own.

#include <functional>
#include <memory>

#include <QImage>
#include <QObject>
#include <QUrl>

namespace qv {

class IntroPlayer : public QObject
{
    Q_OBJECT

public:
    using Factory = std::function<std::unique_ptr<IntroPlayer>()>;

    using QObject::QObject;
    ~IntroPlayer() override;

    // Starts playing `url` from its beginning.
    virtual void play(const QUrl& url) = 0;
    // Pauses for good; nothing is emitted afterwards.
    virtual void stop() = 0;

    // The player of the running system: QtMultimedia, muted, played once.
    static std::unique_ptr<IntroPlayer> makeDefault();

Q_SIGNALS:
    void frameReady(const QImage& frame);
    void ended();
};

} // namespace qv
