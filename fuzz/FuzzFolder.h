#pragma once
// The scratch folder a fuzz target writes its inputs to: one per process, quiet logging (every
// refused input would log), removed at exit.
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzsupport {

inline const std::filesystem::path& Folder(const char* target) {
    static const std::filesystem::path folder = [target] {
        spdlog::set_level(spdlog::level::off);
        auto dir = std::filesystem::temp_directory_path() /
                   ("lanerush-" + std::string(target) + "-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        });
        return dir;
    }();
    return folder;
}

}  // namespace fuzzsupport
