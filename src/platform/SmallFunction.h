/*
 * Stores a callable of some type T together with a pointer to a static table of functions that
 * know T, so calls, destruction and moves work without the wrapper's type naming T. A null ops_
 * means empty; with ops_ set, heap_ tells whether the object sits on the heap or in buffer_.
 * Assign and MoveFrom overwrite these fields without destroying what they held, so the assignment
 * operators run Clear first.
 */
#pragma once
// A move-only type-erased callable with inline storage, for callbacks stored in pools (tweens,
// routine waits) where std::function's heap allocation for larger captures would break the
// "no allocation per frame" budget. Callables up to Capacity bytes (and max_align_t alignment)
// live inline; larger ones fall back to the heap (correct, but allocates once).
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace gf {

template <class Signature, size_t Capacity = 48>
class SmallFunction;

template <class R, class... Args, size_t Capacity>
class SmallFunction<R(Args...), Capacity> {
public:
    SmallFunction() = default;
    SmallFunction(std::nullptr_t) {}

    // SmallFunction itself is excluded here so that moving one wrapper into another picks the move
    // constructor instead of wrapping the wrapper.
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, SmallFunction> &&
                                                std::is_invocable_r_v<R, std::decay_t<F>&, Args...>>>
    SmallFunction(F&& f) {
        Assign(std::forward<F>(f));
    }

    SmallFunction(SmallFunction&& o) noexcept { MoveFrom(o); }
    SmallFunction& operator=(SmallFunction&& o) noexcept {
        // Without this test a self-move would destroy the callable before moving from it.
        if (this != &o) {
            Clear();
            MoveFrom(o);
        }
        return *this;
    }
    SmallFunction(const SmallFunction&) = delete;
    SmallFunction& operator=(const SmallFunction&) = delete;
    SmallFunction& operator=(std::nullptr_t) {
        Clear();
        return *this;
    }
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, SmallFunction> &&
                                                std::is_invocable_r_v<R, std::decay_t<F>&, Args...>>>
    SmallFunction& operator=(F&& f) {
        Clear();
        Assign(std::forward<F>(f));
        return *this;
    }
    ~SmallFunction() { Clear(); }

    explicit operator bool() const { return ops_ != nullptr; }
    // Needs a non-empty wrapper, since ops_ is dereferenced unchecked; test with operator bool
    // first.
    R operator()(Args... args) const { return ops_->invoke(Target(), std::forward<Args>(args)...); }

    void Clear() {
        if (ops_) {
            ops_->destroy(Target(), heap_);
            ops_ = nullptr;
            heap_ = nullptr;
        }
    }
    // True when the callable lives inline (no heap use).
    bool isInline() const { return ops_ && heap_ == nullptr; }

private:
    struct Ops {
        R (*invoke)(void*, Args&&...);
        void (*destroy)(void*, void* heap);
        void (*move)(void* dst, void* src);  // inline only
    };

    // The nothrow move is required because inline objects are moved inside the noexcept move
    // operations. With Capacity 48, a lambda holding six 8-byte pointers fits; a seventh makes 56
    // bytes and goes to the heap.
    template <class F>
    static constexpr bool kFitsInline = sizeof(F) <= Capacity && alignof(F) <= alignof(std::max_align_t) &&
                                        std::is_nothrow_move_constructible_v<F>;

    template <class F>
    void Assign(F&& f) {
        using T = std::decay_t<F>;
        static const Ops ops{
            [](void* p, Args&&... a) -> R { return (*static_cast<T*>(p))(std::forward<Args>(a)...); },
            [](void* p, void* heap) {
                if (heap)
                    delete static_cast<T*>(heap);
                else
                    static_cast<T*>(p)->~T();
            },
            [](void* dst, void* src) {
                ::new (dst) T(std::move(*static_cast<T*>(src)));
                static_cast<T*>(src)->~T();
            }};
        if constexpr (kFitsInline<T>) {
            ::new (static_cast<void*>(buffer_)) T(std::forward<F>(f));
        } else {
            heap_ = new T(std::forward<F>(f));
        }
        // Set last: if T's constructor throws, ops_ is still null and no destructor runs on an
        // unbuilt object.
        ops_ = &ops;
    }
    void MoveFrom(SmallFunction& o) {
        ops_ = o.ops_;
        heap_ = o.heap_;
        // A heap object only changes owner by pointer; an inline one is rebuilt here and its
        // source destroyed.
        if (ops_ && !heap_) ops_->move(buffer_, o.buffer_);
        o.ops_ = nullptr;
        o.heap_ = nullptr;
    }
    void* Target() const { return heap_ ? heap_ : const_cast<void*>(static_cast<const void*>(buffer_)); }

    alignas(std::max_align_t) unsigned char buffer_[Capacity];
    const Ops* ops_ = nullptr;
    void* heap_ = nullptr;
};

}  // namespace gf
