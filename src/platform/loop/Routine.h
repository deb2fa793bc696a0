#pragma once
// Routines: behaviour that spans frames, written as C++20 coroutines.
//
//   engine::Routine Blink() {
//       for (;;) { Toggle(); co_await engine::WaitSeconds{0.5f}; }
//   }
//   StartRoutine(Blink());
//
// A routine's first step runs inside StartRoutine. Each later step runs in the routine phase
// of a later frame: NextFrame resumes in the next frame, WaitSeconds once that much scaled
// time has passed (so it holds while the time scale is 0), WaitRealSeconds on unscaled time,
// WaitUntil once its predicate is true. Write routines as member functions of the component
// that starts them: the coroutine frame is destroyed with that component (or when its object
// is deactivated), so it must not capture anything that dies sooner.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>

namespace engine {

enum class WaitKind { None, NextFrame, ScaledSeconds, RealSeconds, Until };

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double seconds = 0.0;
    std::function<bool()> predicate;
};

class Routine {
public:
    struct promise_type {
        WaitRequest wait;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        // Frames come from a pool of recycled blocks: a routine started in a racing frame
        // (a thrown runner's) must not reach the heap once the game has warmed up.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : m_handle(handle) {}
    Routine(Routine&& other) noexcept : m_handle(other.m_handle) { other.m_handle = {}; }
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (m_handle) m_handle.destroy();
            m_handle = other.m_handle;
            other.m_handle = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (m_handle) m_handle.destroy();
    }

    // Hands the coroutine frame to the scheduler.
    Handle Release() {
        Handle h = m_handle;
        m_handle = {};
        return h;
    }

private:
    Handle m_handle;
};

namespace detail {
struct WaitAwaiter {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(request); }
    void await_resume() const noexcept {}
};
}  // namespace detail

struct NextFrame {
    detail::WaitAwaiter operator co_await() const { return {{WaitKind::NextFrame, 0.0, {}}}; }
};
struct WaitSeconds {
    float seconds;
    detail::WaitAwaiter operator co_await() const { return {{WaitKind::ScaledSeconds, seconds, {}}}; }
};
struct WaitRealSeconds {
    float seconds;
    detail::WaitAwaiter operator co_await() const { return {{WaitKind::RealSeconds, seconds, {}}}; }
};
struct WaitUntil {
    std::function<bool()> predicate;
    detail::WaitAwaiter operator co_await() const { return {{WaitKind::Until, 0.0, predicate}}; }
};

struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

}  // namespace engine
