#include "platform/loop/Routine.h"

#include <new>

namespace engine {

namespace {
// Blocks are kept per size class of 64 bytes up to 4 KiB; larger frames (rare: a routine
// with big locals) go to the heap each time. A block never goes back to the system: the
// pool holds at most what the most routines alive at once needed.
constexpr std::size_t GRAIN = 64;
constexpr std::size_t CLASSES = 64;

struct FreeBlock {
    FreeBlock* next;
};

struct FramePool {
    FreeBlock* free[CLASSES] = {};
    ~FramePool() {
        for (FreeBlock*& head : free)
            while (head) {
                FreeBlock* next = head->next;
                ::operator delete(head);
                head = next;
            }
    }
};

FramePool& Pool() {
    thread_local FramePool pool;
    return pool;
}

std::size_t ClassOf(std::size_t size) { return (size + GRAIN - 1) / GRAIN; }
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    std::size_t c = ClassOf(size);
    if (c >= CLASSES) return ::operator new(size);
    FreeBlock*& head = Pool().free[c];
    if (FreeBlock* block = head) {
        head = block->next;
        return block;
    }
    return ::operator new(c * GRAIN);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    std::size_t c = ClassOf(size);
    if (c >= CLASSES) {
        ::operator delete(frame);
        return;
    }
    auto* block = static_cast<FreeBlock*>(frame);
    FreeBlock*& head = Pool().free[c];
    block->next = head;
    head = block;
}

}  // namespace engine
