#pragma once
// Ref<T>: a weak handle to an object or component owned by the World.
//
// Every GameObject and Component owns a LifeToken; the token is cleared at the moment its
// owner is destroyed (end of frame), so a Ref held in a field, a routine or an event
// subscription reads as empty from then on instead of dangling. Holding a raw pointer to
// another object across frames is never safe; hold a Ref.
#include <memory>
#include <type_traits>

namespace engine {

class Object;

struct LifeToken {
    Object* target = nullptr;
};

class Object {
public:
    Object() : m_token(std::make_shared<LifeToken>(LifeToken{this})) {}
    virtual ~Object() { m_token->target = nullptr; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<LifeToken>& Token() const { return m_token; }

private:
    std::shared_ptr<LifeToken> m_token;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) {
            m_token = static_cast<const Object*>(target)->Token();
            m_ptr = target;
        }
    }
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return (m_token && m_token->target) ? m_ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() {
        m_token.reset();
        m_ptr = nullptr;
    }

private:
    std::shared_ptr<LifeToken> m_token;
    T* m_ptr = nullptr;
};

}  // namespace engine
