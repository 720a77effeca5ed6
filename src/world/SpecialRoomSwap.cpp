/*
 * Swaps the live grid for a secret room's grid and back again. Entry records the character's cell,
 * the camera, the environment and the switched-off trains, then moves the climbing grid into
 * mainWorld; exit reads the same class-wide state to undo it. Both directions set the environment
 * first, wait for the asset cache, and only then replace background, grid and song.
 * World::InSpecial and mainWorld serve as the guards, so the points at which they change matter as
 * much as the swap itself.
 */
#include "world/SpecialRoomSwap.h"

#include <algorithm>

#include "generation/EnvironmentManager.h"
#include "generation/SpecialWorldGenerator.h"
#include "hazards/ProjectileTrainGenerator.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Stats.h"
#include "platform/Transform.h"
#include "presentation/AudioManager.h"
#include "presentation/BackgroundPicker.h"
#include "presentation/ObjectPool.h"
#include "presentation/PfxPoolManager.h"
#include "presentation/PrefabCache.h"
#include "presentation/WorldRenderer.h"
#include "run/CameraCreepAndFollow.h"
#include "run/GameStateManager.h"
#include "world/ElevatorBlock.h"
#include "world/ElevatorRide.h"
#include "world/EnterableBlock.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/Transit.h"
#include "world/World.h"

namespace gf {

namespace {
const bool registered = [] {
    Engine::AddResetHook([] { SpecialRoomSwap::Reset(); });
    return true;
}();

// Shows or hides every block of a grid that has a visual, except the character's.
void SetVisualsActive(const World& world, bool active) {
    // The character's block is skipped because its visual is used in both grids and has to stay
    // shown across the swap.
    const Block* character = Player::PlayerBlock.get();
    for (const std::shared_ptr<Block>& block : world.AllBlocksSet())
        if (block.get() != character && block->TransformHandle) block->SetActive(active);
}
}  // namespace

// Also drops the ReportAchievement callback, so whoever installed it has to install it again after
// an engine reset.
void SpecialRoomSwap::Reset() {
    mainWorld.reset();
    worldX = 0;
    worldY = 0;
    cameraPos = Vector3{};
    hazards.clear();
    parentForSpecial = nullptr;
    ReportAchievement = nullptr;
}

std::shared_ptr<DoorBlock> SpecialRoomSwap::FindEntryDoor(const World& room) {
    for (int32_t x : room.ColumnOrder()) {
        const auto column = room.Blocks().find(x);
        if (column == room.Blocks().end()) continue;
        std::shared_ptr<DoorBlock> lowest;
        // Comparing rows finds the lowest door whatever order the column is iterated in: with
        // doors at rows 7 and 3, the one at 3 is kept. A column without doors leaves lowest null
        // and the search moves on.
        for (const auto& [row, block] : column->second)
            if (block->kind() == BlockKind::Door && (!lowest || row < lowest->y))
                lowest = std::static_pointer_cast<DoorBlock>(block);
        if (lowest) return lowest;
    }
    return nullptr;
}

// The caller must have set CurrentEnvironment already, since the new background is made for it.
// Without a main camera or a picker on it, nothing changes.
void SpecialRoomSwap::ReplaceBackground() {
    Camera* camera = Camera::main();
    auto* picker = camera ? camera->GetComponent<BBackgroundPicker>() : nullptr;
    if (!picker) return;
    picker->DestroyCurrentBackground();
    picker->CreateBackgroundForEnvironment();
}

void SpecialRoomSwap::StartSong() {
    PrefabCache::LoadAudio();
    // An environment missing from the table gets a share of 0 and so starts without an intro, just
    // like one listed with 0.
    const auto& shares = BAudioManager::GameplaySongIntroPercents;
    const auto share = shares.find(EnvironmentManager::CurrentEnvironment);
    const float p = share != shares.end() ? share->second : 0.0f;
    // A share of 0 means the song has no intro to wait for.
    std::shared_ptr<AudioClip> intro = p > 0.0f ? PrefabCache::CurrentIntro : nullptr;
    BAudioManager* audio = BAudioManager::Instance();
    // The audio manager owns the music routine, so the swap neither waits for it nor ends it by
    // finishing.
    audio->StartRoutine(audio->PlayMusic(PrefabCache::CurrentSong, std::move(intro), p, 1.0f));
}

Routine SpecialRoomSwap::CreateSpecialRoomWorld() {
    const Stats::WorkScope swapping(UnsteadyWork::RoomSwap);
    if (World::InSpecial || mainWorld) co_return;
    World& main = World::Instance();
    const std::shared_ptr<PlayerBlock> character = Player::PlayerBlock;

    // Set before the first wait, because mainWorld is filled only after the cache refill; until
    // then this flag alone makes a second entry stop at the guard above.
    World::InSpecial = true;
    SetVisualsActive(main, false);
    hazards.clear();
    // SetVisualsActive reaches only blocks of the grid, so the trains are switched off separately
    // and remembered for the way back.
    for (BProjectileTrainGenerator* train : GameObject::FindObjectsOfType<BProjectileTrainGenerator>()) {
        hazards.emplace_back(train->gameObject());
        train->gameObject()->SetActive(false);
    }
    if (character) {
        // Saved now because UpdateLocationAndTransform below overwrites x and y with the entry
        // door's cell in the room.
        worldX = character->x;
        worldY = static_cast<int32_t>(character->y);
    }
    if (Camera* camera = Camera::main()) cameraPos = camera->transform()->position();
    // The climb's environment has to be saved before the next line replaces it;
    // DestroySpecialRoomWorld restores it from here.
    EnvironmentManager::ReturnEnvAfterSecret = EnvironmentManager::CurrentEnvironment;
    EnvironmentManager::CurrentEnvironment = GameEnvironment::Secret;

    co_await PrefabCache::FillCache();

    // Started on the runner and not awaited, so entry goes on while the pool fills: 15 segments at
    // 5 per frame are spread over three frames.
    RoutineRunner::Instance().StartRoutine(
        ElevatorBlock::ElevatorMidPool().Fill(ElevatorSegments, ElevatorSegmentsPerFrame));
    // Then the rest the rides can need, and their bases and tops, once the fill is through.
    RoutineRunner::Instance().StartRoutine(ElevatorRide::ReservePieces(ElevatorSegmentsPerFrame));
    PfxPoolManager::FillPoolForSpcial();
    ReplaceBackground();

    // The old grid is moved into mainWorld, not destroyed, so its blocks survive the visit. From
    // here on World::Instance() means the room, and DestroySpecialRoomWorld has something to bring
    // back.
    mainWorld = World::ReplaceInstance(std::make_unique<World>());
    World& room = World::Instance();
    Transform* holder = nullptr;
    if (BWorldRenderer* renderer = BWorldRenderer::Instance())
        if (GameObject* blockParent = renderer->BlockParent.get()) holder = blockParent->transform()->parent();
    // The parent sits beside the renderer's BlockParent, under the same holder; without a renderer
    // the holder stays null. Gathering the room's visuals here lets the exit remove them with one
    // Destroy.
    GameObject* parent = GameObject::Create(ParentName, holder);
    parentForSpecial = parent;
    SpecialWorldGenerator::UpdateChunk(room);

    for (const std::shared_ptr<Block>& block : room.AllBlocksSet())
        if (GameObject* visual = block->CreateVisual(true)) visual->transform()->SetParent(parent->transform(), true);
    co_await NextFrame();

    std::shared_ptr<DoorBlock> entry = FindEntryDoor(room);
    BTransit* transit = BTransit::Instance();
    if (entry) {
        // Marking the door as entered keeps BTransit::EnterDoor from treating it as an exit, and
        // lets the door clean-up shrink it once the character steps away.
        entry->HasBeenEntered = true;
        if (transit) transit->doorInSpecial = entry;
        if (character) character->UpdateLocationAndTransform(entry->x, entry->y, true);
    } else {
        Log::Error("secret room has no door; the character stays where it was");
    }
    // The main-world door left the climbing grid when the character moved into its cell, so
    // SetVisualsActive missed it and it is hidden here.
    if (transit) transit->SetDoorToSpecialVisible(false);

    StartSong();
    BCameraCreepAndFollow::Go(character, false);
    if (Camera* camera = Camera::main(); camera && character) {
        Vector3 at = Block::BlockSpaceToWorldSpace(character->x, character->y);
        // The viewer is on the negative z side: a block at z 0 puts the camera at z -200.
        at.z -= CameraDepth;
        camera->transform()->SetPosition(at);
    }
    BGameStateManager::SetCurrentGameState(GameState::Gameplay);
    if (ReportAchievement) ReportAchievement(FirstRoomAchievement, 100.0);
}

Routine SpecialRoomSwap::DestroySpecialRoomWorld() {
    const Stats::WorkScope swapping(UnsteadyWork::RoomSwap);
    if (!mainWorld) {
        co_await NextFrame();
        co_return;
    }
    if (GameObject* parent = parentForSpecial.get()) Destroy(parent);
    parentForSpecial = nullptr;
    // Trains destroyed during the visit come back as null from the weak reference and are passed
    // over.
    for (const Ref<GameObject>& train : hazards)
        if (GameObject* go = train.get()) go->SetActive(true);
    hazards.clear();
    // Restored before the refill so that the cache, the background and the song are all chosen for
    // the climb again.
    EnvironmentManager::CurrentEnvironment = EnvironmentManager::ReturnEnvAfterSecret;

    co_await PrefabCache::FillCache();

    RoutineRunner::Instance().StartRoutine(
        ElevatorBlock::ElevatorMidPool().Fill(ElevatorSegments, ElevatorSegmentsPerFrame));
    // Then the rest the rides can need, and their bases and tops, once the fill is through.
    RoutineRunner::Instance().StartRoutine(ElevatorRide::ReservePieces(ElevatorSegmentsPerFrame));
    ReplaceBackground();

    // Has to run while the room is still the live grid; after the swap below, Instance() is the
    // climbing grid. Moving mainWorld out also empties it, so a later exit call stops at the
    // guard.
    World::Instance().DestroyWorld();
    // The room's grid goes here; its visuals went with specialWorldParent.
    World::ReplaceInstance(std::move(mainWorld));
    SetVisualsActive(World::Instance(), true);

    StartSong();

    const std::shared_ptr<PlayerBlock> character = Player::PlayerBlock;
    if (character) character->UpdateLocationAndTransform(worldX, static_cast<uint32_t>(worldY), true);
    BCameraCreepAndFollow::Go(character, true);
    // Written after Go, so the saved position replaces whatever Go may have set on the camera.
    if (Camera* camera = Camera::main()) camera->transform()->SetPosition(cameraPos);

    // Kept true through the cache refill, so a door clean-up running meanwhile still looks at the
    // room's door and not at the climb's.
    World::InSpecial = false;
    if (BTransit* transit = BTransit::Instance()) transit->SetDoorToSpecialVisible(true);
    co_await NextFrame();
}

}  // namespace gf
