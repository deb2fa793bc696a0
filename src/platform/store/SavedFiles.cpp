#include "platform/store/SavedFiles.h"

#include "platform/loop/Engine.h"
#include "platform/store/KeyValueStore.h"

namespace engine {

bool SavedFilesWatch::SettledSinceLastLook() {
    KeyValueStore& store = m_engine.GetStore();
    const uint64_t writes = store.CommitCount();
    if (writes == m_writes) return false;
    m_writes = writes;
    // A journal that cannot be emptied now (a reader holds it) still holds every value: the
    // copy is whole either way, only larger.
    store.Checkpoint();
    return true;
}

}  // namespace engine
