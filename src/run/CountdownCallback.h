#pragma once
// BCountdownCallback: the ready-go countdown on its own template; starts normal play.
//
// When the countdown object first becomes active: after 0.5 s the voice plays, then sprites[1]
// ("READY?") pops in from scale 0 and fades out, then sprites[0] ("GO!") pops in from scale 3,
// shakes and fades out; then BeginNormalGameplay and the object destroys itself. Localized
// versions of the voice ("Audio/LocalizedVO/<lang>/<countdownVOClipName>") and of the pictures
// ("LocalizedTextures/<lang>/<spritesNames[i]>") replace the authored ones when they exist.
//
// The countdown runs on game time (a paused game holds it).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace gf {

class AudioClip;
class CanvasGroup;
class Sprite;
class UIImage;

// The sponsor's coin promise (set by the sponsorship offer): when ShouldEarnCoin answers true,
// the countdown clears it with ClearEarnCoin, hides "GameplayInputCanvas", runs SpawnCoinGift
// (which returns the gift screen's object) and waits until that object is gone.
struct CountdownSponsorHooks {
    std::function<bool()> ShouldEarnCoin;
    std::function<void()> ClearEarnCoin;
    std::function<GameObject*()> SpawnCoinGift;
};

class BCountdownCallback : public Component {
public:
    static constexpr float scaleTime = 0.3f;
    static constexpr float fadeTime = 0.55f;
    static constexpr float VoiceDelay = 0.5f;
    static constexpr float VoiceVolume = 0.5f;
    static constexpr const char* TemplatePath = "Prefabs/UI/CountdownPrefab";

    static inline CountdownSponsorHooks Sponsor;

    // ---- authored ----
    Ref<CanvasGroup> canvasGroup;
    Ref<UIImage> image;
    // Index 1 is shown first, index 0 last.
    std::vector<std::shared_ptr<Sprite>> sprites;
    std::vector<std::string> spritesNames;
    std::shared_ptr<AudioClip> countdownVO;
    std::string countdownVOClipName = "snail_countdown";

    // The picture shown so far, in order (index into sprites); for the flow tests.
    const std::vector<int>& ShownOrder() const { return shown; }

    void Start() override;

    // Registers the countdown template at TemplatePath (a screen-space canvas with the picture).
    static void RegisterTemplate();
    // Starts decoding the template's voice line, in the current language, on the loader thread,
    // so that the countdown's first frame finds it ready. Called when the gameplay scene is built.
    static void PrefetchVoice();
    static void Reset() { Sponsor = {}; }

private:
    Routine CountdownRoutine();
    std::shared_ptr<Sprite> PictureFor(size_t index) const;

    std::vector<int> shown;
};

}  // namespace gf
