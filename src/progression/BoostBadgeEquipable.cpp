/*
 * Keeps a boost's charge as a start stamp and a use count, and derives readiness from the clock on
 * demand, so no timer has to run. DecrementUses ties the parts together: it tests the charge,
 * spends a use, restarts the recharge through Reset, and saves the outcome.
 */
#include "progression/BoostBadgeEquipable.h"

#include <chrono>

#include "progression/SaveLoadManager.h"

namespace gf {

const char* BoostBadgeName(BoostBadge badge) {
    switch (badge) {
        case BoostBadge::ElevatorBoost: return "ElevatorBoost";
        case BoostBadge::Magnet: return "Magnet";
        case BoostBadge::Slow: return "Slow";
        case BoostBadge::CoinBoost: return "CoinBoost";
        case BoostBadge::IronFist: return "IronFist";
        case BoostBadge::Shield: return "Shield";
    }
    return "";
}

BoostBadgeEquipable::BoostBadgeEquipable(BoostBadge type) : Type(type) { ForceReady(); }

BoostBadgeEquipable BoostBadgeEquipable::FromStored(BoostBadge type, int64_t stamp, int32_t uses) {
    // The private default constructor is used because the public one calls ForceReady, which would
    // save in the middle of loading.
    BoostBadgeEquipable b;
    b.Type = type;
    b.timeStamp = stamp;
    b.remainingUsesTillExpired = uses;
    return b;
}

void BoostBadgeEquipable::ForceReady() {
    timeStamp = kMinTimeStamp;
    remainingUsesTillExpired = usesTillExpired;
    Save();
}

void BoostBadgeEquipable::Reset() {
    timeStamp = UtcNowTicks();
    remainingUsesTillExpired = usesTillExpired;
}

void BoostBadgeEquipable::DecrementUses() {
    if (IsFullyCharged()) {
        --remainingUsesTillExpired;
        // From 3 uses the count goes 2, 1, 0; at 0 Reset puts it back to 3 and stamps the present
        // time, so further calls spend nothing until the recharge ends.
        if (remainingUsesTillExpired <= 0) Reset();
    }
    Save();
}

double BoostBadgeEquipable::PercentCharged() const {
    // Subtracting as integers first keeps the difference exact; present-day tick counts are too
    // large for a double to hold every value.
    const double elapsed = double(UtcNowTicks() - timeStamp);
    return elapsed / double(kChargeTicks);
}

int64_t BoostBadgeEquipable::TimeLeftTilCharged() const {
    return timeStamp + kChargeTicks - UtcNowTicks();
}

int64_t BoostBadgeEquipable::UtcNowTicks() {
    if (ClockOverride) return ClockOverride();
    // Ticks of the Unix epoch (1970-01-01) counted from 0001-01-01.
    constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
    using namespace std::chrono;
    const auto sinceEpoch = system_clock::now().time_since_epoch();
    // One microsecond is 10 ticks of 100 ns.
    return kUnixEpochTicks + duration_cast<microseconds>(sinceEpoch).count() * 10;
}

void BoostBadgeEquipable::Save() { SaveLoadManager::Save(); }

}  // namespace gf
