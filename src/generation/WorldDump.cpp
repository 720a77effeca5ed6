/*
 * Generates one world outside normal play, measures how long its frames take, and renders the grid
 * as text. The generator runs as a routine, so engine frames are pumped by hand until it finishes
 * or a frame limit is reached. The result stays in the shared World instance, which is where the
 * dump then reads it from.
 */
#include "generation/WorldDump.h"

#include <chrono>

#include "generation/ChunkGenerator.h"
#include "generation/DifficultyManager.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "world/Block.h"
#include "world/EnterableBlock.h"
#include "world/World.h"

namespace gf {

// The kind decides the cast for doors, whose character also shows whether they are locked. The
// final return covers a kind value without a case.
char WorldDump::CellChar(const Block* b) {
    if (!b) return '.';
    switch (b->kind()) {
        case BlockKind::Block: return 'B';
        case BlockKind::Traversable: return '=';
        case BlockKind::Elevator: return 'E';
        case BlockKind::Floating: return '~';
        case BlockKind::Spike: return '^';
        case BlockKind::Turret: return 'T';
        case BlockKind::Breakable: return '#';
        case BlockKind::Crate: return 'C';
        case BlockKind::Enterable: return '?';
        case BlockKind::Door: return static_cast<const DoorBlock*>(b)->locked ? 'D' : 'd';
        case BlockKind::Portal: return 'O';
        case BlockKind::Pickup: return '*';
        case BlockKind::Coin: return '$';
        case BlockKind::Key: return 'k';
        case BlockKind::Player: return 'P';
    }
    return '?';
}

std::string WorldDump::Legend() {
    return "legend: . empty  # breakable  C crate  = walkable  ~ floating  E elevator  ^ spikes  T turret\n"
           "        D locked door  d unlocked door  O portal  $ coin  k key  P character  B solid\n";
}

std::string WorldDump::Text(const World& world) {
    const int32_t minX = world.MinColumn();
    const int32_t maxX = world.MaxColumn();
    const uint32_t maxY = world.MaxRow();
    std::string out;
    // Each row needs its cells plus a five-character label and a line ending: columns -3 to 3 take
    // 13 characters, and 14 are reserved. The 400 leaves room for the heading and legend.
    out.reserve(size_t(maxX - minX + 8) * (maxY + 1) + 400);
    out += "columns " + std::to_string(minX) + " to " + std::to_string(maxX) + ", rows " +
           std::to_string(maxY) + " to 0\n";
    // The counter is signed and 64 bits wide because an unsigned one would wrap at 0 and never end
    // the loop.
    for (int64_t y = maxY; y >= 0; --y) {
        char label[16];
        std::snprintf(label, sizeof label, "%4lld ", static_cast<long long>(y));
        out += label;
        for (int32_t x = minX; x <= maxX; ++x) out += CellChar(world.Item(x, static_cast<uint32_t>(y)));
        out += '\n';
    }
    out += Legend();
    return out;
}

WorldGenerationResult WorldDump::GenerateFirstWorld(const SingleEnvironmentValues& record, bool tutorial) {
    WorldGenerationResult result;
    ChunkGenerator::GenerateTutorial = tutorial;
    ChunkGenerator::SemanticZeroPoint = 0;

    GameObject* holder = GameObject::Create("DifficultyManager");
    BDifficultyManager* manager = holder->AddComponent<BDifficultyManager>();
    manager->GameDifficulty = {record};
    manager->Start();  // puts the record in force now; the engine's own Start finds it unchanged

    World& world = World::Instance();
    // The instance is shared, so blocks of an earlier world must go before generation starts.
    world.DestroyWorld();
    ChunkGenerator generator;
    using Clock = std::chrono::steady_clock;
    auto t0 = Clock::now();
    const RoutineHandle handle =
        RoutineRunner::Instance().StartRoutine(generator.CreateCurrentEnvironment(world, record.Generation.Forks));
    // Times only the routine's start, not a whole engine frame; the later measurements each cover
    // a full RunFrame.
    result.firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    result.longestFrameMs = result.firstFrameMs;
    result.frames = 1;
    // A routine that finishes at its start leaves frames at 1. One that never finishes stops at
    // 100000, and ok then stays false because the handle is still running.
    while (RoutineRunner::IsRunning(handle) && result.frames < 100000) {
        t0 = Clock::now();
        Engine::RunFrame();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        result.longestFrameMs = std::max(result.longestFrameMs, ms);
        ++result.frames;
    }
    if (!world.Blocks().empty()) world.AddPlayer();
    result.blocks = world.AllBlocksSet().size();
    result.ok = !RoutineRunner::IsRunning(handle);
    Destroy(holder);
    return result;
}

int WorldDump::Run(const std::string& file) {
    // Load falls back to the built-in record, so front() has an element to return.
    const std::vector<SingleEnvironmentValues> records = DifficultyData::Load();
    const WorldGenerationResult r = GenerateFirstWorld(records.front(), false);
    const std::string text = WorldDump::Text(World::Instance());
    // An unfinished generation skips the write and also returns 1.
    if (!r.ok || !Files::WriteAtomic(file, text)) {
        Log::Error("--dump-world: could not write " + file);
        return 1;
    }
    return 0;
}

}  // namespace gf
