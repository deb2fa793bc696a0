#pragma once

#include <filesystem>
#include <string>

namespace lanerush {

// A data folder of a run's own, thrown away when the run ends: a track build or a watched
// replay is nobody's progress. A run that was killed cannot remove its folder, so each one
// first removes those of runs whose process is gone: the folder's name carries its process id.
class ScratchDataDir {
public:
    // `prefix` names the kind of run ("lanerush-track-"); a folder is only ever removed by a
    // run of the same kind.
    explicit ScratchDataDir(const std::string& prefix);
    ~ScratchDataDir();
    ScratchDataDir(const ScratchDataDir&) = delete;
    ScratchDataDir& operator=(const ScratchDataDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace lanerush
