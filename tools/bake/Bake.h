// The whole bake: reads art/, writes every atlas and sound under the output folder at its
// resource path (Atlases/<Name>.png|json, Audio/<path>.ogg), then "bake-manifest.txt" (every
// name and file, written last: the build uses it as the bake's stamp).
#pragma once

#include <string>
#include <vector>

#include "Atlas.h"
#include "Music.h"
#include "Synth.h"

namespace gf::bake {

struct BakeOptions {
    std::string artDir;
    std::string outDir;
    int jobs = 0;                       // 0: one per hardware thread
    std::vector<std::string> only;      // job names to run (empty: all); see JobNames()
};

struct BakeResult {
    size_t bytes = 0;
    std::vector<std::string> files;     // relative to outDir, sorted
    std::vector<std::string> names;     // every sprite, clip and sound resource name, sorted
};

// Runs the bake; throws BakeError (message starts with "<file>:<line>:") on a malformed source.
BakeResult RunBake(const BakeOptions& options);

// Names of the bake's jobs ("atlas Env_Grass", "sound sfx_coinpickup", "song Grass", ...).
std::vector<std::string> JobNames(const std::string& artDir);

// In-memory builders used by the bake, the contact sheet and the tests.
std::vector<Atlas> BuildAllAtlases(const std::string& artDir, const std::vector<std::string>& only = {});
SourceFile LoadEnvironment(const std::string& artDir, const std::string& name);

// Writes a PNG sheet of every sprite of environment `env` (its set, background and the common
// pieces) followed by every character's frames, row by row, on a checkerboard.
void WriteContactSheet(const std::string& artDir, const std::string& env, const std::string& outPng);

// art/MANIFEST.md text: every sprite, clip and sound with its use.
std::string ManifestMarkdown(const std::string& artDir);

}  // namespace gf::bake
