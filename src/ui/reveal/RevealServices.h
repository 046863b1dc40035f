#pragma once

// What the report window's views take from outside: the clock and sleeper that time them (the
// model's own in tests, the system's otherwise), the intro clip's player, and where usage events go.

#include "core/shell/AppAnalytics.h"
#include "ui/stage/IntroVideo.h"

#include <functional>
#include <optional>

#include <QString>

namespace qv {

class Clock;
class QuorvelAPI;
class Sleeper;

struct RevealServices
{
    using Track = std::function<void(AppAnalytics::Cinematic, std::optional<int> sceneIndex, const QString& visual)>;

    Clock* clock = nullptr;
    Sleeper* sleeper = nullptr;
    IntroVideo::Services intro;
    // Sends one usage event; the shared sender when empty.
    Track track;
    // The client of the dossier's service models; the shared one when none is given.
    QuorvelAPI* api = nullptr;

    Clock& clockOrSystem() const;
    Sleeper& sleeperOrSystem() const;
    void send(AppAnalytics::Cinematic event, std::optional<int> sceneIndex, const QString& visual) const;
};

} // namespace qv
