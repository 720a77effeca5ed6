#pragma once
// Event<Args...>: a class-wide multicast event.
//
//   static inline Event<int> HandleCoinCountChange;
//   Subscription sub_ = HandleCoinCountChange.Subscribe([this](int coins) { ... });
//   HandleCoinCountChange.Invoke(12);
//
// A Subscription unsubscribes when destroyed (so a component member unsubscribes with its
// component) or on Unsubscribe(). During Invoke, handlers run in subscription order; a handler
// added during Invoke is first called by the next Invoke; one removed during Invoke is not called
// after its removal. Destroying the Event first leaves its Subscriptions harmlessly empty.
// Not thread-safe (main loop only).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace gf {

class Subscription;

namespace detail {
class EventBase {
public:
    virtual ~EventBase() = default;

protected:
    friend class gf::Subscription;
    virtual void Remove(uint32_t id) = 0;
    virtual void Rebind(uint32_t id, Subscription* sub) = 0;
    static void Detach(Subscription* sub);
};
}  // namespace detail

class Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&& o) noexcept { MoveFrom(o); }
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Unsubscribe();
            MoveFrom(o);
        }
        return *this;
    }
    // A copy is empty: copying a component (Instantiate) must not copy its subscriptions, and
    // assigning a copy over a live subscription ends that subscription.
    Subscription(const Subscription&) {}
    Subscription& operator=(const Subscription& o) {
        if (this != &o) Unsubscribe();
        return *this;
    }
    ~Subscription() { Unsubscribe(); }

    void Unsubscribe() {
        if (event_) {
            auto* e = event_;
            event_ = nullptr;
            e->Remove(id_);
        }
    }
    bool isSubscribed() const { return event_ != nullptr; }

private:
    template <class...>
    friend class Event;
    friend class detail::EventBase;
    Subscription(detail::EventBase* e, uint32_t id) : event_(e), id_(id) {}
    void MoveFrom(Subscription& o) {
        event_ = std::exchange(o.event_, nullptr);
        id_ = o.id_;
        if (event_) event_->Rebind(id_, this);
    }
    detail::EventBase* event_ = nullptr;
    uint32_t id_ = 0;
};

inline void detail::EventBase::Detach(Subscription* sub) { sub->event_ = nullptr; }

template <class... Args>
class Event : public detail::EventBase {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() override {
        for (auto& e : entries_)
            if (e.sub) Detach(e.sub);
    }

    // Keep the returned Subscription alive for as long as the handler should be called;
    // discarding it unsubscribes at once.
    [[nodiscard]] Subscription Subscribe(Handler handler) {
        uint32_t id = ++nextId_;
        // While invoking, the running handler lives in entries_: never grow it under its feet.
        auto& list = depth_ > 0 ? pending_ : entries_;
        list.push_back(Entry{id, std::move(handler), nullptr});
        Subscription sub(this, id);
        list.back().sub = &sub;  // rebound when the returned value is moved into place
        return sub;
    }

    void Invoke(Args... args) {
        ++depth_;
        const size_t count = entries_.size();
        for (size_t i = 0; i < count; ++i) {
            if (entries_[i].id != 0) entries_[i].fn(args...);
        }
        if (--depth_ == 0) Settle();
    }

    size_t subscriberCount() const {
        size_t n = 0;
        for (auto& e : entries_) n += e.id != 0 ? 1 : 0;
        return n + pending_.size();
    }

    // Drops every handler (their Subscriptions become empty). For class-wide resets.
    void Clear() {
        for (auto& e : entries_) {
            if (e.sub) Detach(e.sub);
            e.sub = nullptr;
            e.id = 0;
        }
        for (auto& e : pending_)
            if (e.sub) Detach(e.sub);
        pending_.clear();
        removed_ = true;
        if (depth_ == 0) Settle();
    }

private:
    struct Entry {
        uint32_t id;
        Handler fn;
        Subscription* sub;
    };
    void Remove(uint32_t id) override {
        for (auto& e : entries_) {
            if (e.id == id) {
                e.id = 0;
                e.sub = nullptr;
                removed_ = true;
            }
        }
        for (size_t i = 0; i < pending_.size(); ++i) {
            if (pending_[i].id == id) {
                pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        if (depth_ == 0) Settle();
    }
    void Rebind(uint32_t id, Subscription* sub) override {
        for (auto& e : entries_)
            if (e.id == id) e.sub = sub;
        for (auto& e : pending_)
            if (e.id == id) e.sub = sub;
    }
    void Settle() {
        if (removed_) Compact();
        for (auto& e : pending_) entries_.push_back(std::move(e));
        pending_.clear();
    }
    void Compact() {
        size_t w = 0;
        for (size_t r = 0; r < entries_.size(); ++r) {
            if (entries_[r].id != 0) {
                if (w != r) entries_[w] = std::move(entries_[r]);
                ++w;
            }
        }
        entries_.resize(w);
        removed_ = false;
    }

    std::vector<Entry> entries_;
    std::vector<Entry> pending_;  // subscribed during Invoke
    uint32_t nextId_ = 0;
    int depth_ = 0;
    bool removed_ = false;
};

}  // namespace gf
