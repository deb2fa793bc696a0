#include "platform/loop/Routine.h"

#include <new>

namespace engine {

namespace {
// Blocks are kept per size class of 64 bytes up to 4 KiB; larger frames (rare: a routine
// with big locals) go to the heap each time. A class is filled a batch at a time, each batch
// as large as all the class holds already (the first FIRST_BATCH blocks): however many
// routines a race has alive at once, the pool reaches the heap only a handful of times, and
// the first of them is when the class is first used, long before a busy frame needs it. A
// batch never goes back to the system while the program runs.
constexpr std::size_t GRAIN = 64;
constexpr std::size_t CLASSES = 64;
constexpr std::size_t FIRST_BATCH = 32;

struct FreeBlock {
    FreeBlock* next;
};

// Each batch starts with one grain holding the link to the batch before it, so the blocks
// after it keep the heap's alignment.
struct Batch {
    Batch* previous;
};
static_assert(sizeof(Batch) <= GRAIN);

struct FramePool {
    FreeBlock* free[CLASSES] = {};
    std::size_t held[CLASSES] = {};
    std::size_t inUse = 0;
    Batch* batches = nullptr;
    ~FramePool() {
        // A frame still alive (a routine held past the end of its thread) keeps its batch.
        if (inUse) return;
        while (batches) {
            Batch* previous = batches->previous;
            ::operator delete(batches);
            batches = previous;
        }
    }
    void Grow(std::size_t c) {
        const std::size_t count = held[c] ? held[c] : FIRST_BATCH;
        const std::size_t block = c * GRAIN;
        auto* bytes = static_cast<unsigned char*>(::operator new(GRAIN + count * block));
        auto* batch = reinterpret_cast<Batch*>(bytes);
        batch->previous = batches;
        batches = batch;
        for (std::size_t i = count; i-- > 0;) {
            auto* b = reinterpret_cast<FreeBlock*>(bytes + GRAIN + i * block);
            b->next = free[c];
            free[c] = b;
        }
        held[c] += count;
    }
};

FramePool& Pool() {
    thread_local FramePool pool;
    return pool;
}

std::size_t ClassOf(std::size_t size) {
    return (size + GRAIN - 1) / GRAIN;
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    std::size_t c = ClassOf(size);
    if (c >= CLASSES) return ::operator new(size);
    FramePool& pool = Pool();
    if (!pool.free[c]) pool.Grow(c);
    FreeBlock* block = pool.free[c];
    pool.free[c] = block->next;
    ++pool.inUse;
    return block;
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    std::size_t c = ClassOf(size);
    if (c >= CLASSES) {
        ::operator delete(frame);
        return;
    }
    FramePool& pool = Pool();
    auto* block = static_cast<FreeBlock*>(frame);
    block->next = pool.free[c];
    pool.free[c] = block;
    --pool.inUse;
}

}  // namespace engine
