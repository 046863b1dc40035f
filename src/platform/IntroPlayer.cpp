/*
 * Ties the abstract player to its QtMultimedia implementation, so callers needn't name it.
 */
#include "platform/IntroPlayer.h"

#include "platform/MediaIntroPlayer.h"

namespace qv {

IntroPlayer::~IntroPlayer() = default;

std::unique_ptr<IntroPlayer> IntroPlayer::makeDefault()
{
    return std::make_unique<MediaIntroPlayer>();
}

} // namespace qv
