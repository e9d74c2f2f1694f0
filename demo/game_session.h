// A short session of the model game: skill experience, a level-up, perk points, enchanting.
#pragma once

#include "modelgame/layout.h"

namespace demo {

// Plays the session on the laid-out model and prints what the game's routines did.
void PlaySession(const modelgame::ModelLayout& layout);

}  // namespace demo
