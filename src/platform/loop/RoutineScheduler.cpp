#include "platform/loop/RoutineScheduler.h"

#include <algorithm>

#include <spdlog/spdlog.h>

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
    m_entries.push_back({m_nextId++, &owner, handle, m_time.SchedulingFrame(), 0.0});
    uint64_t id = m_entries.back().id;
    Resume(m_entries.back());  // may append: do not hold the reference after this
    // A routine that ended within its first step leaves nothing to hold on to.
    return IsRunning(RoutineHandle{id}) ? RoutineHandle{id} : RoutineHandle{};
}

void RoutineScheduler::Resume(Entry& entry) {
    uint64_t id = entry.id;
    Routine::Handle handle = entry.handle;
    uint64_t outer = m_running;
    m_running = id;
    handle.resume();
    m_running = outer;

    auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry& e) { return e.id == id; });
    if (it == m_entries.end()) return;
    auto& promise = handle.promise();
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& ex) {
            spdlog::error("routine of '{}' failed: {}", it->owner->GetGameObject().Name(), ex.what());
        } catch (...) {
            spdlog::error("routine of '{}' failed", it->owner->GetGameObject().Name());
        }
        it->cancelled = true;
    }
    if (handle.done() || it->cancelled) {
        it->cancelled = true;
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
        Resume(e);
    }
    Compact();
}

void RoutineScheduler::Compact() {
    for (Entry& e : m_entries)
        if (e.cancelled && e.id != m_running && e.handle) {
            e.handle.destroy();
            e.handle = {};
        }
    std::erase_if(m_entries, [](const Entry& e) { return !e.handle; });
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    for (Entry& e : m_entries)
        if (e.id == handle.id) e.cancelled = true;
    if (m_running == 0) Compact();
}

void RoutineScheduler::StopAll(const Component& owner) {
    for (Entry& e : m_entries)
        if (e.owner == &owner) e.cancelled = true;
    if (m_running == 0) Compact();
}

bool RoutineScheduler::IsRunning(const RoutineHandle& handle) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const Entry& e) { return e.id == handle.id && !e.cancelled; });
}

size_t RoutineScheduler::Count() const {
    return std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.cancelled; });
}

}  // namespace engine
