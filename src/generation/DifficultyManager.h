#pragma once
// BDifficultyManager: steps through the difficulty records, one per world of a run.
//
// The n-th world of a run (secret rooms do not count) uses record min(n, count - 1). Within a
// world the chances slide with height: UpdateMicroValues(row) writes the record's chances at that
// row (rows above the world's base) into GeneratorValues. One component in the gameplay scene;
// Instance is set when it is created and cleared when it is destroyed.
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "generation/SingleEnvironmentValues.h"
#include "platform/Component.h"

namespace gf {

class BDifficultyManager : public Component {
public:
    static BDifficultyManager* Instance() { return instance; }

    // The records, in world order; set on the scene object before it first becomes active
    // (usually DifficultyData::Load()). Empty: no record is in force and no world is generated.
    std::vector<SingleEnvironmentValues> GameDifficulty;

    const SingleEnvironmentValues& CurrentDifficulty() const { return current; }
    bool HasDifficulty() const { return currentIndex >= 0; }
    int32_t CurrentIndex() const { return currentIndex; }

    // Moves to the next record (the last one repeats).
    void IncreaseBaseDifficulty();
    // Writes the current record's chances at `row` into GeneratorValues.
    void UpdateMicroValues(uint32_t row);
    // End when Rows is 0, else Start + (End - Start) * clamp01(row / Rows).
    static float GetLerpedValue(const MacroValues& value, uint32_t row);

    // Attaches the world renderer to the manager's object when a record is first in force. Set
    // by the presentation code; while unset no renderer is attached (tools drive generation
    // themselves).
    static inline std::function<void(GameObject&)> AttachWorldRenderer;

    // Debug (--difficulty): the record every run of this launch starts in, 0-based, instead of
    // the first. Clamped to the loaded records when a run starts, and logged. Cleared by Reset.
    static inline std::optional<int32_t> StartRecord;
    // StartRecord value for "the hardest record, however many there are".
    static constexpr int32_t HardestRecord = INT32_MAX;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void Reset() {
        instance = nullptr;
        StartRecord.reset();
    }

private:
    static inline BDifficultyManager* instance = nullptr;
    SingleEnvironmentValues current;
    int32_t currentIndex = -1;
    bool started = false;
};

}  // namespace gf
