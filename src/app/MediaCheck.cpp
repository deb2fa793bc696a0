/*
 * Opens the pictures, fonts and sounds under a content folder with the game's own decoders and
 * lists those that fail. CheckMedia builds one MediaChecker, whose Run walks the tree, picks a
 * check by file extension and gathers the problems through Add. A font asset, a .json file
 * directly in a folder called Fonts, is checked for the font files it names instead of being
 * decoded. The checks turn the decoders' errors into list entries, so one bad file does not hide
 * the next.
 */
#include "app/MediaCheck.h"

#include <algorithm>
#include <set>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/content/ContentError.h"
#include "platform/content/ContentValue.h"
#include "platform/content/ResourceStore.h"
#include "platform/media/PngFile.h"
#include "platform/render/text/Font.h"
#include "platform/render/text/Utf8.h"

namespace lanerush {

namespace {

namespace fs = std::filesystem;

// The characters the game's own texts are made of; a font that cannot draw one of them shows
// a gap in a label.
constexpr const char* CHECKED_CHARACTERS =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
constexpr float CHECK_RASTER_SIZE = 48.0f;

// Lets Sky.PNG take the same branch as sky.png. The parameter is an unsigned char because tolower
// is undefined for most negative values, which a plain char can hold.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

class MediaChecker {
public:
    explicit MediaChecker(const fs::path& contentDir) : m_resources(contentDir) {}

    // Hands its list away at the end, so a checker serves for one run. Folders it has no right to
    // open are passed over.
    std::vector<ContentProblem> Run() {
        std::error_code ec;
        const fs::path& root = m_resources.ContentDir();
        for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            const std::string extension = Lower(it->path().extension().string());
            if (extension == ".png")
                CheckPicture(it->path());
            else if (extension == ".ttf" || extension == ".otf" || extension == ".ttc")
                CheckFont(it->path());
            else if (extension == ".ogg" || extension == ".wav")
                CheckSound(it->path());
            else if (extension == ".json" && it->path().parent_path().filename() == "Fonts")
                CheckFontAsset(it->path());
        }
        // The walk has no set order; sorting by file makes two reports easy to compare.
        std::sort(m_problems.begin(), m_problems.end(),
                  [](const ContentProblem& a, const ContentProblem& b) { return a.file < b.file; });
        // A plain return does not move a member, so without the move the list would be copied.
        return std::move(m_problems);
    }

private:
    void Add(const fs::path& file, std::string problem) {
        m_problems.push_back({file.string(), "", std::move(problem)});
    }

    void CheckPicture(const fs::path& file) {
        // The picture is decoded and then dropped; success and the error text are what count.
        engine::DecodedImage image;
        std::string problem;
        if (!engine::DecodePngFile(file.string(), engine::ImageLimits{}, image, problem)) Add(file, problem);
    }

    void CheckFont(const fs::path& file) {
        try {
            engine::Font font({file}, CHECK_RASTER_SIZE, nullptr);
            std::u32string drawn;
            // A character the font does not have is no problem here, since a fallback may supply
            // it. What counts is one it has but cannot draw.
            for (char32_t c : engine::DecodeUtf8(CHECKED_CHARACTERS))
                if (font.Has(c)) drawn += c;
            font.Prepare(drawn);
            for (char32_t c : drawn) font.Glyph(c);
            // Read after each character has been asked for, so that failures met in drawing are in
            // it.
            if (!font.Undrawable().empty()) {
                std::string which;
                // The sample stops at 40 characters while the count before it covers them all: 95
                // failures are reported as 95 with 40 shown.
                for (char32_t c : font.Undrawable())
                    if (which.size() < 40) which += c < 0x80 ? std::string(1, char(c)) : std::string("?");
                Add(file, std::to_string(font.Undrawable().size()) +
                              " characters have an outline that cannot be drawn (" + which + ")");
            }
        } catch (const engine::FontError& e) {
            Add(file, e.what());
        }
    }

    void CheckSound(const fs::path& file) {
        try {
            // The decoded sound is dropped; a file that decodes without an exception passes.
            engine::DecodeAudioFile(file);
        } catch (const std::exception& e) {
            Add(file, e.what());
        }
    }

    // A font asset's files must be there: without its main file every text of the asset is
    // drawn with the default font, without a fallback its characters are gaps.
    void CheckFontAsset(const fs::path& file) {
        engine::ContentValue asset;
        try {
            asset = engine::ResourceStore::ReadJson(file);
        } catch (const std::exception&) {
            return;  // the content check names a file that is not JSON
        }
        std::vector<std::string> fonts;
        // A missing entry or one of another type is passed over, so an asset without a main file
        // still has its fallbacks checked.
        if (auto main = asset.find("file"); main != asset.end() && main->is_string())
            fonts.push_back(main->get<std::string>());
        if (auto fallbacks = asset.find("fallbacks"); fallbacks != asset.end() && fallbacks->is_array())
            for (const engine::ContentValue& f : *fallbacks)
                if (f.is_string()) fonts.push_back(f.get<std::string>());
        for (const std::string& font : fonts) {
            try {
                // Resolve may refuse a name by throwing; the catch makes that a problem of this
                // asset and the loop goes on to its next font. Two missing fonts give two entries
                // for the one asset.
                if (!fs::is_regular_file(m_resources.Resolve(font, "")))
                    Add(file, "names the font file '" + font + "', which is missing");
            } catch (const engine::ResourceError& e) {
                Add(file, "names the font file '" + font + "': " + e.what());
            }
        }
    }

    engine::ResourceStore m_resources;
    std::vector<ContentProblem> m_problems;
};

}  // namespace

std::vector<ContentProblem> CheckMedia(const std::filesystem::path& contentDir) {
    return MediaChecker(contentDir).Run();
}

}  // namespace lanerush
