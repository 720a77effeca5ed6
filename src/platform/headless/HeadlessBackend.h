#pragma once
// Headless backend: no window, no audio device, a fixed 1/60 s step, as fast as the CPU allows.
// Its clock is virtual (advances by the step per frame), so every run with the same seed and
// inputs is identical. Tests can queue app events (quit, focus, pause) to simulate the desktop.
#include <vector>

#include "platform/Backend.h"

namespace gf {

class HeadlessBackend final : public Backend {
public:
    explicit HeadlessBackend(const BackendOptions& options = {});

    const char* name() const override { return "headless"; }
    bool isHeadless() const override { return true; }
    void PollEvents(std::vector<AppEvent>& out) override;
    // Virtual clock: step * frames presented.
    double NowSeconds() override { return clock_; }
    double fixedStepSeconds() const override { return step_; }
    void Present() override;
    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }

    // Delivered at the next PollEvents.
    void QueueEvent(AppEvent event) { queued_.push_back(event); }
    int framesPresented() const { return presented_; }

private:
    std::vector<AppEvent> queued_;
    double step_;
    double clock_ = 0.0;
    int width_;
    int height_;
    int presented_ = 0;
};

}  // namespace gf
