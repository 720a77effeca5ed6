#pragma once
// Player: everything about the player that outlives a single move (class-wide, no instances).
//
// The character's block during a run, the coin and key counts with their change events, the
// unlocked and equipped characters, trails and boosts, the meta game's "has seen" flags and the
// two run flags. Saving is not done here except where an operation says so (through
// SaveLoadManager::Save()). Reset() is the end-of-run reset; the engine
// reset hook (ResetForEngine) also clears unlocks, equipment, coins and flags for tests.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Event.h"
#include "platform/Ref.h"
#include "progression/BoostBadgeEquipable.h"

namespace gf {

class Block;
class PlayerBlock;
class BJumpMotion;
class BTrailController;

// The playable characters; 18..29 are costume variants of 0, 1 and 2 in rotation.
enum class Skin : int32_t {
    Gloop, Blip, Mossy, Frosty, Ember, Comet, Pebble, Bubbles, Sprout, Zap,
    Marsh, Coral, Dusk, Glimmer, Taffy, Nimbus, Rusty, Wisp,
    GloopPirate, BlipPirate, MossyPirate, GloopNinja, BlipNinja, MossyNinja,
    GloopKnight, BlipKnight, MossyKnight, GloopAstro, BlipAstro, MossyAstro,
};
inline constexpr int kSkinCount = 30;

enum class Trail : int32_t {
    None, Boombox, Bubble, Burger, Cassette, Cupcake, Donut, Duck, Flower, Football,
    Gamepad, Glasses, GlassesYellow, Hotdog, IceCream, Ladybug, Lightning, Peace, Pizza, Pointer,
    Pop, Popcorn, Rainbow, RainbowPixels, RockOn, Star, Strawberry, Sun, Volleyball, Daisy,
    Pretzel, Comet, Heart, Snail, BabyDucks,
};
inline constexpr int kTrailCount = 35;

// Enumerator names ("" outside the enumeration); they name resources and analytics labels.
const char* SkinName(Skin skin);
const char* TrailName(Trail trail);

// All values of an enumeration in declaration order.
struct EnumUtil {
    template <class E>
    static std::vector<E> GetValues();
};

class Player {
public:
    // A tap's target finder: evaluated afresh each call, so a remembered tap is resolved from
    // wherever the character stands when it is carried out. nullptr when nothing qualifies.
    using BlockGetter = Block* (*)();

    static inline std::shared_ptr<gf::PlayerBlock> PlayerBlock;
    static inline Skin CurrentSkin = Skin::Gloop;
    static inline Trail CurrentTrail = Trail::None;
    // One of UnlockedBadges, or none.
    static inline std::shared_ptr<BoostBadgeEquipable> CurrentBoostBadge;
    // Set when the character's visual is built.
    static inline Ref<BJumpMotion> CurrentJumpMotion;
    static inline Ref<BTrailController> CurrentTrailController;
    static inline std::vector<Skin> UnlockedSkins;
    static inline std::vector<Trail> UnlockedTrails;
    // At most one per boost type.
    static inline std::vector<std::shared_ptr<BoostBadgeEquipable>> UnlockedBadges;
    static inline bool HasSeenAgreement = false;
    static inline bool HasSeenSponsorBadgeOverlay = false;
    static inline bool HasSeenFirstReviveOpp = false;
    static inline bool HideBuyPrizeOverlay = false;
    // True from the first frame of an elevator ride to its end.
    static inline bool InElevator = false;
    // The shield has absorbed a hit in this run.
    static inline bool LostShieldThisRound = false;

    // Raised with the stored count after a change.
    static inline Event<uint32_t> HandleCoinCountChange;
    // Raised with the new count before it is stored.
    static inline Event<uint32_t> HandleKeyCountChange;

    static uint32_t CoinCount() { return coinCount; }
    // Stores max(value read as signed 32-bit, 0), so a subtraction below zero leaves 0, then
    // raises HandleCoinCountChange.
    static void SetCoinCount(uint32_t value);
    // Save file loader: stores without raising the event.
    static void SetCoinCountFromLoad(uint32_t value) { coinCount = value; }
    static uint32_t KeyCount() { return keyCount; }
    static void SetKeyCount(uint32_t value);

    static void UnlockSkin(Skin skin);
    static void UnlockTrail(Trail trail);
    static void UnlockBadge(BoostBadge badge);
    static bool IsSkinUnlocked(Skin skin);
    static bool IsTrailUnlocked(Trail trail);
    static std::shared_ptr<BoostBadgeEquipable> FindUnlockedBadge(BoostBadge badge);

    // Only when unlocked; a change (and not load) reports the analytics interaction; the
    // "gamecharacter" variable is set in any case. Not saved here.
    static void EquipSkinIfUnlocked(Skin skin, bool load);
    static void EquipTrailIfUnlocked(Trail trail, bool load);
    // With a boost: equips the unlocked one of that type (saving), or only saves when there is
    // none. With nullopt: unequips and saves.
    static void EquipBadgeIfUnlocked(std::optional<BoostBadge> badge, bool load);
    // A boost is equipped, of that type, and fully charged.
    static bool IsBadgeUsable(BoostBadge badge);

    // Creates the character's block at (column, row); its shield is on when the shield has not
    // been lost this run and the Shield boost is usable. Returned and kept in PlayerBlock.
    static std::shared_ptr<gf::PlayerBlock> InitPlayer(int32_t column, uint32_t row);

    // The taps: queued when the character's block exists, it is not riding an elevator, it has a
    // visual, and the getter yields a block now.
    static void MoveLeft();
    static void MoveRight();
    static Block* LeftGetter();
    static Block* RightGetter();

    // End of a run: forget the character's block, jump settings and trail controller; key count
    // 0 through SetKeyCount (the key counter hears it); InElevator and LostShieldThisRound false.
    static void Reset();
    // Engine reset (tests): everything back to its defaults, subscribers untouched.
    static void ResetForEngine();

private:
    static void move(BlockGetter getter);
    static void Save();
    static inline uint32_t coinCount = 0;
    static inline uint32_t keyCount = 0;
};

template <>
std::vector<Skin> EnumUtil::GetValues<Skin>();
template <>
std::vector<Trail> EnumUtil::GetValues<Trail>();
template <>
std::vector<BoostBadge> EnumUtil::GetValues<BoostBadge>();

}  // namespace gf
