#pragma once
// The two records kept on disk and their exact encoding.
//
// SaveRecord is the player's whole progress as the class "SaveLoadManager" stores it in
// "/savedgame.dat"; GameCenterRecord is the class "GameCenterSaveLoadManager" of
// "/gcsavedgame.dat". Member names, order and types are the file format: other builds read these
// files, so nothing here may be renamed, reordered or retyped.
//
// Enumeration values are kept as the plain 32-bit integers the file holds (a file may hold a value
// outside the declared names; it is read and written back unchanged). Checking them against the
// game's enumerations is the business of whoever applies the record to the live state.
//
// Only the standard library is used (the fuzz target builds this file alone).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "progression/Nrbf.h"

namespace gf {

// The library name with which the record classes are qualified in the stream.
inline constexpr const char* kSaveLibraryName = "Gloopfall, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// Cap on the size of a file the loaders will read. Real files are about 1 KB; the largest
// plausible one (every item owned) stays under 3 KB.
inline constexpr size_t kMaxSaveFileBytes = 1 << 20;

// One owned boost as stored (the class "BoostBadgeEquipable").
struct BoostBadgeRecord {
    int32_t Type = 0;                  // BoostBadge value
    NrbfDateTime timeStamp;            // when the current recharge began; MinValue = charged
    int32_t remainingUsesTillExpired = 3;
    friend bool operator==(const BoostBadgeRecord&, const BoostBadgeRecord&) = default;
};

struct SaveRecord {
    int32_t currentTrail = 0;                  // Trail; None
    std::optional<int32_t> currentBoostBadge;  // BoostBadge; no value = no boost equipped
    int32_t currentSkin = 0;                   // Skin
    // An absent optional is a null array; an empty vector an array of length 0.
    std::optional<std::vector<int32_t>> unlockedSkins = std::vector<int32_t>{0};
    std::optional<std::vector<int32_t>> unlockedTrails = std::vector<int32_t>{0};
    // Elements are shared: the same pointer twice is the same object stored once and referenced
    // twice; a null pointer is a null element. The game never writes either, but a reader keeps
    // them so that a file reads and writes back byte for byte.
    std::optional<std::vector<std::shared_ptr<BoostBadgeRecord>>> unlockedBadges;
    uint32_t coinCount = 0;
    uint32_t bestScore = 0;
    bool musicMuted = false;
    bool sfxMuted = false;
    bool allowPush = true;
    NrbfDateTime timeSinceLastFreeGift;  // Utc
    int32_t roundsSinceLastEarnOpportunity = 4;
    int32_t roundsSinceLastReviveOpportunity = 3;
    int32_t freeGiftWaitTier = 0;
    bool generateTutorial = true;
    bool hasSeenAgreement = false;
    bool hasSeenSponsorBadgeOverlay = false;
    bool hasSeenFirstReviveOpp = false;
    bool hideBuyPrizeOverlay = false;

    // A new record as the record class's constructor makes it: the table's defaults, the given
    // mute flags (a new record keeps the current ones) and the free-gift wait starting `now`.
    static SaveRecord New(bool musicMuted, bool sfxMuted, NrbfDateTime now);
};

// Value equality, badges compared by content (not identity).
bool operator==(const SaveRecord& a, const SaveRecord& b);

struct GameCenterRecord {
    bool survivedGrass = false;
    bool survivedIce = false;
    bool survivedLava = false;
    bool survivedSpace = false;
    bool survivedAll = false;
    friend bool operator==(const GameCenterRecord&, const GameCenterRecord&) = default;
};

// Views between the byte vectors here and the std::string buffers of the file helpers.
inline std::string_view AsText(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
inline std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Encoding: the exact bytes the platform's serializer writes for these values.
std::vector<uint8_t> EncodeSaveRecord(const SaveRecord& record);
std::vector<uint8_t> EncodeGameCenterRecord(const GameCenterRecord& record);

// The graphs those bytes are written from (used by the encoders and by tests).
NrbfGraph SaveRecordGraph(const SaveRecord& record);
NrbfGraph GameCenterRecordGraph(const GameCenterRecord& record);

// Decoding: false with a one-line reason for anything that is not a well-formed record of the
// class. Members are found by name (their order in the file does not matter), members the class
// does not have are ignored and a missing member is an error, as the platform's reader does.
// Types are matched by class name; the library name is not checked.
bool DecodeSaveRecord(std::span<const uint8_t> bytes, SaveRecord& out, std::string* error = nullptr);
bool DecodeGameCenterRecord(std::span<const uint8_t> bytes, GameCenterRecord& out, std::string* error = nullptr);
bool SaveRecordFromGraph(const NrbfGraph& graph, SaveRecord& out, std::string* error = nullptr);
bool GameCenterRecordFromGraph(const NrbfGraph& graph, GameCenterRecord& out, std::string* error = nullptr);

}  // namespace gf
