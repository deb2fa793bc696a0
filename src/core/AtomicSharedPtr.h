#pragma once
// A shared_ptr read and replaced atomically: std::atomic<std::shared_ptr<T>> where the standard
// library has it, and otherwise the same three operations on the older free functions, which
// give the same guarantees (the browser toolchain's libc++ has only those).
#include <atomic>
#include <memory>
#include <version>

namespace VNCore {

#if defined(__cpp_lib_atomic_shared_ptr)
template <class T>
using AtomicSharedPtr = std::atomic<std::shared_ptr<T>>;
#else
template <class T>
class AtomicSharedPtr {
public:
    std::shared_ptr<T> load() const { return std::atomic_load(&m_value); }
    void store(std::shared_ptr<T> value) { std::atomic_store(&m_value, std::move(value)); }
    bool compare_exchange_weak(std::shared_ptr<T>& expected, std::shared_ptr<T> desired) {
        return std::atomic_compare_exchange_weak(&m_value, &expected, std::move(desired));
    }

private:
    std::shared_ptr<T> m_value;
};
#endif

}  // namespace VNCore
