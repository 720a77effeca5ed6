#pragma once
// An owned boost: its type, when its current recharge began, and the runs left on its charge.
//
// Time stamps are .NET-style ticks (100 ns units since 0001-01-01 00:00:00) in UTC, the unit
// the save file stores; kMinTimeStamp (0) is the smallest date-time and means "charged".
// A charge lasts usesTillExpired runs; after the last one the boost recharges for
// chargeHours:chargeMinutes of real time (which keeps running while the game is closed).
// Every operation documented as saving calls SaveLoadManager::Save().
#include <cstdint>
#include <functional>

namespace gf {

enum class BoostBadge : int32_t {
    ElevatorBoost = 0,
    Magnet = 1,
    Slow = 2,
    CoinBoost = 3,
    IronFist = 4,
    Shield = 5,
};
inline constexpr int kBoostBadgeCount = 6;
// The enumerator's name ("IronFist"); "" for a value outside the enumeration.
const char* BoostBadgeName(BoostBadge badge);

class BoostBadgeEquipable {
public:
    static constexpr int64_t kMinTimeStamp = 0;
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int chargeHours = 0;
    static constexpr int chargeMinutes = 15;
    static constexpr int usesTillExpired = 3;
    static constexpr int64_t kChargeTicks =
        (int64_t(chargeHours) * 3600 + int64_t(chargeMinutes) * 60) * kTicksPerSecond;

    // A new boost starts charged with all its uses (ForceReady, which saves).
    explicit BoostBadgeEquipable(BoostBadge type);
    // Rebuilds a stored record as it was, without saving (the save file loader uses this).
    static BoostBadgeEquipable FromStored(BoostBadge type, int64_t timeStamp, int32_t remainingUses);

    BoostBadge Type;
    int64_t timeStamp = kMinTimeStamp;
    int32_t remainingUsesTillExpired = usesTillExpired;

    // Charged now, all uses back; saves.
    void ForceReady();
    // Starts the recharge now with all uses back; does not save.
    void Reset();
    // A run ended with this boost equipped: when charged, one use is spent, and spending the
    // last starts the recharge. Always saves.
    void DecrementUses();

    // Elapsed time since timeStamp divided by the recharge time; not capped (huge when charged).
    double PercentCharged() const;
    bool IsFullyCharged() const { return PercentCharged() >= 1.0; }
    // timeStamp + recharge time - now, in ticks; negative once charged.
    int64_t TimeLeftTilCharged() const;
    int RemainingUses() const { return remainingUsesTillExpired; }

    bool operator==(const BoostBadgeEquipable&) const = default;

    // Current UTC time in ticks. Tests replace the clock through ClockOverride.
    static int64_t UtcNowTicks();
    static inline std::function<int64_t()> ClockOverride;

private:
    BoostBadgeEquipable() = default;
    static void Save();
};

}  // namespace gf
