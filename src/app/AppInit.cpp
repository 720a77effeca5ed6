/*
 * Passes the class's constant rate to a static Application setting, keeping no state.
 */
#include "app/AppInit.h"

#include "platform/Application.h"

namespace gf {

void BAppInit::Start() { Application::SetTargetFrameRate(TargetFrameRate); }

}  // namespace gf
