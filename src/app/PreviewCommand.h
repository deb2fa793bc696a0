#pragma once
// `lanerush preview LEVEL --out FILE.png`: a map of the level's whole track from above, with
// the player, the opponents and the obstacles where the level build puts them.
#include <glm/glm.hpp>
#include <string>

#include "app/TrackCommand.h"

namespace CLI {
class App;
}

namespace lanerush {

struct PreviewOptions {
    TrackOptions track;
    std::string out;
    glm::ivec2 size{540, 960};
};

CLI::App* AddPreviewCommand(CLI::App& app, PreviewOptions& options);
// Exit codes: 0 written, 1 no display/GL or an unwritable file.
int RunPreview(const CommonOptions& common, const PreviewOptions& options);

}  // namespace lanerush
