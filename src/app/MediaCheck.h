#pragma once
// The media half of `validate`: every picture, font and sound under the content folder opened
// with the decoders the game uses, and every font a font asset names found, so a file the game
// would leave out (drawn as a box, shown without text, kept silent) is named before release.
#include <filesystem>
#include <vector>

#include "app/ValidateCommand.h"

namespace lanerush {

// One problem per file ("FILE: problem"), sorted by file; empty when every file serves.
std::vector<ContentProblem> CheckMedia(const std::filesystem::path& contentDir);

}  // namespace lanerush
