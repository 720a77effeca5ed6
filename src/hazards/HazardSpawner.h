#pragma once
// BHazardSpawner: the base of the gameplay scene's hazard spawners (projectile trains, incoming
// blocks). A spawner keeps the objects it has made (helperAssets) so that the portal transfer and
// the end of a run can clear them away.
//
// The portal transfer calls StopHazardAndCleanUp(0) on every spawner when the crane starts
// (StopAll) and RestartSpawning on each when the crane is done (RestartAll); tearing a run down
// calls the class-wide Reset.
#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace gf {

class BHazardSpawner : public Component {
public:
    // Seconds between spawns, drawn uniformly from [MinSpawnTime, MaxSpawnTime].
    float MinSpawnTime = 3.0f;
    float MaxSpawnTime = 6.0f;

    // Objects this spawner made and still owns (trains, reticles).
    std::vector<Ref<GameObject>> helperAssets;

    // Rows at which projectile trains were made this run, in creation order. Emptied only by
    // Reset.
    static inline std::vector<uint32_t> horizontalSpawners;

    BHazardSpawner() = default;
    BHazardSpawner(const BHazardSpawner&) = default;

    // Starts the spawn loop again (after StopHazardAndCleanUp).
    virtual void RestartSpawning();
    // `delay` seconds of real time from now (unaffected by the time scale; 0 means next frame):
    // destroys every helper asset, empties the list and stops every routine of this spawner.
    void StopHazardAndCleanUp(float delay);

    // A train may be made at `blockLevel`: above row 1 with no train yet, else more than one row
    // above the last train's row (so trains are at least two rows apart and always climb).
    static bool canSpawnHazard(uint32_t blockLevel);
    // Empties horizontalSpawners and destroys the helper assets of every spawner in the scene.
    static void Reset();

    // The portal transfer's two calls, on every active spawner of the scene.
    static void StopAll(float delay);
    static void RestartAll();

    // Installs the run tear-down's and the portal transfer's hooks (a derived spawner that has an
    // Awake of its own calls this one).
    void Awake() override;

protected:
    virtual void spawnHazard() {}
    // Repeats: spawnHazard while play is on, then waits a drawn interval.
    virtual Routine waitDelayAndSpawn();
    void DestroyHelperAssets();

private:
    static Routine CleanUpAfter(Ref<BHazardSpawner> spawner, float delay);
};

}  // namespace gf
