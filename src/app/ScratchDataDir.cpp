/*
 * Gives a run a uniquely named folder under the system's temporary directory and deletes it on
 * destruction. The constructor sweeps leftovers with the same prefix before it creates its own
 * folder.
 */
#include "app/ScratchDataDir.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>

namespace lanerush {
namespace {

void RemoveAbandoned(const std::filesystem::path& temp, const std::string& prefix) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(temp, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        const size_t dash = rest.find('-');
        if (dash == std::string::npos || dash == 0) continue;
        // The digits must run exactly up to the first dash: after the prefix, "4321-98765" gives
        // process 4321, while "43x-9" is skipped.
        char* end = nullptr;
        const long pid = std::strtol(rest.c_str(), &end, 10);
        if (end != rest.c_str() + dash || pid <= 0) continue;
        // Only folders of runs that are gone, and only our own (kill(pid, 0) says whether
        // the process exists; another user's folders are not ours to remove).
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        // lstat does not follow links, so a symbolic link fails the directory test and is left
        // alone.
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0 || info.st_uid != ::getuid() || !S_ISDIR(info.st_mode)) continue;
        std::filesystem::remove_all(entry.path(), ec);
    }
}

}  // namespace

ScratchDataDir::ScratchDataDir(const std::string& prefix) {
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    RemoveAbandoned(temp, prefix);
    std::random_device rd;
    // The process id must come first, followed by a dash, because RemoveAbandoned parses it from
    // there.
    m_path = temp / (prefix + std::to_string(::getpid()) + "-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(m_path);
}

ScratchDataDir::~ScratchDataDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

}  // namespace lanerush
