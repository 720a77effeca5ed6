/*
 * Polls the back key once per update and turns it into a resume or a pause request, depending on
 * the time scale.
 */
#include "run/PauseHelper.h"

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Time.h"
#include "run/GameStateManager.h"

namespace gf {

namespace {
const bool registered = [] {
    Engine::AddResetHook([] { BPauseHelper::Reset(); });
    return true;
}();
}  // namespace

void BPauseHelper::Update() {
    if (FreezeBackButton || !Input::BackPressed()) return;
    const RunServices& services = BGameStateManager::Services;
    if (Time::timeScale() == 0.0f) {
        // Without a resume callback the clock is restarted directly; a missing menu callback
        // leaves the key without effect.
        if (services.ResumeFromPause) services.ResumeFromPause();
        else Time::SetTimeScale(1.0f);
    } else if (services.OpenPauseMenu) {
        services.OpenPauseMenu(*gameObject());
    }
}

}  // namespace gf
