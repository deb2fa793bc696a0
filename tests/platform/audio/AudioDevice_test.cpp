// Opening the sound device where there is none: the game's one warning (the log's, not
// checked here), and not the sound libraries' own lines on stderr before it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/audio/AudioSystem.h"
#include "platform/loop/Time.h"
#include "support/ScratchDir.h"

namespace {

// Everything written to stderr while `run` runs.
template <class F>
std::string Stderr(const std::filesystem::path& file, F run) {
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int out = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, STDERR_FILENO);
    ::close(out);
    run();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(AudioDevice, NoDeviceGivesOneWarningAndNoLibraryLines) {
    // Only ALSA, asked for a card no machine has: the device cannot open anywhere.
    ::setenv("ALSOFT_DRIVERS", "alsa", 1);
    ::setenv("ALSA_CARD", "lanerush-no-such-card", 1);
    testsupport::ScratchDir dir;
    engine::Time time;
    const std::string said = Stderr(dir / "stderr", [&] {
        engine::AudioSystem audio(engine::AudioOutput::Device, time);
        EXPECT_FALSE(audio.HasDevice());
    });
    EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
    EXPECT_EQ(said.find("AL lib"), std::string::npos) << said;
}

}  // namespace
