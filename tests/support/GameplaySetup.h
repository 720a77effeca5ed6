#pragma once
// Set-up shared by the tests that play the real "Gameplay" scene.
#include "generation/ChunkGenerator.h"
#include "progression/SaveLoadManager.h"

namespace gf::testing {

// Writes the save of a player past the tutorial, so that the next run starts with the countdown.
// The generator's flag is put back: the scene reads the saved one when it starts.
inline void SavePastTheTutorial() {
    ChunkGenerator::GenerateTutorial = false;
    SaveLoadManager::Save();
    ChunkGenerator::GenerateTutorial = true;
}

}  // namespace gf::testing
