/*
 * Shows a save or achievement file as JSON. RunSaveDump reads the file under a size cap and hands
 * the bytes to SaveFileToJson, which parses them into a graph, picks the record type by the class
 * name of the root, decodes that record and formats it. The JSON type keeps insertion order, so
 * the order of the assignments here is the order of the output.
 */
#include "progression/SaveDump.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "progression/NrbfReader.h"
#include "progression/SaveRecord.h"

namespace gf {
namespace {

using Json = nlohmann::ordered_json;

Json DateTimeJson(NrbfDateTime d) {
    Json j;
    j["ticks"] = d.ticks();
    j["kind"] = NrbfDateTime::KindName(d.kind());
    return j;
}

// An unset list becomes null and an empty one [], so the two stay distinct in the dump.
template <class T>
Json OptionalArray(const std::optional<std::vector<T>>& a) {
    return a ? Json(*a) : Json(nullptr);
}

Json SaveJson(const SaveRecord& r) {
    Json j;
    j["$type"] = "SaveLoadManager";
    j["currentTrail"] = r.currentTrail;
    // Both branches are wrapped in Json because ?: needs a common type.
    j["currentBoostBadge"] = r.currentBoostBadge ? Json(*r.currentBoostBadge) : Json(nullptr);
    j["currentSkin"] = r.currentSkin;
    j["unlockedSkins"] = OptionalArray(r.unlockedSkins);
    j["unlockedTrails"] = OptionalArray(r.unlockedTrails);
    if (r.unlockedBadges) {
        Json badges = Json::array();
        // A null element keeps its place in the list. A badge that appears twice is printed twice;
        // the sharing does not show.
        for (const auto& b : *r.unlockedBadges) {
            if (!b) {
                badges.push_back(nullptr);
                continue;
            }
            Json e;
            e["Type"] = b->Type;
            e["timeStamp"] = DateTimeJson(b->timeStamp);
            e["remainingUsesTillExpired"] = b->remainingUsesTillExpired;
            badges.push_back(std::move(e));
        }
        j["unlockedBadges"] = std::move(badges);
    } else {
        j["unlockedBadges"] = nullptr;
    }
    j["coinCount"] = r.coinCount;
    j["bestScore"] = r.bestScore;
    j["musicMuted"] = r.musicMuted;
    j["sfxMuted"] = r.sfxMuted;
    j["allowPush"] = r.allowPush;
    j["timeSinceLastFreeGift"] = DateTimeJson(r.timeSinceLastFreeGift);
    j["roundsSinceLastEarnOpportunity"] = r.roundsSinceLastEarnOpportunity;
    j["roundsSinceLastReviveOpportunity"] = r.roundsSinceLastReviveOpportunity;
    j["freeGiftWaitTier"] = r.freeGiftWaitTier;
    j["generateTutorial"] = r.generateTutorial;
    j["hasSeenAgreement"] = r.hasSeenAgreement;
    j["hasSeenSponsorBadgeOverlay"] = r.hasSeenSponsorBadgeOverlay;
    j["hasSeenFirstReviveOpp"] = r.hasSeenFirstReviveOpp;
    j["hideBuyPrizeOverlay"] = r.hideBuyPrizeOverlay;
    return j;
}

Json GameCenterJson(const GameCenterRecord& r) {
    Json j;
    j["$type"] = "GameCenterSaveLoadManager";
    j["survivedGrass"] = r.survivedGrass;
    j["survivedIce"] = r.survivedIce;
    j["survivedLava"] = r.survivedLava;
    j["survivedSpace"] = r.survivedSpace;
    j["survivedAll"] = r.survivedAll;
    return j;
}

}  // namespace

bool SaveFileToJson(std::span<const uint8_t> bytes, std::string& json, std::string& error) {
    NrbfGraph g;
    if (!NrbfReader::Read(bytes, g, &error)) return false;
    const NrbfNode& root = g.nodes[g.root];
    Json j;
    // The kind is tested first, since only an object has a class. Any other root goes to the save
    // decoder, whose error then names what was found.
    if (root.kind == NrbfNode::Kind::Object && g.ClassOf(root).name == "GameCenterSaveLoadManager") {
        GameCenterRecord r;
        if (!GameCenterRecordFromGraph(g, r, &error)) return false;
        j = GameCenterJson(r);
    } else {
        SaveRecord r;
        if (!SaveRecordFromGraph(g, r, &error)) return false;
        j = SaveJson(r);
    }
    // Assigned only on success, so a failure leaves the caller's text alone.
    json = j.dump(2) + "\n";
    return true;
}

int RunSaveDump(const std::string& file) {
    // The reason used if the file does not open. From here on an empty `error` means "go on".
    std::string error = "no such file";
    std::vector<uint8_t> bytes;
    std::ifstream in(file, std::ios::binary);
    if (in) {
        // Same cap as the game's loader: a larger file is not a save (and /dev/zero ends too).
        bytes.resize(kMaxSaveFileBytes + 1);
        in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
        // A file shorter than the buffer ends the read early, which is normal; gcount gives the
        // bytes that did arrive.
        bytes.resize(size_t(in.gcount()));
        // An empty file reaches its end and counts as read; the parser then judges it.
        error = in.bad() || (!in.eof() && bytes.empty()) ? "read error" : "";
        // The buffer is one byte longer than the cap, so a file of exactly the cap passes and one
        // byte more is noticed without reading the rest.
        if (error.empty() && bytes.size() > kMaxSaveFileBytes) error = "larger than any save file";
    }
    std::string json;
    if (error.empty() && SaveFileToJson(bytes, json, error)) {
        std::fwrite(json.data(), 1, json.size(), stdout);
        return 0;
    }
    std::fprintf(stderr, "gloopfall: cannot read save file %s: %s\n", file.c_str(), error.c_str());
    return 1;
}

}  // namespace gf
