// Difficulty records from data, the stepping through them, and the environment draw.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "generation/DifficultyManager.h"
#include "generation/EnvironmentManager.h"
#include "generation/GeneratorValues.h"
#include "generation/SingleEnvironmentValues.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "support/EngineTest.h"
#include "world/Player.h"

namespace gf {
namespace {

// Checks how difficulty records are read, which of them is in force, what chances it gives, and
// how the next environment is drawn. The parsing tests hand text to DifficultyData::Parse, using
// the shipped file as a valid base to damage, and look for the problem in the log lines the
// fixture gathers. The manager tests set up GameDifficulty before the first frame, let Start run,
// and then step through the records or read the GeneratorValues statics. Badges, environment and
// clock are global state too, so the order of steps within a test matters.
std::string ShippedFile() {
    std::ifstream in(std::string(GF_SOURCE_DIR) + "/assets/data/difficulty.json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DifficultyTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Added after the base set-up, so lines logged during that are not gathered. The text is
        // copied because a string_view is good only as long as the logger's own string.
        Log::AddHandler([this](LogLevel, std::string_view m) { lines.emplace_back(m); });
    }
    // Searches all lines gathered so far, so a test that cares about one call has to clear them
    // first.
    bool Logged(std::string_view part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
};

TEST_F(DifficultyTest, ShippedRecordsLoadAndGrowHarder) {
    auto records = DifficultyData::Parse(ShippedFile(), "difficulty.json");
    ASSERT_TRUE(records);
    ASSERT_GE(records->size(), 6u);
    const auto& first = records->front();
    const auto& last = records->back();
    EXPECT_LT(first.ScrollSpeed, last.ScrollSpeed);
    EXPECT_LT(first.Generation.Forks, last.Generation.Forks);
    EXPECT_FALSE(first.AllowedHazards.Turret);
    EXPECT_TRUE(last.AllowedHazards.Turret && last.AllowedHazards.Incoming && last.AllowedHazards.Slime);
    // Neighbouring records may share a scroll speed but it must not drop; a strict rise is asked
    // only between the first and the last.
    for (size_t i = 1; i < records->size(); ++i) EXPECT_GE((*records)[i].ScrollSpeed, (*records)[i - 1].ScrollSpeed);
}

TEST_F(DifficultyTest, BadFilesNameTheFileTheFieldAndTheProblem) {
    struct Case {
        const char* what;
        std::string text;
        const char* expectLog;
    };
    // Parsed by the library itself, which throws on malformed text, so a broken shipped file ends
    // the test here.
    const nlohmann::json shipped = nlohmann::json::parse(ShippedFile());
    // Each edit starts from a fresh copy, so damage does not add up from case to case, and the
    // result goes back to text because that is what Parse takes.
    auto edited = [&](auto edit) {
        nlohmann::json doc = shipped;
        edit(doc["records"][0]);
        return doc.dump();
    };
    using J = nlohmann::json;
    // The expected parts pin down record index and field path. In the reversed range the minimum
    // is the field changed, yet the message has to name the maximum.
    const std::vector<Case> cases = {
        {"not JSON", "{ records: [", "bad.json:"},
        {"no list", "{}", "records"},
        {"empty list", "{\"records\": []}", "empty"},
        {"chance above 1", edited([](J& r) { r["Crystal2Chance"]["End"] = 1.5; }), "records[0].Crystal2Chance.End"},
        {"zero slope", edited([](J& r) { r["Generation"]["MinSlope"] = 0; }), "records[0].Generation.MinSlope"},
        {"missing field", edited([](J& r) { r.erase("ScrollSpeed"); }), "records[0].ScrollSpeed"},
        {"wrong type", edited([](J& r) { r["Generation"]["Forks"] = "two"; }), "records[0].Generation.Forks"},
        {"reversed range", edited([](J& r) { r["Generation"]["MinRowsBeforeFork"] = 29; }),
         "records[0].Generation.MaxRowsBeforeFork"},
        {"too many forks", edited([](J& r) { r["Generation"]["Forks"] = 40; }), "records[0].Generation.Forks"},
        {"a record that is not an object", edited([](J& r) { r = 3; }), "records[0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two cases expect records[0].Generation.Forks, so a line kept from the first could
        // satisfy the second.
        lines.clear();
        EXPECT_FALSE(DifficultyData::Parse(c.text, "bad.json"));
        EXPECT_TRUE(Logged(c.expectLog)) << (lines.empty() ? "(nothing logged)" : lines.back());
        EXPECT_TRUE(Logged("bad.json"));
    }
}

TEST_F(DifficultyTest, ManagerStepsThroughRecordsAndKeepsTheLast) {
    GameObject* holder = GameObject::Create("Difficulty");
    auto* manager = holder->AddComponent<BDifficultyManager>();
    EXPECT_EQ(BDifficultyManager::Instance(), manager);
    for (int i = 0; i < 3; ++i) {
        SingleEnvironmentValues r = DifficultyData::BuiltIn();
        r.Name = "r" + std::to_string(i);
        manager->GameDifficulty.push_back(r);
    }
    // The engine calls Start during this frame, which puts the first record into force.
    RunFrames(1);
    EXPECT_EQ(manager->CurrentDifficulty().Name, "r0");
    // Five steps over three records: r0, r1, r2, and then the index stays at 2 instead of running
    // past the end.
    for (int i = 0; i < 5; ++i) manager->IncreaseBaseDifficulty();
    EXPECT_EQ(manager->CurrentDifficulty().Name, "r2");
    EXPECT_EQ(manager->CurrentIndex(), 2);

    // DestroyImmediate works within the call, so the cleared instance can be checked without
    // another frame.
    DestroyImmediate(holder);
    EXPECT_EQ(BDifficultyManager::Instance(), nullptr);
}

TEST_F(DifficultyTest, EmptyListLeavesNoRecordInForce) {
    auto* manager = GameObject::Create("Difficulty")->AddComponent<BDifficultyManager>();
    RunFrames(1);
    // HasDifficulty lets a caller find out that there is no record before asking for the current
    // one.
    EXPECT_FALSE(manager->HasDifficulty());
}

TEST_F(DifficultyTest, SlowBoostScalesEveryMultiplierOnceAndBoostsShiftTheChances) {
    int64_t now = 700'000'000'000'000'000;
    BoostBadgeEquipable::ClockOverride = [&] { return now; };
    // The badge is put on before the manager starts, because the multipliers are scaled at the
    // start.
    Player::UnlockBadge(BoostBadge::Slow);
    Player::EquipBadgeIfUnlocked(BoostBadge::Slow, true);
    auto* manager = GameObject::Create("Difficulty")->AddComponent<BDifficultyManager>();
    SingleEnvironmentValues r = DifficultyData::BuiltIn();
    r.AllowedHazards.TurretDifficulty = 1.5f;
    manager->GameDifficulty = {r, r};
    manager->Start();  // a tool starting it early: the engine's Start must not scale again
    RunFrames(3);
    // The factor is 0.8: 1.5 becomes 1.2 and 1.0 becomes 0.8. Scaled twice they would be 0.96 and
    // 0.64.
    EXPECT_FLOAT_EQ(manager->CurrentDifficulty().AllowedHazards.TurretDifficulty, 1.2f);
    EXPECT_FLOAT_EQ(manager->CurrentDifficulty().AllowedHazards.SlimeDifficulty, 0.8f);
    manager->IncreaseBaseDifficulty();
    // The second record began with the same unscaled values, so it must show the factor exactly
    // once as well.
    EXPECT_FLOAT_EQ(manager->CurrentDifficulty().AllowedHazards.SpikesDifficulty, 0.8f);

    EXPECT_FLOAT_EQ(GeneratorValues::CoinChance(), 0.12f);
    GeneratorValues::ElevatorSpawnChance = 0.04f;
    EXPECT_FLOAT_EQ(GeneratorValues::ElevatorChance(), 0.04f);
    Player::UnlockBadge(BoostBadge::CoinBoost);
    Player::EquipBadgeIfUnlocked(BoostBadge::CoinBoost, true);
    // The badge lifts the chance from 0.12 to 0.27, a shift of 0.15; the elevator badge below
    // shifts 0.04 by 0.05 to 0.09.
    EXPECT_FLOAT_EQ(GeneratorValues::CoinChance(), 0.27f);
    Player::UnlockBadge(BoostBadge::ElevatorBoost);
    Player::EquipBadgeIfUnlocked(BoostBadge::ElevatorBoost, true);
    EXPECT_FLOAT_EQ(GeneratorValues::ElevatorChance(), 0.09f);
    // The lambda refers to the local now, so it has to be gone before the test returns.
    BoostBadgeEquipable::ClockOverride = nullptr;
}

TEST_F(DifficultyTest, MicroValuesFollowTheRowOfTheBlock) {
    auto* manager = GameObject::Create("Difficulty")->AddComponent<BDifficultyManager>();
    SingleEnvironmentValues r = DifficultyData::BuiltIn();
    r.SpikeChance = {0.0f, 1.0f, 10};
    r.HighRiskHighRewardChance = {0.2f, 0.6f, 4};
    manager->GameDifficulty = {r};
    RunFrames(1);
    manager->UpdateMicroValues(5);
    // Row 5 of 10 is halfway from 0 to 1. The other chance ends its slide at row 4 and so stays at
    // 0.6.
    EXPECT_FLOAT_EQ(GeneratorValues::SpikeSpawnChance, 0.5f);
    EXPECT_FLOAT_EQ(GeneratorValues::HRHRChance, 0.6f);
    // Going back down gives the start values again: the result depends on the row passed in, not
    // on earlier calls.
    manager->UpdateMicroValues(0);
    EXPECT_FLOAT_EQ(GeneratorValues::SpikeSpawnChance, 0.0f);
    EXPECT_FLOAT_EQ(GeneratorValues::HRHRChance, 0.2f);
}

TEST_F(DifficultyTest, EnvironmentDrawNeverRepeatsAndHonoursTheForce) {
    EnvironmentManager::CurrentEnvironment = GameEnvironment::Grass;
    EnvironmentManager::ForceNextEnvironment = GameEnvironment::Grass;
    EnvironmentManager::SwitchToNextEnvironment();
    EXPECT_EQ(EnvironmentManager::CurrentEnvironment, GameEnvironment::Grass);
    // The environment just drawn weighs 0, which keeps a draw that is not forced from repeating
    // it.
    EXPECT_EQ(EnvironmentManager::Weight(GameEnvironment::Grass), 0);
    EXPECT_EQ(EnvironmentManager::Weight(GameEnvironment::Ice), 2);
    EnvironmentManager::ForceNextEnvironment = GameEnvironment::Grass;  // forced although its weight is 0
    EnvironmentManager::SwitchToNextEnvironment();
    EXPECT_EQ(EnvironmentManager::CurrentEnvironment, GameEnvironment::Grass);
    // A force lasts for one draw; if it stayed set, the loop below would get grass every time.
    EXPECT_FALSE(EnvironmentManager::ForceNextEnvironment);
    GameEnvironment previous = EnvironmentManager::CurrentEnvironment;
    for (int i = 0; i < 200; ++i) {
        EnvironmentManager::SwitchToNextEnvironment();
        EXPECT_NE(EnvironmentManager::CurrentEnvironment, previous);
        EXPECT_NE(EnvironmentManager::CurrentEnvironment, GameEnvironment::Secret);
        previous = EnvironmentManager::CurrentEnvironment;
    }
}

}  // namespace
}  // namespace gf
