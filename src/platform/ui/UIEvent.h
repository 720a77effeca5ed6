#pragma once
// Per-widget callback list (a button's onClick, a toggle's onValueChanged): listeners are called
// in the order added. Adding or removing a listener from inside a callback is safe: the change
// applies from the next Invoke.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace gf {

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener.
    uint32_t AddListener(Listener fn) {
        // While invoking, the running listener lives in listeners_: never grow it under its feet.
        (invoking_ > 0 ? pending_ : listeners_).push_back(Entry{++nextId_, std::move(fn)});
        return nextId_;
    }
    void RemoveListener(uint32_t id) {
        for (auto& e : listeners_) {
            if (e.id == id) e.id = 0;
        }
        for (auto& e : pending_) {
            if (e.id == id) e.id = 0;
        }
        Compact();
    }
    void RemoveAllListeners() {
        for (auto& e : listeners_) e.id = 0;
        pending_.clear();
        Compact();
    }
    size_t listenerCount() const {
        size_t n = 0;
        for (const auto& e : listeners_) n += e.id != 0;
        for (const auto& e : pending_) n += e.id != 0;
        return n;
    }
    void Invoke(Args... args) {
        ++invoking_;
        const size_t n = listeners_.size();
        for (size_t i = 0; i < n; ++i) {
            if (listeners_[i].id != 0) listeners_[i].fn(args...);
        }
        --invoking_;
        Compact();
    }

private:
    struct Entry {
        uint32_t id;
        Listener fn;
    };
    void Compact() {
        if (invoking_ > 0) return;
        std::erase_if(listeners_, [](const Entry& e) { return e.id == 0; });
        for (auto& e : pending_) {
            if (e.id != 0) listeners_.push_back(std::move(e));
        }
        pending_.clear();
    }
    std::vector<Entry> listeners_;
    std::vector<Entry> pending_;
    uint32_t nextId_ = 0;
    int invoking_ = 0;
};

}  // namespace gf
