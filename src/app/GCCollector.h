#pragma once
// BGCCollector: every FrameCount frames, hands memory that is no longer used back to the system
// (the heap's free pages; there is no garbage collector to run).
#include <cstdint>
#include <functional>

#include "platform/Component.h"

namespace gf {

class BGCCollector : public Component {
public:
    // Collect on frames whose number is a multiple of this. 0 or less: never (a zero would
    // otherwise divide by zero every frame).
    int FrameCount = 30;

    void Update() override;

    // Collections so far (all collectors), and the collection itself, which tests may replace.
    static uint64_t collections() { return collections_; }
    static inline std::function<void()> Collect;
    static void Reset();

private:
    static inline uint64_t collections_ = 0;
};

}  // namespace gf
