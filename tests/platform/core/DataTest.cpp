// Resources, templates, data files, stored preferences and atomic files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/DataFile.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Resources.h"
#include "support/EngineTest.h"

namespace gf {
namespace {

// Gives each test its own asset folder as the only resource root and collects log messages, so
// that tests can check how many warnings an action caused as well as its result.
class DataTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        assets_ = dataDir() + "/assets";
        std::filesystem::create_directories(assets_ + "/Prefabs/UI");
        Resources::SetRootsForTests({assets_});
        Log::AddHandler([this](LogLevel level, std::string_view m) {
            // Messages below Warning are dropped; otherwise routine output would upset the exact
            // counts the tests expect.
            if (level >= LogLevel::Warning) logged_.emplace_back(m);
        });
        Log::SetStderrEnabled(false);
    }
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // test loads it. The parent folder must already exist, since opening the stream does not
    // create it; SetUp makes Prefabs/UI for this. Binary mode keeps line endings as given.
    void Write(const std::string& rel, const std::string& text) {
        std::ofstream(assets_ + "/" + rel, std::ios::binary) << text;
    }
    std::string assets_;
    std::vector<std::string> logged_;
};

TEST_F(DataTest, TextAssetsLoadOnceAndUnloadWhenUnused) {
    Write("Prefabs/UI/credits.txt", "Made by us\n");
    auto a = Resources::Load<TextAsset>("Prefabs/UI/credits");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text(), "Made by us\n");
    EXPECT_EQ(Resources::Load<TextAsset>("Prefabs/UI/credits"), a) << "kept after the first load";
    EXPECT_EQ(Resources::cachedCount(), 1u);
    Resources::UnloadUnusedAssets();
    // The cache entry stays while the test holds a pointer to the asset. Only after the reset
    // below does the same call remove it.
    EXPECT_EQ(Resources::cachedCount(), 1u) << "still held";
    a.reset();
    Resources::UnloadUnusedAssets();
    EXPECT_EQ(Resources::cachedCount(), 0u);
}

// Three failed loads on two distinct paths must give two messages: the repeat of "Audio/nothing"
// is silent, so code that asks every frame does not flood the log.
TEST_F(DataTest, MissingResourceLogsOncePerPath) {
    EXPECT_FALSE(Resources::Load<TextAsset>("Audio/nothing"));
    EXPECT_FALSE(Resources::Load<TextAsset>("Audio/nothing"));
    EXPECT_FALSE(Resources::Load<TextAsset>("Audio/other"));
    ASSERT_EQ(logged_.size(), 2u);
    EXPECT_NE(logged_[0].find("\"Audio/nothing\" not found"), std::string::npos);
}

TEST_F(DataTest, ResourcePathsCannotLeaveTheAssetRoots) {
    // A file beside the root that an escaping path would reach.
    std::ofstream(dataDir() + "/secret.txt") << "no";
    // Covers parent and current-folder segments, an absolute path, an empty segment, backslashes
    // and the empty path. Each must fail the check itself and also the load, which shows that
    // loading does not get round the check.
    const char* bad[] = {"../secret", "/etc/passwd", "Prefabs/../../secret", "./secret", "a//b", "a\\..\\b", ""};
    for (const char* path : bad) {
        EXPECT_FALSE(Resources::IsSafeResourcePath(path)) << path;
        EXPECT_FALSE(Resources::Load<TextAsset>(path)) << path;
    }
    EXPECT_TRUE(Resources::IsSafeResourcePath("Prefabs/Environments/Grass/Crate_01"));
    // Two dots inside a longer segment are part of a name; only a segment that is exactly ".."
    // climbs a folder.
    EXPECT_TRUE(Resources::IsSafeResourcePath("a..b/c"));
}

struct Tagged : Component {
    std::string env;
    int n = 0;
};

TEST_F(DataTest, TemplateFamiliesPassTheirPlaceholders) {
    int builds = 0;
    // One registration serves a whole family of paths. For ".../Lava/NormalBlock_03", {env} takes
    // "Lava", the 0 matches literally and {n} takes "3", which GetInt returns as a number.
    Resources::RegisterPrefab("Prefabs/Environments/{env}/NormalBlock_0{n}", [&](const PrefabArgs& args) {
        ++builds;
        GameObject* go = GameObject::Create("NormalBlock");
        auto* t = go->AddComponent<Tagged>();
        t->env = std::string(args.Get("env"));
        t->n = args.GetInt("n");
        return go;
    });
    GameObject* templ = Resources::LoadPrefab("Prefabs/Environments/Lava/NormalBlock_03");
    ASSERT_NE(templ, nullptr);
    EXPECT_TRUE(templ->isTemplate());
    EXPECT_EQ(GameObject::Find("NormalBlock"), nullptr) << "templates are never found";
    // The second load returns the same object without running the builder again, hence the single
    // build counted below.
    EXPECT_EQ(Resources::LoadPrefab("Prefabs/Environments/Lava/NormalBlock_03"), templ);
    EXPECT_EQ(builds, 1);

    GameObject* copy = Instantiate("Prefabs/Environments/Lava/NormalBlock_03");
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isTemplate());
    // The copy gets a "(Clone)" suffix, so a lookup by the plain name does not find it.
    EXPECT_EQ(copy->name(), "NormalBlock(Clone)");
    EXPECT_EQ(copy->GetComponent<Tagged>()->env, "Lava");
    EXPECT_EQ(copy->GetComponent<Tagged>()->n, 3);
    EXPECT_EQ(GameObject::Find("NormalBlock(Clone)"), copy);

    EXPECT_EQ(Resources::LoadPrefab("Prefabs/Environments/Lava/Other"), nullptr);
    EXPECT_EQ(Instantiate("Prefabs/Environments/Lava/Other"), nullptr);
    // The load and the instantiation both failed on the same path, yet only the first was logged.
    EXPECT_EQ(logged_.size(), 1u) << "one line per missing template path";
}

TEST_F(DataTest, TemplatesMayContainOtherTemplates) {
    Resources::RegisterPrefab("Prefabs/Coin", [](const PrefabArgs&) {
        GameObject* coin = GameObject::Create("Coin");
        coin->AddComponent<Tagged>()->n = 5;
        return coin;
    });
    Resources::RegisterPrefab("Prefabs/Crate", [](const PrefabArgs&) {
        GameObject* crate = GameObject::Create("Crate");
        // This runs while the crate template is still being built, so the coin becomes part of
        // that template. Copying the crate must then turn the child into a live object as well.
        GameObject* inner = Instantiate("Prefabs/Coin", crate->transform());
        if (inner) inner->transform()->SetLocalPosition({0, 3, 0});
        return crate;
    });
    GameObject* copy = Instantiate("Prefabs/Crate");
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->transform()->childCount(), 1);
    GameObject* coin = copy->transform()->GetChild(0)->gameObject();
    EXPECT_FALSE(coin->isTemplate());
    // The suffix comes from the Instantiate call inside the builder. Copying the crate adds no
    // second one to its children, and keeps their component values and local positions.
    EXPECT_EQ(coin->name(), "Coin(Clone)");
    EXPECT_EQ(coin->GetComponent<Tagged>()->n, 5);
    EXPECT_EQ(coin->transform()->localPosition().y, 3.0f);
    EXPECT_EQ(GameObject::FindObjectsOfType<Tagged>().size(), 1u) << "only the live copy, not the template parts";
    EXPECT_TRUE(logged_.empty());
}

TEST_F(DataTest, MalformedDataFilesNameFileAndPosition) {
    Write("bad.json", "{\n  \"a\": 1,\n  \"b\": [1, 2,, 3]\n}\n");
    EXPECT_FALSE(DataFile::LoadJson("bad"));
    ASSERT_EQ(logged_.size(), 1u);
    // The doubled comma is on the third line of the file. The search text ends after the line
    // number, so the column is left open.
    EXPECT_NE(logged_[0].find("bad.json:3:"), std::string::npos) << logged_[0];

    pugi::xml_document doc;
    EXPECT_FALSE(DataFile::ParseXml("<a>\n<b></c>\n</a>", "localization.xml", doc));
    ASSERT_EQ(logged_.size(), 2u);
    EXPECT_EQ(logged_[1].rfind("localization.xml:2:", 0), 0u) << logged_[1];

    Write("good.json", "{\"price\": 200}");
    auto good = DataFile::LoadJson("good");
    ASSERT_TRUE(good);
    EXPECT_EQ((*good)["price"], 200);
}

TEST_F(DataTest, PreferencesSurviveARestart) {
    PlayerPrefs::SetInt("SEEN_GDPR", 1);
    PlayerPrefs::SetFloat("VOLUME", 0.5f);
    PlayerPrefs::SetString("LANG", "ARA");
    EXPECT_EQ(PlayerPrefs::GetInt("SEEN_GDPR"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("LANG"), 0) << "another type reads as the default";
    EXPECT_EQ(PlayerPrefs::GetString("MISSING", "x"), "x");
    RunFrames(1);  // written at the end of the frame that changed them
    EXPECT_TRUE(Files::Exists(dataDir() + "/prefs.json"));

    PlayerPrefs::Reset();  // what a new launch sees: only the file
    EXPECT_EQ(PlayerPrefs::GetInt("SEEN_GDPR"), 1);
    EXPECT_EQ(PlayerPrefs::GetFloat("VOLUME"), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetString("LANG"), "ARA");

    PlayerPrefs::DeleteKey("LANG");
    // No frame runs after the deletion, so it has to be saved explicitly before Reset discards
    // what is in memory.
    EXPECT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Reset();
    EXPECT_FALSE(PlayerPrefs::HasKey("LANG"));
    EXPECT_TRUE(PlayerPrefs::HasKey("VOLUME"));
}

TEST_F(DataTest, CorruptPreferencesAreSetAsideNotLost) {
    const std::string file = dataDir() + "/prefs.json";
    std::ofstream(file) << "{\"values\": {\"LANG\": ";
    // The file breaks off in the middle of a value. Reading it yields the default, leaves a ".bad"
    // file beside it and logs one warning, after which saving and reloading work as usual.
    EXPECT_EQ(PlayerPrefs::GetString("LANG"), "");
    EXPECT_TRUE(Files::Exists(file + ".bad"));
    EXPECT_EQ(logged_.size(), 1u);
    PlayerPrefs::SetString("LANG", "ENG");
    EXPECT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Reset();
    EXPECT_EQ(PlayerPrefs::GetString("LANG"), "ENG");
}

TEST_F(DataTest, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
    const std::string file = dataDir() + "/deep/folder/savedgame.dat";
    // Neither "deep" nor "folder" exists yet, so the write has to create the missing parents.
    ASSERT_TRUE(Files::WriteAtomic(file, "first version, long"));
    // The second text is shorter on purpose: overwriting in place without truncating would leave
    // the tail of the first one behind.
    ASSERT_TRUE(Files::WriteAtomic(file, "second"));
    EXPECT_EQ(Files::Read(file).value_or(""), "second");
    EXPECT_EQ(Files::List(dataDir() + "/deep/folder"), (std::vector<std::string>{"savedgame.dat"}));
    // "second" is 6 bytes and the limit is 3: the read gives nothing at all instead of the first 3
    // bytes.
    EXPECT_FALSE(Files::Read(file, 3).has_value()) << "larger than the limit";
    EXPECT_FALSE(Files::Read(dataDir() + "/missing").has_value());
    // A target that cannot be written reports failure and keeps nothing half-written.
    std::filesystem::create_directories(dataDir() + "/isdir");
    EXPECT_FALSE(Files::WriteAtomic(dataDir() + "/isdir", "x"));
    EXPECT_TRUE(Files::IsDirectory(dataDir() + "/isdir"));
    // A temporary file left by the failed write would show up here as a fourth entry.
    EXPECT_EQ(Files::List(dataDir()).size(), 3u);  // assets, deep, isdir
}

}  // namespace
}  // namespace gf
