/*
 * Changes a listener list by copying it, editing the copy and swapping that in, so a list being
 * sent is never altered; null stands for no listeners.
 */
#include "core/GameplayEvents.h"

#include <algorithm>

void GameEvent::Subscribe(const BasicDelegate& listener) {
    std::shared_ptr<const List> current = m_listeners.load();
    for (;;) {
        auto next = std::make_shared<List>(current ? *current : List{});
        next->push_back(listener);
        // A failed swap loads the list now installed into current, so the next pass copies that
        // one and loses no other thread's change.
        if (m_listeners.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next)))) return;
    }
}

void GameEvent::Unsubscribe(const BasicDelegate& listener) {
    std::shared_ptr<const List> current = m_listeners.load();
    for (;;) {
        if (!current) return;
        auto found = std::find(current->rbegin(), current->rend(), listener);
        if (found == current->rend()) return;
        auto next = std::make_shared<List>(*current);
        // Turns the reverse position into an index: removing A from A, B, A gives distance 3, so
        // index 2 goes.
        next->erase(next->begin() + (std::distance(found, current->rend()) - 1));
        std::shared_ptr<const List> replacement =
            next->empty() ? nullptr : std::shared_ptr<const List>(std::move(next));
        if (m_listeners.compare_exchange_weak(current, replacement)) return;
    }
}

void GameEvent::Send() const {
    // This reference keeps the list alive if a listener replaces it during the loop.
    std::shared_ptr<const List> listeners = m_listeners.load();
    if (!listeners) return;
    for (const BasicDelegate& listener : *listeners) listener();
}

size_t GameEvent::Count() const {
    auto listeners = m_listeners.load();
    return listeners ? listeners->size() : 0;
}
