#pragma once
// Helpers for the world, move and break tests: a character visual with the clips the moves use,
// built in code (no assets needed).
#include <memory>
#include <string>

#include "platform/AnimationClip.h"
#include "platform/Animator.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/Sprite.h"
#include "platform/SpriteRenderer.h"
#include "platform/Texture.h"
#include "world/JumpMotion.h"
#include "world/Player.h"
#include "world/PlayerBlock.h"
#include "world/World.h"

namespace gf::testing {

inline std::shared_ptr<AnimationClip> MakeClip(const std::string& name, int frames, bool loop) {
    static std::shared_ptr<Sprite> sprite = Sprite::FromTexture(Texture::Create(4, 4, "test"), 1.0f, "test");
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->frameRate = 12.0f;
    clip->loop = loop;
    for (int i = 0; i < frames; ++i) clip->frames.push_back(sprite);
    return clip;
}

// Puts the character's block at (x, y) with a hand-built visual: an animator with "Idle",
// "Jump" (jumpFrames) and "BreakBlock" (breakFrames) at 18 fps, jump settings, a box collider.
inline std::shared_ptr<PlayerBlock> MakeCharacter(int32_t x, uint32_t y, int jumpFrames = 6, int breakFrames = 6,
                                                  float altJumpTime = 0.0f) {
    auto player = std::make_shared<PlayerBlock>(x, y, false);
    GameObject* visual = GameObject::Create("PlayerBlock");
    visual->AddComponent<SpriteRenderer>();
    auto* animator = visual->AddComponent<Animator>();
    animator->AddState(MakeClip("Idle", 1, true), "Idle");
    animator->AddState(MakeClip("Jump", jumpFrames, false), "Jump");
    animator->AddState(MakeClip("BreakBlock", breakFrames, false), "BreakBlock");
    animator->SetClipFrameRate("Jump", PlayerBlock::jumpFps);
    animator->SetClipFrameRate("BreakBlock", PlayerBlock::breakFps);
    auto* motion = visual->AddComponent<BJumpMotion>();
    motion->AltJumpTime = altJumpTime;
    visual->AddComponent<BoxCollider2D>(Vector2(100.0f, 100.0f));
    player->TransformHandle = visual;
    player->PlayerAnimator = animator;
    player->PlayerGameObject = visual;
    visual->transform()->SetPosition(PlayerBlock::PlayerToWorldSpace(x, y));
    Player::PlayerBlock = player;
    Player::CurrentJumpMotion = motion;
    World::Instance().AddBlock(player);
    return player;
}

}  // namespace gf::testing
