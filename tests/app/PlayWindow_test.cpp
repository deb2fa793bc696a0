// A real window under the test display: a synthetic click (xdotool) on the start screen's
// button starts the countdown, through the window system, GLFW and the game's event system;
// losing the focus pauses the game and a click goes on; the screen follows a resized window.
// On a display of its own, so that the suite's other windows cannot come between.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "support/PrivateDisplay.h"
#include "support/ScratchDir.h"

namespace {

std::string g_display;  // every command below runs on the test's own display

int OnDisplay(const std::string& command) {
    return std::system(("DISPLAY=" + g_display + " " + command).c_str());
}

std::string Capture(const std::string& command) {
    std::string out;
    FILE* pipe = popen(("DISPLAY=" + g_display + " " + command).c_str(), "r");
    if (!pipe) return out;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    return out;
}

TEST(PlayWindow, AClickStartsTheCountdownLosingFocusPausesAndAClickGoesOn) {
    // Like every window test, it runs where the suite has a display (the sanitizer job has
    // none: Mesa's own allocations are not this code's to check), but on one of its own.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (scripts/test.sh starts Xvfb)";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh)";
    testsupport::PrivateDisplay display;
    if (display.Name().empty()) GTEST_SKIP() << "Xvfb cannot start here (scripts/setup.sh installs it)";
    g_display = display.Name();
    testsupport::ScratchDir dir("lanerush-window");
    // The game reports its screens and their buttons (window coordinates) on stderr at debug level.
    // `timeout` is only a ceiling for a game that never reaches a step: every step waits for
    // the line that the one before it led to.
    std::string command = "exec env DISPLAY=" + g_display + " SPDLOG_LEVEL=debug timeout 240 " +
                          std::string(LANERUSH_BINARY) + " play --size 270x480 --data-dir " +
                          (dir.Path() / "data").string() + " 2>&1";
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
    bool clicked = false, countdown = false, paused = false, resumed = false, resized = false;
    std::string window;
    std::string goingOn;  // the line a resume at the paused pace writes
    std::string seen;
    while (fgets(line, sizeof line, game)) {
        std::string text = line;
        seen += text;
        if (!clicked && std::regex_search(text, m, startScreen)) {
            window = Capture("xdotool search --sync --onlyvisible --name '^Lane Rush$' | head -n1");
            ASSERT_FALSE(window.empty()) << "the game's window is not on the display";
            window.erase(window.find_last_not_of("\n") + 1);
            std::string click = "xdotool mousemove --window " + window + " " + m[1].str() + " " + m[2].str() +
                                " sleep 0.2 mousedown 1 sleep 0.1 mouseup 1";
            ASSERT_EQ(OnDisplay(click), 0) << click;
            clicked = true;
        }
        if (clicked && !countdown && text.find("race countdown") != std::string::npos) {
            countdown = true;
            // Hiding the focused window takes its focus away, as switching to another would.
            std::string away = "xdotool windowfocus --sync " + window + " sleep 0.3 windowunmap --sync " + window +
                               " sleep 0.3 windowmap --sync " + window;
            ASSERT_EQ(OnDisplay(away), 0) << away;
        }
        // Whatever the time scale when the focus goes (1 in the countdown, 0 if a busy machine let
        // the race reach the first tutorial prompt), the pause keeps it and the click restores it.
        if (countdown && !paused && text.find("paused at time scale ") != std::string::npos) {
            paused = true;
            const std::string scale = text.substr(text.find("paused at time scale ") + 21);
            goingOn = "going on at time scale " + scale.substr(0, scale.find_first_of("\r\n"));
            std::string click = "xdotool mousemove --window " + window + " 135 240 sleep 0.2 click 1";
            ASSERT_EQ(OnDisplay(click), 0) << click;
        }
        if (paused && !resumed && text.find(goingOn) != std::string::npos) {
            resumed = true;
            std::string resize = "xdotool windowsize --sync " + window + " 400 300";
            ASSERT_EQ(OnDisplay(resize), 0) << resize;
        }
        if (resumed && text.find("screen size 400x300") != std::string::npos) {
            resized = true;
            break;
        }
    }
    // Ends the game (the countdown has been seen, or it never will be); `timeout` passes the
    // signal on to it, and the game ends as a closed window does.
    kill(pid, SIGTERM);
    while (fgets(line, sizeof line, game)) seen += line;
    fclose(game);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a stop request quits cleanly:\n" << seen;
    EXPECT_TRUE(clicked) << "no start screen reported:\n" << seen;
    EXPECT_TRUE(countdown) << "the click did not start the countdown:\n" << seen;
    EXPECT_TRUE(paused) << "losing the focus did not pause:\n" << seen;
    EXPECT_TRUE(resumed) << "a click did not go on:\n" << seen;
    EXPECT_TRUE(resized) << "the screen did not follow the window's new size:\n" << seen;
}

}  // namespace
