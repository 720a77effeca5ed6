#pragma once
// BGameplayLoading: the start of every run in the gameplay scene.
//
// Created: state Loading. First active: picks the environment (Grass when the tutorial world is
// due) and starts the loading routine, which waits for the world renderer to finish the world
// (isLoading false), preloads the pools of the rarer objects (doors, portals, crate coins,
// pickups), starts opening the curtains, lowers the character on the crane and then either
// starts the countdown (state Countdown; the countdown is made while the crane still lowers) or
// the tutorial (state Tutorial; the countdown comes once the tutorial sets Countdown).
//
// The crane is a child of the camera while idle and of the character's visual while lowering it.
#include <cstdint>
#include <functional>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace gf {

class BLoadingScreen;
class GameObject;

// Pool preloads of the pickups' parts, installed by them: the coins from crates (a routine that
// fills its pool, 5 at 5 per frame) and the pickups (15 at once). Unset entries are skipped.
struct LoadingPreloads {
    std::function<Routine()> CoinsFromCrates;
    std::function<void()> Pickups;
};

class BGameplayLoading : public Component {
public:
    // Crane intro timings, game seconds.
    static constexpr float ClampTime = 0.5f;
    static constexpr float LowerTime = 2.0f;
    static constexpr float UnclampTime = 0.25f;
    static constexpr float ReturnTime = 1.0f;
    // Row the crane starts lowering the character from (column 0).
    static constexpr uint32_t CraneStartRow = 12;

    // True while a world is being built. Set by the world renderer when it starts and by the
    // tear-down of a run; cleared by the renderer once the character's visual exists.
    static inline bool isLoading = true;
    static inline LoadingPreloads Preloads;

    // ---- scene references ----
    // The countdown template (a root object with a BCountdownCallback), instantiated per run.
    Ref<GameObject> CountdownPrefab;
    Ref<BLoadingScreen> LoadingScreenImpl;
    // The crane, a child of the camera, inactive while idle.
    Ref<GameObject> CraneObject;

    // The countdown made for this run, once made.
    GameObject* Countdown() const { return countdown.get(); }

    void Awake() override;
    void Start() override;

    static void Reset();

private:
    Routine LoadingRoutine();
    Routine CraneIntro();
    void CreateCountdown();
    void SetCharacterShown(bool shown);

    Ref<GameObject> countdown;
};

}  // namespace gf
