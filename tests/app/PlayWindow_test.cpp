// A real window under the test display: a synthetic click (xdotool) on the start screen's
// button starts the countdown, through the window system, GLFW and the game's event system.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "support/ScratchDir.h"

namespace {

std::string Capture(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    return out;
}

TEST(PlayWindow, AClickOnTheStartButtonStartsTheCountdown) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (scripts/test.sh starts Xvfb)";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh)";
    testsupport::ScratchDir dir("lanerush-window");
    // The game reports its screens and their buttons (window coordinates) on stderr at debug level.
    std::string command = "exec env SPDLOG_LEVEL=debug timeout 90 " + std::string(LANERUSH_BINARY) +
                          " play --size 270x480 --data-dir " + (dir.Path() / "data").string() + " 2>&1";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    FILE* game = fdopen(fds[0], "r");
    ASSERT_NE(game, nullptr);
    std::regex startScreen(R"(screen StartScreen button (\d+),(\d+))");
    std::smatch m;
    char line[1024];
    bool clicked = false, countdown = false;
    std::string seen;
    while (fgets(line, sizeof line, game)) {
        std::string text = line;
        seen += text;
        if (!clicked && std::regex_search(text, m, startScreen)) {
            std::string window = Capture("xdotool search --sync --onlyvisible --name '^Lane Rush$' | head -n1");
            ASSERT_FALSE(window.empty()) << "the game's window is not on the display";
            window.erase(window.find_last_not_of("\n") + 1);
            std::string click = "xdotool mousemove --window " + window + " " + m[1].str() + " " + m[2].str() +
                                " sleep 0.2 mousedown 1 sleep 0.1 mouseup 1";
            ASSERT_EQ(std::system(click.c_str()), 0) << click;
            clicked = true;
        }
        if (clicked && text.find("race countdown") != std::string::npos) {
            countdown = true;
            break;
        }
    }
    // Ends the game (the countdown has been seen, or it never will be); `timeout` passes the
    // signal on to it.
    kill(pid, SIGTERM);
    fclose(game);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(clicked) << "no start screen reported:\n" << seen;
    EXPECT_TRUE(countdown) << "the click did not start the countdown:\n" << seen;
}

}  // namespace
