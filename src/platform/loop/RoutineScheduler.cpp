#include "platform/loop/RoutineScheduler.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "platform/loop/Time.h"
#include "platform/object/Component.h"
#include "platform/object/GameObject.h"

namespace engine {

namespace {
// Accumulated frame steps land a hair either side of a wait's deadline; a step of slack
// keeps "wait 2 s" at exactly 120 frames of 1/60 s.
constexpr double DEADLINE_SLACK = 1e-6;
}  // namespace

RoutineScheduler::~RoutineScheduler() {
    for (Entry& e : m_entries)
        if (e.handle) e.handle.destroy();
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    Routine::Handle handle = routine.Release();
    if (!handle) return {};
    // An inactive object runs nothing: not even the first step, and nothing is kept to resume
    // when it is shown again (deactivating ends routines the same way).
    if (!owner.GetGameObject().ActiveInHierarchy()) {
        spdlog::debug("routine of '{}' not started: its object is inactive", owner.GetGameObject().Name());
        handle.destroy();
        return {};
    }
    m_entries.push_back({m_nextId++, &owner, handle, m_time.SchedulingFrame(), 0.0});
    const size_t index = m_entries.size() - 1;
    const uint64_t id = m_entries[index].id;
    Resume(index);
    // A routine that ended within its first step leaves nothing to hold on to.
    return m_entries[index].cancelled ? RoutineHandle{} : RoutineHandle{id};
}

// Entries only move when Compact runs, and it never runs while a routine is running (nested
// starts only append), so the index still names this entry after the step.
void RoutineScheduler::Resume(size_t index) {
    Routine::Handle handle = m_entries[index].handle;
    uint64_t outer = m_running;
    m_running = m_entries[index].id;
    handle.resume();
    m_running = outer;

    Entry* it = &m_entries[index];
    auto& promise = handle.promise();
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& ex) {
            spdlog::error("routine of '{}' failed: {}", it->owner->GetGameObject().Name(), ex.what());
        } catch (...) {
            spdlog::error("routine of '{}' failed", it->owner->GetGameObject().Name());
        }
        Cancel(*it);
    }
    if (handle.done() || it->cancelled) {
        Cancel(*it);
        return;
    }
    it->suspendedFrame = m_time.SchedulingFrame();
    const WaitRequest& wait = promise.wait;
    if (wait.kind == WaitKind::ScaledSeconds) it->deadline = m_time.ScaledTime() + wait.seconds;
    if (wait.kind == WaitKind::RealSeconds) it->deadline = m_time.UnscaledTime() + wait.seconds;
}

bool RoutineScheduler::IsReady(const Entry& e) const {
    if (e.cancelled || m_time.FrameCount() <= e.suspendedFrame) return false;
    const WaitRequest& wait = e.handle.promise().wait;
    switch (wait.kind) {
        case WaitKind::None:
        case WaitKind::NextFrame:
            return true;
        case WaitKind::ScaledSeconds:
            return m_time.ScaledTime() + DEADLINE_SLACK >= e.deadline;
        case WaitKind::RealSeconds:
            return m_time.UnscaledTime() + DEADLINE_SLACK >= e.deadline;
        case WaitKind::Until:
            return !wait.predicate || wait.predicate();
    }
    return false;
}

void RoutineScheduler::Step() {
    size_t count = m_entries.size();
    for (size_t i = 0; i < count && i < m_entries.size(); ++i) {
        Entry& e = m_entries[i];
        if (!IsReady(e)) continue;
        if (!e.owner->GetGameObject().ActiveInHierarchy()) continue;  // held while its object is inactive
        Resume(i);
    }
    Compact();
}

void RoutineScheduler::Compact() {
    if (m_cancelled == 0) return;
    for (Entry& e : m_entries)
        if (e.cancelled && e.id != m_running && e.handle) {
            e.handle.destroy();
            e.handle = {};
        }
    std::erase_if(m_entries, [](const Entry& e) { return !e.handle; });
    m_cancelled = static_cast<size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.cancelled; }));
}

void RoutineScheduler::Cancel(Entry& e) {
    if (e.cancelled) return;
    e.cancelled = true;
    ++m_cancelled;
}

RoutineScheduler::Entry* RoutineScheduler::Find(uint64_t id) {
    // Ids grow with every start and Compact keeps the order: the entries are sorted by id.
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                               [](const Entry& e, uint64_t wanted) { return e.id < wanted; });
    return it != m_entries.end() && it->id == id ? &*it : nullptr;
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    if (Entry* e = Find(handle.id)) Cancel(*e);
    if (m_running == 0) Compact();
}

void RoutineScheduler::StopAll(const Component& owner) {
    for (Entry& e : m_entries)
        if (e.owner == &owner) Cancel(e);
    if (m_running == 0) Compact();
}

bool RoutineScheduler::IsRunning(const RoutineHandle& handle) const {
    const Entry* e = const_cast<RoutineScheduler*>(this)->Find(handle.id);
    return e && !e->cancelled;
}

size_t RoutineScheduler::Count() const {
    return std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.cancelled; });
}

}  // namespace engine
