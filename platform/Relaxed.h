// A 32-bit value shared between threads where no ordering matters: each load
// and store is atomic, with relaxed memory order. Handles, positions and
// counters that a worker writes and the main thread reads (or the reverse)
// are held in it, so that every access is race-free C++ and still reads like
// the plain word it is.
#pragma once

#include <atomic>

template <typename T>
class Relaxed {
public:
    constexpr Relaxed() noexcept : value(T()) {}
    constexpr Relaxed(T initial) noexcept : value(initial) {}  // NOLINT: implicit on purpose
    Relaxed(const Relaxed&) = delete;
    // Copies the other word's current value (one load, one store).
    Relaxed& operator=(const Relaxed& other) noexcept {
        Store(other.Load());
        return *this;
    }

    T Load() const noexcept { return value.load(std::memory_order_relaxed); }
    void Store(T v) noexcept { value.store(v, std::memory_order_relaxed); }
    T Exchange(T v) noexcept { return value.exchange(v, std::memory_order_relaxed); }

    // Stores desired only while the value is still expected; returns whether
    // it did. A failed exchange leaves the value as another thread put it.
    bool CompareExchange(T expected, T desired) noexcept {
        return value.compare_exchange_strong(expected, desired, std::memory_order_relaxed);
    }

    operator T() const noexcept { return Load(); }  // NOLINT: implicit on purpose
    Relaxed& operator=(T v) noexcept {
        Store(v);
        return *this;
    }

private:
    std::atomic<T> value;
};
