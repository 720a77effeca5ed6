#pragma once
// Generating a world outside a run and writing it as text (the --dump-world tool, the world
// tests and the generation benchmark use it).
//
// The text is one character per cell, top row first, columns from the leftmost to the rightmost
// of the world, followed by a legend. Needs an initialized engine (frames are run headless).
#include <cstdint>
#include <string>
#include <vector>

#include "generation/SingleEnvironmentValues.h"

namespace gf {

class World;

struct WorldGenerationResult {
    bool ok = false;
    int frames = 0;                 // frames the generation routine spanned
    double firstFrameMs = 0.0;      // wall time of the frame the routine started in
    double longestFrameMs = 0.0;    // longest single frame of the routine
    size_t blocks = 0;              // blocks in the grid at the end
};

struct WorldDump {
    // The cell character of a block kind ('.' for an empty cell); see Legend().
    static char CellChar(const class Block* block);
    static std::string Legend();
    static std::string Text(const World& world);

    // Generates a first world of a run (tutorial off, zero point 0) with the given record into
    // World::Instance(), then places the character. A BDifficultyManager is created for it.
    static WorldGenerationResult GenerateFirstWorld(const SingleEnvironmentValues& record, bool tutorial = false);

    // --dump-world FILE: the first world of a run with the first data record; 0 on success,
    // 1 when the file cannot be written.
    static int Run(const std::string& file);
};

}  // namespace gf
