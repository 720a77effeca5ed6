// Checks of the localized assets the build makes (voices and countdown pictures), loaded the way
// the game loads them: every language the game knows has every announcer line and both countdown
// pictures, and what is there is usable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "localization/TextLocalizationManager.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/Sprite.h"
#include "platform/media/AudioClip.h"
#include "platform/media/MediaRuntime.h"
#include "run/CountdownCallback.h"
#include "run/GameStateManager.h"
#include "support/EngineTest.h"

namespace gf {
namespace {

class LocalizedAssets : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        MediaRuntime::Install();
    }

    // Every clip name the game asks for under "Audio/LocalizedVO/<code>/": the hit lines and the
    // countdown from the components' defaults, plus the results screen's new-record line and
    // the revive dialog's lines.
    std::vector<std::string> ClipNames() {
        GameObject* holder = GameObject::Create("Announcers");
        holder->SetActive(false);  // the names are defaults: no lifecycle needed
        std::vector<std::string> names = holder->AddComponent<BGameStateManager>()->AnnouncerTakeHitVOClipsNames;
        names.push_back(holder->AddComponent<BCountdownCallback>()->countdownVOClipName);
        for (const char* n : {"snail_newrecord", "snail_revive_back1", "snail_revive_back2", "snail_revive_nextlevel",
                              "snail_revive_wereoff"})
            names.push_back(n);
        return names;
    }
};

TEST_F(LocalizedAssets, EveryLanguageHasEveryAnnouncerLineAudibleAndShort) {
    const std::vector<std::string> codes = TextLocalizationManager::GetAllLangs();
    ASSERT_EQ(codes.size(), 19u);
    const std::vector<std::string> names = ClipNames();
    ASSERT_EQ(names.size(), 10u);
    for (const std::string& code : codes)
        for (const std::string& name : names) {
            const std::string path = "Audio/LocalizedVO/" + code + "/" + name;
            std::shared_ptr<AudioClip> clip = Resources::Load<AudioClip>(path);
            ASSERT_TRUE(clip) << path << " is missing (is espeak-ng installed?)";
            EXPECT_GE(clip->length(), 0.3f) << path;
            EXPECT_LE(clip->length(), 3.0f) << path;
            const float* s = clip->data();
            const size_t n = size_t(clip->samples()) * size_t(clip->channels());
            double power = 0;
            float peak = 0;
            for (size_t i = 0; i < n; ++i) {
                power += double(s[i]) * s[i];
                peak = std::max(peak, std::fabs(s[i]));
            }
            const double rms = std::sqrt(power / double(std::max<size_t>(n, 1)));
            // Normalised near full scale without clipping, and speech all along rather than a
            // blip in silence.
            EXPECT_GT(peak, 0.6f) << path;
            EXPECT_LT(peak, 1.0f) << path;
            EXPECT_GT(rms, 0.05) << path;
            // Trimmed: speech starts within 60 ms and is still going 100 ms before the end.
            const size_t head = size_t(AudioClip::kFrequency) * 60 / 1000, tail = size_t(AudioClip::kFrequency) / 10;
            ASSERT_GT(n, head + tail) << path;
            float headPeak = 0, tailPeak = 0;
            for (size_t i = 0; i < head; ++i) headPeak = std::max(headPeak, std::fabs(s[i]));
            for (size_t i = n - tail; i < n; ++i) tailPeak = std::max(tailPeak, std::fabs(s[i]));
            EXPECT_GT(headPeak, 0.05f) << path << ": silence left at the start";
            EXPECT_GT(tailPeak, 0.02f) << path << ": silence left at the end";
        }
}

TEST_F(LocalizedAssets, CountdownPicturesExistForEveryLanguageAtTheAuthoredSize) {
    BCountdownCallback::RegisterTemplate();
    GameObject* prefab = Resources::LoadPrefab(BCountdownCallback::TemplatePath);
    ASSERT_TRUE(prefab);
    BCountdownCallback* countdown = prefab->GetComponent<BCountdownCallback>();
    ASSERT_TRUE(countdown);
    ASSERT_EQ(countdown->spritesNames.size(), countdown->sprites.size());
    for (size_t i = 0; i < countdown->sprites.size(); ++i) {
        const std::shared_ptr<Sprite>& authored = countdown->sprites[i];
        ASSERT_TRUE(authored) << i;
        for (const std::string& code : TextLocalizationManager::GetAllLangs()) {
            const std::string path = "LocalizedTextures/" + code + "/" + countdown->spritesNames[i];
            std::shared_ptr<Sprite> localized = Resources::Load<Sprite>(path);
            ASSERT_TRUE(localized) << path;
            // Same height on screen as the English picture it replaces; the width follows the
            // word but stays on the 1152-unit-wide screen.
            EXPECT_NEAR(localized->worldHeight(), authored->worldHeight(), 1.0f) << path;
            EXPECT_LE(localized->worldWidth(), 1100.0f) << path;
            EXPECT_GE(localized->worldWidth(), 0.5f * localized->worldHeight()) << path;
        }
    }
}

}  // namespace
}  // namespace gf
