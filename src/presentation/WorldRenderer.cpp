#include "presentation/WorldRenderer.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "app/DisablePrinter.h"
#include "generation/ChunkGenerator.h"
#include "generation/DifficultyManager.h"
#include "generation/EnvironmentManager.h"
#include "hazards/BlockBreak.h"
#include "hazards/Pickup.h"
#include "hazards/ProjectileSpawner.h"
#include "hazards/ProjectileTrainGenerator.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Stats.h"
#include "presentation/AudioManager.h"
#include "presentation/BackgroundPicker.h"
#include "presentation/ObjectPool.h"
#include "presentation/PfxPoolManager.h"
#include "presentation/PrefabCache.h"
#include "run/CameraCreepAndFollow.h"
#include "run/CameraShake.h"
#include "run/GameplayLoading.h"
#include "world/BlockElevator.h"
#include "world/BlockMotion.h"
#include "world/BreakableBlock.h"
#include "world/ElevatorBlock.h"
#include "world/ElevatorRide.h"
#include "world/EnterableBlock.h"
#include "world/InputManager.h"
#include "world/PickupBlock.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/TraversableBlock.h"
#include "world/World.h"

namespace gf {

namespace {
const bool registered = [] {
    Engine::AddResetHook([] { BWorldRenderer::Reset(); });
    return true;
}();

// How many blocks of each pooled kind the world holds, to size the pools. "Plain" counts the
// exact kind only; the others count the kind and every kind derived from it.
struct KindCounts {
    int crates = 0, plainWalkable = 0, floating = 0, elevators = 0, spikes = 0, turrets = 0, plainBreakable = 0;
    // For the pools the generator does not size: crystal overlays (blocks taking 2 or 3 hits),
    // doors (each key taken may turn every other key into one) and portals.
    int crystals = 0, doorsAndKeys = 0, portals = 0;
};

KindCounts CountKinds(const World& world) {
    KindCounts n;
    for (const std::shared_ptr<Block>& b : world.AllBlocksSet()) {
        if (b->Is<CrateBlock>()) ++n.crates;
        if (b->isBase<TraversableBlock>()) ++n.plainWalkable;
        if (b->Is<FloatingBlock>()) ++n.floating;
        if (b->Is<ElevatorBlock>()) ++n.elevators;
        if (b->Is<SpikeBlock>()) ++n.spikes;
        if (b->Is<TurretBlock>()) ++n.turrets;
        if (b->isBase<BreakableBlock>()) ++n.plainBreakable;
        if (const auto* breakable = dynamic_cast<const BreakableBlock*>(b.get()); breakable && breakable->breakCount >= 2)
            ++n.crystals;
        if (b->Is<DoorBlock>() || b->Is<KeyBlock>()) ++n.doorsAndKeys;
        if (b->Is<PortalBlock>()) ++n.portals;
    }
    return n;
}
}  // namespace

BWorldRenderer::BWorldRenderer() = default;

BWorldRenderer::~BWorldRenderer() {
    if (instance == this) instance = nullptr;
}

bool BWorldRenderer::IsInVisibleWindow(int32_t columnOffset, int64_t rowOffset) {
    return std::abs(columnOffset) < VisibleColumns && std::llabs(rowOffset) < VisibleRows;
}

void BWorldRenderer::Register() {
    BDifficultyManager::AttachWorldRenderer = [](GameObject& holder) { holder.AddComponent<BWorldRenderer>(); };
}

void BWorldRenderer::Start() { StartRoutine(BringWorldToLife()); }

Routine BWorldRenderer::BringWorldToLife() {
    // Generation allocates by design, up to the moment the world is live.
    std::optional<Stats::WorkScope> generating(std::in_place, UnsteadyWork::WorldGeneration);
    instance = this;
    BGameplayLoading::isLoading = true;
    GameObject* parent = GameObject::Create("regularParent", transform());
    parent->AddComponent<BDisablePrinter>();
    BlockParent = parent;
    currentGenerator = std::make_unique<ChunkGenerator>();
    co_await PrefabCache::FillCache();

    BDifficultyManager* difficulty = BDifficultyManager::Instance();
    const int32_t forks = difficulty && difficulty->HasDifficulty() ? difficulty->CurrentDifficulty().Generation.Forks : 0;
    co_await currentGenerator->CreateCurrentEnvironment(World::Instance(), forks);

    World::Instance().AddPlayer();
    const KindCounts counts = CountKinds(World::Instance());
    // Every visual the world will show goes under the block parent; blocks brought in while
    // playing (incoming blocks, stops) get the margin.
    parent->transform()->ReserveChildren(World::Instance().AllBlocksSet().size() + 512);
    BreakableBlock::CrystalPool().Fill(30);
    // Beyond the first 30, one overlay per crystal of the world, so that play never makes one.
    StartRoutine(BreakableBlock::CrystalPool().TopUp(counts.crystals - 30, 10));
    DoorBlock::LoadResources();
    StartRoutine(DoorBlock::DoorPool()->Fill(counts.doorsAndKeys, 5));
    PortalBlock::LoadResources();
    StartRoutine(PortalBlock::PortalPool()->Fill(counts.portals, 5));
    CrateBlock::CratePool().Fill(20);
    StartRoutine(CrateBlock::CratePool().TopUp(counts.crates - 20, 10));
    TraversableBlock::TraversablePool().Fill(30);
    StartRoutine(TraversableBlock::TraversablePool().TopUp(counts.plainWalkable - 30, 10));
    co_await NextFrame();

    FloatingBlock::FloatingPool().Fill(10);
    StartRoutine(FloatingBlock::FloatingPool().TopUp(counts.floating - 10, 10));
    if (difficulty && difficulty->HasDifficulty()) {
        const SingleEnvironmentValues& record = difficulty->CurrentDifficulty();
        if (record.ElevatorChance.End > 0.0f) {
            StartRoutine(ElevatorBlock::ElevatorPool().Fill(counts.elevators, 5));
            ElevatorBlock::ElevatorMidPool().Fill(15);
            // Beyond the 15 segments, enough for the rides that can overlap, and their bases
            // and tops.
            StartRoutine(ElevatorRide::ReservePieces(10));
        }
        if (record.AllowedHazards.Spikes) StartRoutine(SpikeBlock::SpikePool().Fill(counts.spikes, 20));
        if (record.AllowedHazards.Turret) StartRoutine(TurretBlock::TurretPool().Fill(counts.turrets, 20));
        if (record.AllowedHazards.Slime) {
            StartRoutine(BProjectileTrainGenerator::SlimeBallPool().Fill(120, 30));
            // The rest of what the trains can hold at once, and the trains themselves.
            StartRoutine(BProjectileTrainGenerator::SlimeBallPool().TopUp(BProjectileTrainGenerator::MaxBallsOut - 120, 30));
            StartRoutine(BProjectileSpawner::TrainPool().Fill(BProjectileSpawner::MaxTrainsOut, 5));
        }
    }
    PfxPoolManager::FillPoolForCurrent();
    BreakableBlock::BreakablePool().Fill(50);
    StartRoutine(BreakableBlock::BreakablePool().TopUp(counts.plainBreakable - 50, 10));
    if (Camera* camera = Camera::main())
        if (auto* background = camera->GetComponent<BBackgroundPicker>()) background->CreateBackgroundForEnvironment();
    BCameraCreepAndFollow::Go(Player::PlayerBlock, true);
    BCameraShake::Instance();  // made now, not at the first shake
    StartRoutine(waitToPrune());
    PrefabCache::LoadAudio();
    // Loaded now rather than by the first sound of play.
    BAudioManager::Instance()->PreloadEffectClips();
    StartMusic();
    co_await NextFrame();

    // Coins and keys have no pool: their visuals are made now, hidden, for the sweep to show.
    StartRoutine(BPickup::MakeVisualsAhead(BlockParent ? BlockParent->transform() : nullptr, 20));
    if (PlayerBlock* player = Player::PlayerBlock.get()) {
        GameObject* visual = player->CreateVisual();
        if (visual && BlockParent) visual->transform()->SetParent(BlockParent->transform(), true);
        // The character's jump, break and ride behaviours, idle, so that the first of each
        // while playing finds its component (they are added on first use otherwise).
        if (visual) {
            if (!visual->GetComponent<BBlockMotion>()) visual->AddComponent<BBlockMotion>();
            if (!visual->GetComponent<BBlockBreak>()) visual->AddComponent<BBlockBreak>();
            if (!visual->GetComponent<BBlockElevator>()) visual->AddComponent<BBlockElevator>();
        }
    }
    BGameplayLoading::isLoading = false;
    live = true;
    generating.reset();
    co_await NextFrame();

    PlayerBlock* player = Player::PlayerBlock.get();
    updateWorld(player ? World::Instance().Item(player->x, player->y - (player->y > 0 ? 1 : 0)) : nullptr);
    beforeMove = BInputManager::HandleBeforePlayerMoved.Subscribe([this](Block* target) { updateWorld(target); });
    co_await Seconds(1.0f);
    BAudioManager::Instance()->PlayAmbience(PrefabCache::CurrentAmbience);
}

void BWorldRenderer::StartMusic() {
    const auto& shares = BAudioManager::GameplaySongIntroPercents;
    const auto share = shares.find(EnvironmentManager::CurrentEnvironment);
    const float p = share != shares.end() ? share->second : 0.0f;
    // A share of 0 means the song has no intro to wait for.
    std::shared_ptr<AudioClip> intro = p > 0.0f ? PrefabCache::CurrentIntro : nullptr;
    BAudioManager* audio = BAudioManager::Instance();
    audio->StartRoutine(audio->PlayMusic(PrefabCache::CurrentSong, std::move(intro), p, 1.0f));
}

void BWorldRenderer::updateWorld(Block* target) {
    if (visibilityRoutine) StopRoutine(visibilityRoutine);
    visibilityRoutine = {};
    const Block* centre = target ? target : Player::PlayerBlock.get();
    if (!centre || !gameObject()->activeInHierarchy()) return;
    visibilityRoutine = StartRoutine(UpdateWorldRoutine(centre->x, centre->y));
}

Routine BWorldRenderer::UpdateWorldRoutine(int32_t centreX, uint32_t centreY) {
    const World& world = World::Instance();
    if (world.Blocks().empty()) co_return;
    // Read once: columns made while the sweep runs (incoming blocks) wait for the next move.
    const int64_t left = world.MinColumn();
    const int64_t right = world.MaxColumn();
    const int64_t furthest = std::max(int64_t(centreX) - left, right - int64_t(centreX));
    for (int64_t d = 0; d <= furthest; ++d) {
        ProcessColumn(static_cast<int32_t>(centreX + d), static_cast<int32_t>(d), centreY);
        if (d > 0) ProcessColumn(static_cast<int32_t>(centreX - d), static_cast<int32_t>(d), centreY);
        co_await NextFrame();
    }
}

void BWorldRenderer::ProcessColumn(int32_t x, int32_t distance, uint32_t centreY) {
    const auto& columns = World::Instance().Blocks();
    const auto column = columns.find(x);
    if (column == columns.end()) return;
    const Block* character = Player::PlayerBlock.get();
    Transform* parent = BlockParent ? BlockParent->transform() : nullptr;
    for (const auto& [row, block] : column->second) {
        if (block.get() == character) continue;
        const bool visible = IsInVisibleWindow(distance, int64_t(centreY) - int64_t(row));
        if (!block->TransformHandle) {
            if (!visible) continue;
            // A block whose template is missing gets no visual (its path was logged once).
            if (GameObject* visual = block->CreateVisual()) visual->transform()->SetParent(parent, true);
            continue;
        }
        block->SetActive(visible);
    }
}

Routine BWorldRenderer::waitToPrune() {
    for (;;) {
        co_await Seconds(PruneInterval);
        const PlayerBlock* character = Player::PlayerBlock.get();
        if (World::InSpecial || !character || character->y <= PruneRowsBelow) continue;
        World::Instance().PruneChunks(character->y - PruneRowsBelow, currentGenerator.get());
    }
}

void BWorldRenderer::OnDestroy() {
    if (GameObject* parent = BlockParent.get()) Destroy(parent);
    beforeMove.Unsubscribe();
    if (instance == this) instance = nullptr;
}

}  // namespace gf
