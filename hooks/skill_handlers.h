// The skill experience handlers' helpers that the level-up handlers share.
#pragma once

#include <cstdint>

namespace drav {

// The actor's level through the game's ActorLevelFn (thiscall): AX, zero-extended.
std::uint16_t ReadActorLevel(void* actor);

}  // namespace drav
