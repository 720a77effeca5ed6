#pragma once
// PlayerBlock: the character's cell and its visual. Exactly one per run, held by Player.
#include <functional>

#include "platform/Math.h"
#include "world/Block.h"

namespace gf {

class Animator;

class PlayerBlock : public Block {
public:
    // Frame rate the "Jump" (when AltJumpTime is 0) and "BreakBlock" clips are played at.
    static constexpr float jumpFps = 18.0f;
    static constexpr float breakFps = 18.0f;
    static constexpr const char* CharacterPathPrefix = "Prefabs/Characters/";
    static constexpr const char* ShieldPath = "Prefabs/Effects/ShieldPrefab";

    PlayerBlock(int32_t x, uint32_t y, bool shield) : Block(x, y), ShieldActive(shield) {}
    BlockKind kind() const override { return BlockKind::Player; }
    const char* ClassName() const override { return "PlayerBlock"; }

    Ref<Animator> PlayerAnimator;
    Ref<GameObject> PlayerGameObject;
    bool ShieldActive = false;

    // The character's visual has no single template: getPrefab gives none.
    GameObject* getPrefab() override { return nullptr; }
    // Builds the character from "Prefabs/Characters/<skin>" with its trail controller, jump
    // settings, clip rates and (when ShieldActive) the shield; nullptr when the template is missing.
    GameObject* CreateVisual(bool forceNonPool = false) override;

    // Sets the cell; the destination is the cell's world point plus offset, lowered by half a
    // block (the pivot is at the feet). immediate: placed at once, no callbacks. Otherwise a jump
    // along the character's curve, AltJumpTime long (or the "Jump" clip's length at its rate).
    void UpdateLocationAndTransform(int32_t x, uint32_t y, Vector2 offset, bool immediate,
                                    const std::function<void()>& onStart, const std::function<void()>& onEnd);
    void UpdateLocationAndTransform(int32_t x, uint32_t y, bool immediate = false,
                                    const std::function<void()>& onUpdateStart = {},
                                    const std::function<void()>& onUpdateEnd = {}) override {
        UpdateLocationAndTransform(x, y, Vector2(0.0f, 0.0f), immediate, onUpdateStart, onUpdateEnd);
    }
    // The jump's duration in seconds for the current character.
    float JumpDuration() const;

    // Drops the shield: false when there is none (or its visual "shield" is missing, which logs
    // "Removing shield but no visual was available"); the visual grows to twice its size over
    // 0.35 s and destroys itself.
    bool BreakShield();

    // BlockSpaceToWorldSpace lowered by half a block, z = 0.
    static Vector3 PlayerToWorldSpace(int32_t x, uint32_t y);
};

}  // namespace gf
