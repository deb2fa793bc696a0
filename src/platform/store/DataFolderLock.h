#pragma once
// One game process per data folder: the store takes a lock on a file beside it for as long as
// it is open. Two processes writing the same totals would each save what they hold in memory
// and the last writer would undo the other's progress; the second one is told instead, and
// plays on without saving.
#include <filesystem>
#include <memory>

namespace engine {

class DataFolderLock {
public:
    // The lock of `storeFile`'s folder for this process (shared by every store of the process
    // on that file), or null when another process holds it. A folder where no lock file can be
    // made (read-only, say) gives a lock that guards nothing: the store finds out for itself
    // that it cannot write there.
    static std::shared_ptr<DataFolderLock> Take(const std::filesystem::path& storeFile);

    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    DataFolderLock(std::filesystem::path file, int fd) : m_file(std::move(file)), m_fd(fd) {}
    std::filesystem::path m_file;
    int m_fd;
};

}  // namespace engine
