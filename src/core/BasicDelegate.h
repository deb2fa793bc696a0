#pragma once
// BasicDelegate: a parameterless callback made of a target object and one of its operations.
//
// Two delegates are equal when both the target and the operation are the same, so a
// component unsubscribes with a delegate made the same way it subscribed:
//   GameplayEvents::RaceStartedEvent.Subscribe(BasicDelegate::Of<&Runner::GameplayEvents_RaceStartedEvent>(this));
// The operation is identified by a thunk generated per member function; no allocation.

struct BasicDelegate {
    void* target = nullptr;
    void (*operation)(void*) = nullptr;

    template <auto Method, class T>
    static BasicDelegate Of(T* target) {
        return {static_cast<void*>(target), &Thunk<T, Method>};
    }
    // A free function (no target).
    template <void (*Function)()>
    static BasicDelegate Of() {
        return {nullptr, &FreeThunk<Function>};
    }

    void operator()() const { operation(target); }
    bool operator==(const BasicDelegate&) const = default;

private:
    template <class T, auto Method>
    static void Thunk(void* target) {
        (static_cast<T*>(target)->*Method)();
    }
    template <void (*Function)()>
    static void FreeThunk(void*) {
        Function();
    }
};
