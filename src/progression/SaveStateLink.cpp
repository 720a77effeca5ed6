/*
 * Copies progress between a SaveRecord and the static fields of the live game, in both directions.
 * Saving goes through Capture, which overwrites the record; loading starts with ReplaceUnlocked,
 * because the equip calls after it look items up in the lists it has just filled, and ends with
 * ApplyValues. The link object has no fields of its own, so swapping it loses no progress.
 * Enumeration values arrive as raw integers and are checked here against the game's counts before
 * they enter a list.
 */
#include "progression/SaveStateLink.h"

#include <map>
#include <string>

#include "generation/ChunkGenerator.h"
#include "platform/Log.h"
#include "presentation/AudioManager.h"
#include "run/GameStateManager.h"
#include "world/Player.h"
#include "world/ScoreManager.h"

namespace gf {
namespace {

// Boost time stamps live as ticks in the game; the file also carries a kind. The game only ever
// stores Utc stamps and the smallest value (which is Unspecified, all zero bits), so the kind is
// rebuilt from that rule on save.
NrbfDateTime StampToFile(int64_t ticks) {
    // Using <= rather than == also sends anything below the minimum to MinValue, so it never
    // reaches the unsigned cast.
    if (ticks <= BoostBadgeEquipable::kMinTimeStamp) return NrbfDateTime::MinValue();
    return NrbfDateTime::FromTicks(uint64_t(ticks), NrbfDateTime::Kind::Utc);
}

// Turns stored numbers into enumeration values, keeping their order and any duplicates. With a
// count of 3, {0, 7, 2} becomes {0, 2} and logs one warning. A null array gives an empty list.
template <class E>
std::vector<E> InRange(const std::optional<std::vector<int32_t>>& values, int count, const char* what) {
    std::vector<E> out;
    if (!values) return out;
    out.reserve(values->size());
    for (int32_t v : *values) {
        if (v >= 0 && v < count) {
            out.push_back(E(v));
        } else {
            Log::Warning("SaveLoadManager: ignoring unknown " + std::string(what) + " " + std::to_string(v) +
                         " in the save file");
        }
    }
    return out;
}

// The game's link: Player, ScoreManager, ChunkGenerator, BAudioManager (the mute switches),
// BGameStateManager (the revive countdown), and HeldSaveState for the rest.
class GameSaveStateLink final : public SaveStateLink {
public:
    void Capture(SaveRecord& r) override {
        r.currentTrail = int32_t(Player::CurrentTrail);
        // The caller's record may already hold a boost; without the reset it would be saved
        // although none is equipped.
        r.currentBoostBadge.reset();
        if (Player::CurrentBoostBadge) r.currentBoostBadge = int32_t(Player::CurrentBoostBadge->Type);
        r.currentSkin = int32_t(Player::CurrentSkin);
        // Replaces the default {0} of a new record with an empty array, so the pushes start from
        // nothing and an empty list is stored with length 0, not as null.
        r.unlockedSkins.emplace();
        for (Skin s : Player::UnlockedSkins) r.unlockedSkins->push_back(int32_t(s));
        r.unlockedTrails.emplace();
        for (Trail t : Player::UnlockedTrails) r.unlockedTrails->push_back(int32_t(t));
        // The array holds the player's own boost objects: one stored object per live object.
        r.unlockedBadges.emplace();
        // Keyed by object address: a list A, B, A yields three entries but only two records, the
        // first and third sharing one.
        std::map<const BoostBadgeEquipable*, std::shared_ptr<BoostBadgeRecord>> same;
        for (const auto& b : Player::UnlockedBadges) {
            if (!b) continue;
            auto& rec = same[b.get()];
            if (!rec)
                rec = std::make_shared<BoostBadgeRecord>(
                    BoostBadgeRecord{int32_t(b->Type), StampToFile(b->timeStamp), b->remainingUsesTillExpired});
            r.unlockedBadges->push_back(rec);
        }
        r.coinCount = Player::CoinCount();
        r.bestScore = ScoreManager::BestScore;
        r.musicMuted = BAudioManager::MusicMuted;
        r.sfxMuted = BAudioManager::SfxMuted;
        r.allowPush = HeldSaveState::allowPush;
        r.timeSinceLastFreeGift = HeldSaveState::timeSinceLastFreeGift;
        r.roundsSinceLastEarnOpportunity = HeldSaveState::roundsSinceLastEarnOpportunity;
        r.roundsSinceLastReviveOpportunity = BGameStateManager::RoundsSinceLastReviveOppurtunty;
        r.freeGiftWaitTier = HeldSaveState::freeGiftWaitTier;
        r.generateTutorial = ChunkGenerator::GenerateTutorial;
        r.hasSeenAgreement = Player::HasSeenAgreement;
        r.hasSeenSponsorBadgeOverlay = Player::HasSeenSponsorBadgeOverlay;
        r.hasSeenFirstReviveOpp = Player::HasSeenFirstReviveOpp;
        r.hideBuyPrizeOverlay = Player::HideBuyPrizeOverlay;
    }

    bool MusicMuted() override { return BAudioManager::MusicMuted; }
    bool SfxMuted() override { return BAudioManager::SfxMuted; }

    // The lists are replaced, not merged: whatever was unlocked before the load and is not in the
    // record is gone.
    void ReplaceUnlocked(const SaveRecord& r) override {
        // Values outside the enumerations would name no resource; a null boost entry would be a
        // hole in the list. Both are left out; the rest of the file still loads.
        Player::UnlockedSkins = InRange<Skin>(r.unlockedSkins, kSkinCount, "skin");
        std::vector<std::shared_ptr<BoostBadgeEquipable>> badges;
        if (r.unlockedBadges) {
            std::map<const BoostBadgeRecord*, std::shared_ptr<BoostBadgeEquipable>> same;
            for (const auto& b : *r.unlockedBadges) {
                if (!b) {
                    Log::Warning("SaveLoadManager: ignoring an empty boost entry in the save file");
                    continue;
                }
                // Checked before the map lookup and the cast, so a rejected record creates no live
                // object.
                if (b->Type < 0 || b->Type >= kBoostBadgeCount) {
                    Log::Warning("SaveLoadManager: ignoring unknown boost " + std::to_string(b->Type) +
                                 " in the save file");
                    continue;
                }
                // The lookup inserts a null pointer the first time a record is seen; a repeat
                // finds the object made earlier. This mirrors Capture, so sharing survives a load
                // and a save.
                auto& live = same[b.get()];
                // Only the ticks are carried over; StampToFile supplies the kind again at the next
                // save.
                if (!live)
                    live = std::make_shared<BoostBadgeEquipable>(BoostBadgeEquipable::FromStored(
                        BoostBadge(b->Type), int64_t(b->timeStamp.ticks()), b->remainingUsesTillExpired));
                badges.push_back(live);
            }
        }
        Player::UnlockedBadges = std::move(badges);
        Player::UnlockedTrails = InRange<Trail>(r.unlockedTrails, kTrailCount, "trail");
    }

    // The number is cast without a range check. InRange has kept unknown values out of the list,
    // so the unlocked check has nothing to match them with.
    void EquipSkin(int32_t skin) override { Player::EquipSkinIfUnlocked(Skin(skin), true); }
    void EquipBoost(std::optional<int32_t> boost) override {
        std::optional<BoostBadge> b;
        if (boost) b = BoostBadge(*boost);
        Player::EquipBadgeIfUnlocked(b, true);
    }
    void EquipTrail(int32_t trail) override { Player::EquipTrailIfUnlocked(Trail(trail), true); }

    // Counterpart of the single-value part of Capture. A new field must be added to both, or a
    // load followed by a save would lose it.
    void ApplyValues(const SaveRecord& r) override {
        Player::SetCoinCountFromLoad(r.coinCount);
        ScoreManager::BestScore = r.bestScore;
        BAudioManager::MusicMuted = r.musicMuted;
        BAudioManager::SfxMuted = r.sfxMuted;
        HeldSaveState::allowPush = r.allowPush;
        HeldSaveState::timeSinceLastFreeGift = r.timeSinceLastFreeGift;
        HeldSaveState::roundsSinceLastEarnOpportunity = r.roundsSinceLastEarnOpportunity;
        BGameStateManager::RoundsSinceLastReviveOppurtunty = r.roundsSinceLastReviveOpportunity;
        ChunkGenerator::GenerateTutorial = r.generateTutorial;
        Player::HasSeenAgreement = r.hasSeenAgreement;
        Player::HasSeenSponsorBadgeOverlay = r.hasSeenSponsorBadgeOverlay;
        Player::HasSeenFirstReviveOpp = r.hasSeenFirstReviveOpp;
        Player::HideBuyPrizeOverlay = r.hideBuyPrizeOverlay;
        HeldSaveState::freeGiftWaitTier = r.freeGiftWaitTier;
    }

    void CaptureAchievements(GameCenterRecord& out) override { out = HeldSaveState::achievements; }
    void ApplyAchievements(const GameCenterRecord& r) override { HeldSaveState::achievements = r; }
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
// Returning the pointer by reference lets Install replace it.
std::unique_ptr<SaveStateLink>& Installed() {
    static std::unique_ptr<SaveStateLink> link = std::make_unique<GameSaveStateLink>();
    return link;
}

}  // namespace

// The reference lasts only until the next Install, which destroys the link it refers to.
SaveStateLink& SaveStateLink::Current() { return *Installed(); }

void SaveStateLink::Install(std::unique_ptr<SaveStateLink> link) {
    Installed() = link ? std::move(link) : std::make_unique<GameSaveStateLink>();
}

// These values repeat the field initialisers and the defaults in SaveRecord; change them together.
void HeldSaveState::Reset() {
    allowPush = true;
    timeSinceLastFreeGift = {};
    roundsSinceLastEarnOpportunity = 4;
    freeGiftWaitTier = 0;
    achievements = {};
}

}  // namespace gf
