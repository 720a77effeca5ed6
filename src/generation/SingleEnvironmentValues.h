#pragma once
// One difficulty record (SingleEnvironmentValues) and the values it is made of, plus reading
// the records from their data file (assets/data/difficulty.json).
//
// Chances are probabilities in [0, 1] that slide linearly from Start at a world's base row to
// End from Rows rows above it on (MacroValues). Rows are cells; ScrollSpeed is rows per second.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gf {

struct MacroValues {
    float Start = 0.0f;
    float End = 0.0f;
    uint32_t Rows = 0;
};

struct GenerationMetrics {
    int32_t Forks = 2;
    int32_t MinRowsBeforeFork = 4;
    int32_t MaxRowsBeforeFork = 6;
    float MinSlope = 1.0f;  // rows climbed per column moved
    float MaxSlope = 2.0f;
    int32_t MinAddHeight = 1;
    int32_t MaxAddHeight = 2;
};

// Switches and multipliers of the hazards (a multiplier above 1: faster or more often).
struct AllowedHazards {
    bool Slime = false;
    float SlimeDifficulty = 1.0f;
    bool Spikes = false;
    float SpikesDifficulty = 1.0f;
    bool Incoming = false;
    float IncomingDifficulty = 1.0f;
    bool Turret = false;
    float TurretDifficulty = 1.0f;
};

struct SingleEnvironmentValues {
    std::string Name;  // for logs and tools only
    MacroValues Crystal2Chance;
    MacroValues Crystal3Chance;
    MacroValues SpikeChance;
    MacroValues TurretChance;
    MacroValues ElevatorChance;
    MacroValues HighRiskHighRewardChance;
    uint32_t DoorMinY = 0;    // carried, not read
    uint32_t KeyMinY = 0;     // keys and doors stand more than this many rows above the world's zero
    uint32_t PortalMinY = 0;  // carried, not read
    GenerationMetrics Generation;
    float ScrollSpeed = 0.25f;
    gf::AllowedHazards AllowedHazards;
};

// Limits the loader enforces (a world must stay finite, climbable and quick to generate).
struct DifficultyLimits {
    static constexpr int32_t MaxForks = 7;
    static constexpr int32_t MaxRowsBeforeFork = 30;
    static constexpr float MinSlope = 0.2f;
    static constexpr float MaxSlope = 10.0f;
    static constexpr int32_t MaxAddHeight = 8;
    static constexpr uint32_t MaxRows = 10000;
    static constexpr float MaxScrollSpeed = 5.0f;
    static constexpr float MaxMultiplier = 10.0f;
};

struct DifficultyData {
    static constexpr const char* ResourcePath = "data/difficulty";
    static constexpr const char* FileName = "data/difficulty.json";

    // Parses and validates the records in `text`. Every problem is logged as
    // "<fileName>: field "<field>": <what>"; any problem rejects the whole file (nullopt), and so
    // does an empty list.
    static std::optional<std::vector<SingleEnvironmentValues>> Parse(std::string_view text,
                                                                     std::string_view fileName);
    // The records of the data file, or (missing, malformed, invalid or empty file: logged) the
    // built-in record.
    static std::vector<SingleEnvironmentValues> Load();
    // A moderate record the game can always play.
    static SingleEnvironmentValues BuiltIn();
};

}  // namespace gf
