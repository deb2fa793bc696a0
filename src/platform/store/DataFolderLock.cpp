#include "platform/store/DataFolderLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace engine {

namespace {

// A process's record locks vanish when any of its descriptors of the file closes, so each lock
// file is opened once per process and shared.
std::mutex g_locksMutex;
std::map<std::filesystem::path, std::weak_ptr<DataFolderLock>>& Locks() {
    static std::map<std::filesystem::path, std::weak_ptr<DataFolderLock>> locks;
    return locks;
}

}  // namespace

std::shared_ptr<DataFolderLock> DataFolderLock::Take(const std::filesystem::path& storeFile) {
    std::filesystem::path file = storeFile;
    file += ".lock";
    std::error_code ec;
    std::filesystem::path key = std::filesystem::weakly_canonical(file, ec);
    if (ec) key = file;
    std::lock_guard guard(g_locksMutex);
    if (auto held = Locks()[key].lock()) return held;
    int fd = -1;
#ifndef __EMSCRIPTEN__  // the page's storage belongs to one tab's game
    fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (::fcntl(fd, F_SETLK, &whole) != 0) {
            ::close(fd);
            return nullptr;
        }
    }
#endif
    std::shared_ptr<DataFolderLock> lock(new DataFolderLock(key, fd));
    Locks()[key] = lock;
    return lock;
}

DataFolderLock::~DataFolderLock() {
    if (m_fd >= 0) ::close(m_fd);  // closing releases the record lock
    std::lock_guard guard(g_locksMutex);
    auto it = Locks().find(m_file);
    if (it != Locks().end() && it->second.expired()) Locks().erase(it);
}

}  // namespace engine
