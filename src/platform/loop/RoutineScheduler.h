#pragma once
// Runs the routines of all components once per frame, after Update.
#include <cstdint>
#include <vector>

#include "platform/loop/Routine.h"

namespace engine {

class Component;
class Time;

class RoutineScheduler {
public:
    // Room for the routines a crowded race has alive at once, so the table rarely grows in a frame.
    static constexpr size_t RESERVED = 256;
    explicit RoutineScheduler(const Time& time) : m_time(time) { m_entries.reserve(RESERVED); }
    ~RoutineScheduler();

    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(const RoutineHandle& handle);
    void StopAll(const Component& owner);
    // Resumes every routine whose wait is over; routines started during this call wait
    // for the next frame.
    void Step();
    bool IsRunning(const RoutineHandle& handle) const;
    size_t Count() const;

private:
    struct Entry {
        uint64_t id;
        const Component* owner;
        Routine::Handle handle;
        int suspendedFrame;
        double deadline;
        bool cancelled = false;
    };
    void Resume(size_t index);
    bool IsReady(const Entry& entry) const;
    void Cancel(Entry& entry);
    Entry* Find(uint64_t id);
    void Compact();

    const Time& m_time;
    std::vector<Entry> m_entries;
    uint64_t m_nextId = 1;
    uint64_t m_running = 0;
    size_t m_cancelled = 0;  // entries cancelled and not yet compacted away
};

}  // namespace engine
