#include "presentation/FadeOutOverAnim.h"

#include <algorithm>

#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"
#include "presentation/ObjectPool.h"

namespace gf {

void BFadeOutOverAnim::OnEnable() { StartRoutine(FadeOut()); }

Routine BFadeOutOverAnim::FadeOut() {
    co_await Seconds(0.2f);
    auto* animator = GetComponent<Animator>();
    auto* sprite = GetComponent<SpriteRenderer>();
    float length = 0.0f;
    if (animator && AnimSpeedInFps > 0.0f) {
        animator->SetClipFrameRate(animator->currentStateName(), AnimSpeedInFps);
        length = static_cast<float>(animator->GetClipFrameCount()) / AnimSpeedInFps;
    }
    const Color start = sprite ? sprite->color : FadeOutColor;
    // The fade ends 0.2 s before the clip does; a clip shorter than that jumps to the end colour.
    const float fadeSpan = length - 0.2f;
    for (float timer = 0.0f; timer <= length; timer += Time::deltaTime()) {
        const float t = fadeSpan > 0.0f ? std::min(1.0f, timer / fadeSpan) : 1.0f;
        if (sprite) sprite->color = Color::Lerp(start, FadeOutColor, t);
        co_await NextFrame();
    }
    if (sprite) sprite->color = FadeOutColor;
    if (ObjectPool* pool = PoolHandle) {
        PoolHandle = nullptr;
        // Deactivates the object, which ends this routine: nothing may follow.
        pool->Release(gameObject());
        co_return;
    }
    Log::Warning("wrong break or crate");
    Destroy(gameObject(), DestroyDelay);
}

}  // namespace gf
