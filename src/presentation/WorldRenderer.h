#pragma once
// BWorldRenderer: brings one world to life and keeps the blocks near the character visible.
//
// Attached to the difficulty manager's object when the first difficulty record is in force, and
// again after every portal (a new renderer per world). When it first becomes active it loads the
// asset catalogue, runs the world's ChunkGenerator, places the character, prefills the block and
// effect pools (spread over frames), starts the background, camera, music and pruning, creates
// the character's visual, shows the blocks around it and, a second later, starts the
// environment's ambience. BGameplayLoading::isLoading is true from the start until the
// character's visual exists. From then on every move of the
// character (BInputManager::HandleBeforePlayerMoved) restarts the visibility sweep, and every
// 3 s the grid is pruned below the character.
//
// Visible window: a block is shown when it is less than 6 columns and less than 25 rows from the
// block the sweep is centred on (the block the character is about to stand on). Visuals are made
// lazily, the first time a block falls inside the window, and are only hidden, never destroyed,
// by the sweep. The sweep processes one column distance per frame, nearest first.
//
// Destroying the renderer destroys BlockParent with every block visual under it.
#include <cstdint>
#include <memory>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"

namespace gf {

class Block;
class ChunkGenerator;
class GameObject;

class BWorldRenderer : public Component {
public:
    // Window half-sizes: |column offset| < VisibleColumns and |row offset| < VisibleRows.
    static constexpr int32_t VisibleColumns = 6;
    static constexpr int32_t VisibleRows = 25;
    // Pruning: every PruneInterval game seconds, rows more than PruneRowsBelow under the character.
    static constexpr float PruneInterval = 3.0f;
    static constexpr uint32_t PruneRowsBelow = 10;

    BWorldRenderer();
    // One renderer per world; never copied.
    BWorldRenderer(const BWorldRenderer&) = delete;
    ~BWorldRenderer() override;

    // The live renderer, or null.
    static BWorldRenderer* Instance() { return instance; }
    static bool IsInVisibleWindow(int32_t columnOffset, int64_t rowOffset);

    // "regularParent", a child of the renderer's object: every block visual of the world.
    Ref<GameObject> BlockParent;
    // The world's generator; made when the renderer starts.
    std::unique_ptr<ChunkGenerator> currentGenerator;

    // Restarts the visibility sweep around `target` (null: around the character's block).
    void updateWorld(Block* target);

    // True from the moment the character's visual exists (the world is live).
    bool IsLive() const { return live; }

    void Start() override;
    void OnDestroy() override;

    // Makes the difficulty manager attach a renderer when its first record comes into force.
    // Called once at start-up (and by tests that build worlds through the manager).
    static void Register();

    static void Reset() { instance = nullptr; }

private:
    Routine BringWorldToLife();
    Routine UpdateWorldRoutine(int32_t centreX, uint32_t centreY);
    Routine waitToPrune();
    void ProcessColumn(int32_t x, int32_t distance, uint32_t centreY);
    void StartMusic();

    static inline BWorldRenderer* instance = nullptr;
    RoutineHandle visibilityRoutine;
    Subscription beforeMove;
    bool live = false;
};

}  // namespace gf
