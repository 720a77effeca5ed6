/*
 * Plays a spoken two-picture countdown as one coroutine and then switches the game to normal play.
 * The registered template builds the canvas and wires its parts into the component, Start launches
 * the routine, and the routine fetches a picture for each step. Prefetching and playing build the
 * voice path with the same helper, so the clip requested early is the one loaded later while the
 * language stays the same. A promised coin gift, if there is one, holds the routine between the
 * last picture and the start of play.
 */
#include "run/CountdownCallback.h"

#include "localization/TextLocalizationManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/Sprite.h"
#include "platform/Tween.h"
#include "platform/media/AudioClip.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "presentation/AudioManager.h"
#include "run/GameStateManager.h"
#include "world/GameplayCameraSettings.h"

namespace gf {

namespace {
// The bool exists only so that its initializer registers the hook during static initialization.
// The reset drops the sponsor hooks, which must then be set again.
const bool registered = [] {
    Engine::AddResetHook([] { BCountdownCallback::Reset(); });
    return true;
}();

// Above the HUD, below the curtains.
constexpr int kCountdownSortingOrder = 50;
}  // namespace

void BCountdownCallback::Start() { StartRoutine(CountdownRoutine()); }

// Starts from the authored sprite and swaps it only when a localized one loads. The two lists are
// bounds-checked separately, so either may be shorter, and an index outside both gives null. For
// language code "en" and index 1 the path is "LocalizedTextures/en/countdown_ready".
std::shared_ptr<Sprite> BCountdownCallback::PictureFor(size_t index) const {
    std::shared_ptr<Sprite> picture = index < sprites.size() ? sprites[index] : nullptr;
    if (index < spritesNames.size() && !spritesNames[index].empty()) {
        const std::string path = "LocalizedTextures/" + TextLocalizationManager::GetCurrentLocalizationCode() + "/" +
                                 spritesNames[index];
        if (std::shared_ptr<Sprite> localized = Resources::Load<Sprite>(path)) picture = std::move(localized);
    }
    return picture;
}

namespace {
std::string VoicePath(const std::string& clipName) {
    return "Audio/LocalizedVO/" + TextLocalizationManager::GetCurrentLocalizationCode() + "/" + clipName;
}
}  // namespace

void BCountdownCallback::PrefetchVoice() {
    // The clip name is read from the template, so no countdown has to exist yet. A missing
    // template or component means nothing is prefetched.
    const GameObject* countdown = Resources::LoadPrefab(TemplatePath);
    if (const auto* callback = countdown ? countdown->GetComponentInChildren<BCountdownCallback>(true) : nullptr)
        Resources::Prefetch<AudioClip>(VoicePath(callback->countdownVOClipName));
}

// Without a gift the waits add up to 0.5 s for the voice, 1.05 s for the first picture and 1.25 s
// for the second, 2.8 s in all plus a few frames.
Routine BCountdownCallback::CountdownRoutine() {
    const std::string voicePath = VoicePath(countdownVOClipName);
    if (std::shared_ptr<AudioClip> localized = Resources::Load<AudioClip>(voicePath)) countdownVO = std::move(localized);
    co_await Seconds(VoiceDelay);

    if (countdownVO) BAudioManager::Instance()->CreateAndPlayAudio(countdownVO, false, VoiceVolume, AudioType::Sfx);

    for (int i = 1; i >= 0; --i) {
        UIImage* picture = image.get();
        CanvasGroup* group = canvasGroup.get();
        // The references are read again on each pass because the objects may have gone during a
        // wait. Leaving the loop still reaches the start of play below.
        if (!picture || !group) break;
        shown.push_back(i);
        picture->sprite = PictureFor(static_cast<size_t>(i));
        Transform* t = picture->transform();
        if (auto* rect = dynamic_cast<RectTransform*>(t); rect && picture->sprite)
            rect->SetSizeDelta({picture->sprite->worldWidth(), picture->sprite->worldHeight()});
        // The pass before ended at scale 0.9 and alpha 0, so both are set again before the picture
        // is activated.
        t->SetLocalScale(Vector3::zero());
        t->SetLocalRotation(Quaternion::identity());
        group->alpha = 1.0f;
        picture->gameObject()->SetActive(true);
        const float from = i == 1 ? 0.0f : 3.0f;
        Tween::Scale(t, Vector3::one(), scaleTime).SetFrom(Vector3(from, from, from)).SetEase(Ease::OutBack);
        // The first picture waits 0.15 + 0.15 = 0.3 s, exactly scaleTime. The second starts its
        // shake at 0.15 s, while still scaling, and fades from 0.5 s, so the shake's end at 0.65 s
        // overlaps the fade.
        co_await Seconds(0.15f);

        if (i == 0) {
            Tween::RotateZ(t, 15.0f, 0.5f).SetEase(Ease::Shake);
            co_await Seconds(0.35f);
        } else {
            co_await Seconds(0.15f);
        }

        Tween::Scale(t, Vector3(0.9f, 0.9f, 0.9f), fadeTime).SetFrom(Vector3::one()).SetEase(Ease::Linear);
        Tween::Alpha(group, 0.0f, fadeTime).SetFrom(1.0f).SetEase(Ease::Linear);
        // Outlasts the 0.55 s fade by 0.2 s, which leaves a short empty gap before the next
        // picture.
        co_await Seconds(0.75f);

        picture->gameObject()->SetActive(false);
        co_await NextFrame();
    }

    if (Sponsor.ShouldEarnCoin && Sponsor.ShouldEarnCoin()) {
        // Cleared before the gift is spawned, so a countdown torn down during the wait leaves no
        // promise standing.
        if (Sponsor.ClearEarnCoin) Sponsor.ClearEarnCoin();
        GameObject* input = GameObject::Find("GameplayInputCanvas");
        // Held as a Ref because the canvas may be destroyed while the gift is open.
        Ref<GameObject> inputCanvas = input;
        if (input) input->SetActive(false);
        Ref<GameObject> gift = Sponsor.SpawnCoinGift ? Sponsor.SpawnCoinGift() : nullptr;
        // With no gift object the condition is false from the start, so play is not held up.
        co_await While([&gift] { return static_cast<bool>(gift); });
        if (GameObject* back = inputCanvas.get()) back->SetActive(true);
    }

    BGameStateManager::BeginNormalGameplay();
    Destroy(gameObject());
}

void BCountdownCallback::RegisterTemplate() {
    Resources::RegisterPrefab(TemplatePath, [](const PrefabArgs&) -> GameObject* {
        GameObject* root = Canvas::CreateScaledOverlay("CountdownPrefab", nullptr, kCountdownSortingOrder,
                                                       GameplayCameraSettings::DesignResolution, 0.5f)
                               ->gameObject();
        auto* group = root->AddComponent<CanvasGroup>();
        group->blocksRaycasts = false;

        GameObject* pictureObject = GameObject::Create("Image", root->transform());
        auto* rect = pictureObject->AddComponent<RectTransform>();
        rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rect->SetAnchoredPosition({0.0f, 160.0f});
        auto* picture = pictureObject->AddComponent<UIImage>();
        picture->raycastTarget = false;
        // Hidden until the routine has set its sprite and scale, so nothing shows during the voice
        // delay.
        pictureObject->SetActive(false);

        auto* countdown = root->AddComponent<BCountdownCallback>();
        countdown->canvasGroup = group;
        countdown->image = picture;
        countdown->sprites = {Resources::Load<Sprite>("Sprites/UI/Countdown/Go"),
                              Resources::Load<Sprite>("Sprites/UI/Countdown/Ready")};
        // Every language's own pictures, drawn at build time into
        // "LocalizedTextures/<code>/countdown_go" and ".../countdown_ready" (same order as sprites).
        countdown->spritesNames = {"countdown_go", "countdown_ready"};
        return root;
    });
}

}  // namespace gf
