/*
 * Delivers queued app events once, in order, and moves time forward only when a frame is
 * presented.
 */
#include "platform/headless/HeadlessBackend.h"

#include "platform/Time.h"

namespace gf {

HeadlessBackend::HeadlessBackend(const BackendOptions& options)
    : step_(static_cast<double>(Time::kHeadlessStep)),
      width_(options.width > 0 ? options.width : 576),
      height_(options.height > 0 ? options.height : 1024) {}

void HeadlessBackend::PollEvents(std::vector<AppEvent>& out) {
    // Appends, so events already in out keep their place ahead of the queued ones.
    out.insert(out.end(), queued_.begin(), queued_.end());
    queued_.clear();
}

void HeadlessBackend::Present() {
    ++presented_;
    clock_ += step_;
}

std::unique_ptr<Backend> CreateHeadlessBackend(const BackendOptions& options) {
    return std::make_unique<HeadlessBackend>(options);
}

}  // namespace gf
