#pragma once
// The one seam between the save files and the live game state they mirror.
//
// SaveLoadManager and GameCenterSaveLoadManager never touch the owners of the saved values
// directly; they go through the installed SaveStateLink. The game's link (GameSaveStateLink)
// talks to Player, ScoreManager, ChunkGenerator and BAudioManager, and keeps the values whose
// owners are not in the game yet in HeldSaveState. Tests install their own link to watch the order of a load.
//
// Load applies a record in a fixed order, one call per step:
//   ReplaceUnlocked -> EquipSkin -> EquipBoost -> EquipTrail -> ApplyValues.
// The equip calls are the player's "equip if unlocked" operations with the load flag set: no
// analytics, and an item missing from the freshly loaded lists is not equipped (the equipped
// one stays). EquipBoost may ask for a save; during a load that request finds the guard set.
#include <cstdint>
#include <memory>
#include <optional>

#include "progression/SaveRecord.h"

namespace gf {

class SaveStateLink {
public:
    virtual ~SaveStateLink() = default;

    // ---- the save file ----
    // Fills every member of `out` from the live state (a save).
    virtual void Capture(SaveRecord& out) = 0;
    // The mute flags as they are now: a new record keeps them.
    virtual bool MusicMuted() = 0;
    virtual bool SfxMuted() = 0;

    // Load step 4: the player's three lists become new lists made from the record's arrays,
    // in the order skins, boosts, trails; a null array gives an empty list.
    virtual void ReplaceUnlocked(const SaveRecord& record) = 0;
    virtual void EquipSkin(int32_t skin) = 0;
    // No value un-equips the boost.
    virtual void EquipBoost(std::optional<int32_t> boost) = 0;
    virtual void EquipTrail(int32_t trail) = 0;
    // Load step 6: coins (without the coin-change event), best score, mutes, notifications,
    // free-gift stamp, earn-bonus and revive countdowns, tutorial flag, the four one-time flags,
    // free-gift wait tier.
    virtual void ApplyValues(const SaveRecord& record) = 0;

    // ---- the achievement file ----
    virtual void CaptureAchievements(GameCenterRecord& out) = 0;
    virtual void ApplyAchievements(const GameCenterRecord& record) = 0;

    // The installed link (the game's link unless a test replaced it). Never null.
    static SaveStateLink& Current();
    // Installs `link` (nullptr: back to the game's link). Engine::Reset does that too.
    static void Install(std::unique_ptr<SaveStateLink> link);
};

// Values saved on behalf of systems that are not in the game yet: the notification switch, the
// free-gift stamp, countdowns and wait tier, and the achievement flags. They are only carried: a load puts the stored values here and a save writes them
// back, so the file keeps them unchanged. When the owning system arrives, GameSaveStateLink
// reads and writes that system instead and the field here goes.
struct HeldSaveState {
    static inline bool allowPush = true;
    static inline NrbfDateTime timeSinceLastFreeGift{};
    static inline int32_t roundsSinceLastEarnOpportunity = 4;
    static inline int32_t freeGiftWaitTier = 0;
    static inline GameCenterRecord achievements{};

    static void Reset();
};

}  // namespace gf
