#pragma once
// The content check: every scene, template and table of a content folder loaded and bound, and
// what the game needs of them there (the chunk catalogue complete, each chunk with its Chunk,
// ChunkSpline and a spline, the game scene's managers once each with the templates they
// build from, every screen template, tables and sizes in range). `lanerush validate` prints the
// problems; every command that boots the game runs the same check first and stops on any
// (ContentCheckMemo spares it a check it passed before, byte for byte).
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace CLI {
class App;
}
namespace engine {
class ResourceStore;
}

namespace lanerush {

struct CommonOptions;

struct ContentProblem {
    std::string file;      // the file at fault, as the loader names it
    std::string jsonPath;  // a JSON pointer into it; "/" for the whole file
    std::string message;   // what was expected there
    // "FILE: /json/path: expected ..."; a problem of a whole media file has no JSON path.
    std::string Text() const { return file + ": " + (jsonPath.empty() ? message : jsonPath + ": " + message); }
};

// Thrown by ValidateContentOrThrow; what() is the first problem, Problems() all of them.
class ContentInvalid : public std::runtime_error {
public:
    explicit ContentInvalid(std::vector<ContentProblem> problems);
    const std::vector<ContentProblem>& Problems() const { return m_problems; }

private:
    std::vector<ContentProblem> m_problems;
};

// Every problem found, in a stable order (files by path). Needs the game's types registered.
std::vector<ContentProblem> ValidateContent(engine::ResourceStore& resources);
std::vector<ContentProblem> ValidateContent(const std::filesystem::path& contentDir);
// Throws ContentInvalid when the content has any problem; for start-up, before a window opens.
void ValidateContentOrThrow(engine::ResourceStore& resources);
void ValidateContentOrThrow(const std::filesystem::path& contentDir);

// `lanerush validate [--content DIR]`: one line per problem on stdout, exit 1 if any.
CLI::App* AddValidateCommand(CLI::App& app, CommonOptions& common);
int RunValidate(const CommonOptions& common, std::ostream& out);

}  // namespace lanerush
