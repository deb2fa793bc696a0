#pragma once
// Counts heap allocations made through the global operator new, for the program that
// includes this header (in exactly one of its files: it replaces the global operators).
// Only allocations made while counting is on are counted; the counter is the program's, so
// one thread at a time should count.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace testsupport {

inline std::atomic<bool> g_countAllocations{false};
inline std::atomic<uint64_t> g_allocations{0};

// Allocations counted since the start of the program (while counting was on).
inline uint64_t Allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}

// Counts the allocations made within its lifetime.
class CountAllocations {
public:
    CountAllocations() { g_countAllocations.store(true, std::memory_order_relaxed); }
    ~CountAllocations() { g_countAllocations.store(false, std::memory_order_relaxed); }
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;
};

namespace detail {
inline void Counted() {
    if (g_countAllocations.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
}
inline void* Allocate(std::size_t size) {
    Counted();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
inline void* AllocateAligned(std::size_t size, std::align_val_t align) {
    Counted();
    std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
}  // namespace detail

}  // namespace testsupport

void* operator new(std::size_t size) {
    return testsupport::detail::Allocate(size);
}
void* operator new[](std::size_t size) {
    return testsupport::detail::Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return testsupport::detail::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return testsupport::detail::AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return testsupport::detail::AllocateAligned(size, align);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
