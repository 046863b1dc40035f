/*
 * Picks what the views use for time and events: whatever was handed in comes first, and the system
 * clock, system sleeper or shared signed-in sender stands in otherwise.
 */
#include "ui/reveal/RevealServices.h"

#include "core/util/Clock.h"

namespace qv {

Clock& RevealServices::clockOrSystem() const
{
    return clock ? *clock : Clock::system();
}

Sleeper& RevealServices::sleeperOrSystem() const
{
    return sleeper ? *sleeper : Sleeper::system();
}

void RevealServices::send(AppAnalytics::Cinematic event, std::optional<int> sceneIndex, const QString& visual) const
{
    if (track)
        track(event, sceneIndex, visual);
    else
        AppAnalytics::track(event, sceneIndex, AppAnalytics::Access::signedIn, visual);
}

} // namespace qv
