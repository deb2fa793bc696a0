#pragma once
// The store's files, for a host that keeps a copy of them elsewhere (a browser page copies
// them to the browser's storage): says when a save point has written to them since the last
// look, and first empties the journal into the store file, so what is copied is one settled
// file rather than a journal that grows all session.
#include <cstdint>

namespace engine {

class Engine;

class SavedFilesWatch {
public:
    // The first look hands over whatever the store has written since it was opened.
    explicit SavedFilesWatch(Engine& engine) : m_engine(engine) {}
    // True once after each look that finds new writes, with the journal emptied.
    bool SettledSinceLastLook();
    // Write transactions seen so far.
    uint64_t Writes() const { return m_writes; }

private:
    Engine& m_engine;
    uint64_t m_writes = 0;
};

}  // namespace engine
