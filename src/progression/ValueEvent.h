#pragma once
// ValueEvent<Args...>: a class-wide event of the framework's managers and widgets, a list of
// (target, operation) listeners called in subscription order.
//
// Main thread only. The list is copied on change and shared while a send walks it, so a
// listener may subscribe or unsubscribe during a send (it counts from the next send) and a
// send itself allocates nothing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace VNGameplay {

template <class... Args>
class ValueEvent {
public:
    struct Listener {
        void* target = nullptr;
        void (*operation)(void*, Args...) = nullptr;
        bool operator==(const Listener&) const = default;
    };

    template <auto Method, class T>
    static Listener Of(T* target) {
        return {static_cast<void*>(target), &Thunk<T, Method>};
    }

    void Subscribe(const Listener& listener) {
        auto next = m_listeners ? std::make_shared<List>(*m_listeners) : std::make_shared<List>();
        next->push_back(listener);
        m_listeners = std::move(next);
    }
    // Removes the last occurrence; nothing when there is none.
    void Unsubscribe(const Listener& listener) {
        if (!m_listeners) return;
        for (size_t i = m_listeners->size(); i-- > 0;) {
            if ((*m_listeners)[i] == listener) {
                auto next = std::make_shared<List>(*m_listeners);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                m_listeners = next->empty() ? nullptr : std::move(next);
                return;
            }
        }
    }
    void Send(Args... args) const {
        std::shared_ptr<const List> list = m_listeners;
        if (!list) return;
        for (const Listener& l : *list) l.operation(l.target, args...);
    }
    size_t Count() const { return m_listeners ? m_listeners->size() : 0; }

private:
    using List = std::vector<Listener>;
    template <class T, auto Method>
    static void Thunk(void* target, Args... args) {
        (static_cast<T*>(target)->*Method)(args...);
    }
    std::shared_ptr<const List> m_listeners;
};

// Amounts add up without wrapping: a sum past either end of 64 bits stays at that end.
int64_t SaturatingAdd(int64_t a, int64_t b);
int64_t SaturatingSub(int64_t a, int64_t b);
int32_t SaturatingAdd32(int32_t a, int32_t b);

}  // namespace VNGameplay
