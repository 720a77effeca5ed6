#include "app/GCCollector.h"

#include <malloc.h>

#include "platform/Engine.h"
#include "platform/Time.h"

namespace gf {
namespace {
const bool registered = [] {
    Engine::AddResetHook([] { BGCCollector::Reset(); });
    return true;
}();
}  // namespace

void BGCCollector::Update() {
    if (FrameCount <= 0 || Time::frameCount() % FrameCount != 0) return;
    ++collections_;
    if (Collect)
        Collect();
    else
        malloc_trim(0);  // glibc: release free heap pages to the system; allocates nothing
}

void BGCCollector::Reset() {
    collections_ = 0;
    Collect = nullptr;
}

}  // namespace gf
