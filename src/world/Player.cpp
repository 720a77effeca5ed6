/*
 * Holds the player's class-wide state and the rules for changing it: unlocking, equipping,
 * counting and starting or ending a run. A tap enters through MoveLeft or MoveRight, is checked in
 * move and goes to the input manager as a getter, not as a block. Equipping looks in the unlocked
 * lists first, so unlocks must be in place before equipment is restored.
 */
#include "world/Player.h"

#include <algorithm>
#include <string>

#include "platform/Engine.h"
#include "progression/SaveLoadManager.h"
#include "services/AnalyticsManager.h"
#include "world/InputManager.h"
#include "world/PlayerBlock.h"
#include "world/World.h"

namespace gf {

namespace {
// Indexed by the enumerator's value, so the order must match Skin. A missing entry would leave a
// null pointer at the end, which SkinName would return.
constexpr std::array<const char*, kSkinCount> kSkinNames = {
    "Gloop", "Blip", "Mossy", "Frosty", "Ember", "Comet", "Pebble", "Bubbles", "Sprout", "Zap",
    "Marsh", "Coral", "Dusk", "Glimmer", "Taffy", "Nimbus", "Rusty", "Wisp",
    "GloopPirate", "BlipPirate", "MossyPirate", "GloopNinja", "BlipNinja", "MossyNinja",
    "GloopKnight", "BlipKnight", "MossyKnight", "GloopAstro", "BlipAstro", "MossyAstro",
};
constexpr std::array<const char*, kTrailCount> kTrailNames = {
    "None", "Boombox", "Bubble", "Burger", "Cassette", "Cupcake", "Donut", "Duck", "Flower",
    "Football", "Gamepad", "Glasses", "GlassesYellow", "Hotdog", "IceCream", "Ladybug",
    "Lightning", "Peace", "Pizza", "Pointer", "Pop", "Popcorn", "Rainbow", "RainbowPixels",
    "RockOn", "Star", "Strawberry", "Sun", "Volleyball", "Daisy", "Pretzel", "Comet", "Heart",
    "Snail", "BabyDucks",
};

const bool registered = [] {
    Engine::AddResetHook([] { Player::ResetForEngine(); });
    return true;
}();
}  // namespace

const char* SkinName(Skin skin) {
    // A negative value becomes a huge size_t, so the single upper bound check covers both ends.
    const auto i = static_cast<size_t>(skin);
    return i < kSkinNames.size() ? kSkinNames[i] : "";
}

const char* TrailName(Trail trail) {
    const auto i = static_cast<size_t>(trail);
    return i < kTrailNames.size() ? kTrailNames[i] : "";
}

// The casts rely on the enumerators running from 0 without gaps and on kSkinCount matching them.
template <>
std::vector<Skin> EnumUtil::GetValues<Skin>() {
    std::vector<Skin> v;
    for (int i = 0; i < kSkinCount; ++i) v.push_back(static_cast<Skin>(i));
    return v;
}
template <>
std::vector<Trail> EnumUtil::GetValues<Trail>() {
    std::vector<Trail> v;
    for (int i = 0; i < kTrailCount; ++i) v.push_back(static_cast<Trail>(i));
    return v;
}
template <>
std::vector<BoostBadge> EnumUtil::GetValues<BoostBadge>() {
    std::vector<BoostBadge> v;
    for (int i = 0; i < kBoostBadgeCount; ++i) v.push_back(static_cast<BoostBadge>(i));
    return v;
}

void Player::SetCoinCount(uint32_t value) {
    // With 3 coins, subtracting 5 wraps to 4294967294, which reads as -2 and is stored as 0.
    // Counts above 2147483647 end up as 0 for the same reason.
    const int32_t asSigned = static_cast<int32_t>(value);
    coinCount = asSigned < 0 ? 0u : static_cast<uint32_t>(asSigned);
    HandleCoinCountChange.Invoke(coinCount);
}

void Player::SetKeyCount(uint32_t value) {
    // While the event runs, KeyCount() still returns the old count, so a subscriber can compare
    // the two.
    HandleKeyCountChange.Invoke(value);
    keyCount = value;
}

bool Player::IsSkinUnlocked(Skin skin) {
    return std::find(UnlockedSkins.begin(), UnlockedSkins.end(), skin) != UnlockedSkins.end();
}

bool Player::IsTrailUnlocked(Trail trail) {
    return std::find(UnlockedTrails.begin(), UnlockedTrails.end(), trail) != UnlockedTrails.end();
}

std::shared_ptr<BoostBadgeEquipable> Player::FindUnlockedBadge(BoostBadge badge) {
    for (const auto& b : UnlockedBadges)
        if (b && b->Type == badge) return b;
    return nullptr;
}

void Player::UnlockSkin(Skin skin) {
    if (!IsSkinUnlocked(skin)) UnlockedSkins.push_back(skin);
}

void Player::UnlockTrail(Trail trail) {
    if (!IsTrailUnlocked(trail)) UnlockedTrails.push_back(trail);
}

void Player::UnlockBadge(BoostBadge badge) {
    // The lookup keeps one object per boost type, so a repeated unlock leaves the existing badge
    // and its state alone.
    if (!FindUnlockedBadge(badge)) UnlockedBadges.push_back(std::make_shared<BoostBadgeEquipable>(badge));
}

void Player::EquipSkinIfUnlocked(Skin skin, bool load) {
    if (!IsSkinUnlocked(skin)) return;
    // Compared before CurrentSkin is overwritten; choosing the same skin again or loading a save
    // reports no interaction.
    if (skin != CurrentSkin && !load)
        AnalyticsManager::RecordInteractionEvent("characters", "1", std::string("character:") + SkinName(skin));
    CurrentSkin = skin;
    AnalyticsManager::SetEnvironmentVariable("gamecharacter", SkinName(skin));
}

void Player::EquipTrailIfUnlocked(Trail trail, bool load) {
    if (!IsTrailUnlocked(trail)) return;
    if (trail != CurrentTrail && !load)
        AnalyticsManager::RecordInteractionEvent("trails", "1", std::string("trail:") + TrailName(trail));
    CurrentTrail = trail;
}

void Player::EquipBadgeIfUnlocked(std::optional<BoostBadge> badge, bool load) {
    if (!badge) {
        CurrentBoostBadge = nullptr;
        Save();
        return;
    }
    std::shared_ptr<BoostBadgeEquipable> found = FindUnlockedBadge(*badge);
    // A boost that is not unlocked leaves the current one equipped.
    if (!found) {
        Save();
        return;
    }
    // Comparing pointers is enough because the unlocked list holds one object per type.
    if (found != CurrentBoostBadge && !load)
        AnalyticsManager::RecordInteractionEvent("boosts", "1", std::string("boost:") + BoostBadgeName(*badge));
    CurrentBoostBadge = found;
    Save();
}

bool Player::IsBadgeUsable(BoostBadge badge) {
    return CurrentBoostBadge && CurrentBoostBadge->Type == badge && CurrentBoostBadge->IsFullyCharged();
}

// The shield is decided once, when the block is created. LostShieldThisRound keeps a second block
// in the same run from getting a new one, until Reset clears it.
std::shared_ptr<gf::PlayerBlock> Player::InitPlayer(int32_t column, uint32_t row) {
    const bool shield = !LostShieldThisRound && IsBadgeUsable(BoostBadge::Shield);
    PlayerBlock = std::make_shared<gf::PlayerBlock>(column, row, shield);
    return PlayerBlock;
}

Block* Player::LeftGetter() {
    return PlayerBlock ? World::Instance().GetBlockLeftOf(*PlayerBlock) : nullptr;
}

Block* Player::RightGetter() {
    return PlayerBlock ? World::Instance().GetBlockRightOf(*PlayerBlock) : nullptr;
}

void Player::MoveLeft() { move(&Player::LeftGetter); }
void Player::MoveRight() { move(&Player::RightGetter); }

// The getter is called here only to drop taps that have no target now. The getter itself is
// queued, and the input manager resolves it again later, when the character may stand elsewhere.
void Player::move(BlockGetter getter) {
    if (!PlayerBlock || InElevator || !PlayerBlock->TransformHandle) return;
    if (!getter()) return;
    if (BInputManager* input = BInputManager::Instance()) input->AddInputToQueue(getter);
}

// The key count goes through its setter so that subscribers hear the 0; by then the character's
// block is already gone.
void Player::Reset() {
    PlayerBlock = nullptr;
    CurrentJumpMotion = nullptr;
    CurrentTrailController = nullptr;
    SetKeyCount(0);
    InElevator = false;
    LostShieldThisRound = false;
}

// Counts are written directly, so unlike Reset this raises no key event.
void Player::ResetForEngine() {
    PlayerBlock = nullptr;
    CurrentSkin = Skin::Gloop;
    CurrentTrail = Trail::None;
    CurrentBoostBadge = nullptr;
    CurrentJumpMotion = nullptr;
    CurrentTrailController = nullptr;
    UnlockedSkins.clear();
    UnlockedTrails.clear();
    UnlockedBadges.clear();
    HasSeenAgreement = HasSeenSponsorBadgeOverlay = HasSeenFirstReviveOpp = HideBuyPrizeOverlay = false;
    InElevator = false;
    LostShieldThisRound = false;
    coinCount = 0;
    keyCount = 0;
}

void Player::Save() { SaveLoadManager::Save(); }

}  // namespace gf
