// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/E2eRig.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <thread>

// Runs and supervises the outside programs of the end-to-end tests: one-shot commands whose
// standard output is captured, long-lived children that log to a file, an Xvfb server, and xdotool
// and ImageMagick calls against its display. Every spawn goes through posix_spawnp, with file
// actions that set up descriptors 0 to 2 before the exec. Every wait polls waitpid with WNOHANG
// against a deadline. Desktop sets DISPLAY in this process's own environment before it runs
// xdotool or import, because runProgram hands children `environ` unchanged. Xvfb reports its
// display number through a pipe that the server gets as fd 3.
extern char** environ;

namespace zelk::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Drops each entry of this environment whose key appears in `extra`, then appends `extra`'s pairs,
// so no key appears twice. An entry without '=' counts as one whole key, because find returns npos
// and substr takes everything.
std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& extra) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        const std::string kv(*e);
        const std::string key = kv.substr(0, kv.find('='));
        if (!extra.count(key)) out.push_back(kv);
    }
    for (const auto& [k, v] : extra) out.push_back(k + "=" + v);
    return out;
}

// The pointers point into `v`'s strings, so `v` must outlive the result and must not grow while it
// is in use. The trailing null ends the array, as argv and envp require.
std::vector<char*> pointers(std::vector<std::string>& v) {
    std::vector<char*> p;
    for (auto& s : v) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// Waits for `pid` with a deadline; the exit status, -1 for a signal, nothing on timeout.
std::optional<int> waitPid(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child still runs, so the loop keeps polling
        // until the deadline.
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // An error, such as a pid that was already reaped, is reported as -1, the same value as a
        // death by signal, not as a timeout.
        if (r < 0) return -1;
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

// The O_CLOEXEC pipe keeps the read end out of the child. The dup2 onto fd 1 gives the child a
// descriptor without close-on-exec, and stdin and stderr go to /dev/null.
std::string runProgram(const std::vector<std::string>& argv, int* rc, std::chrono::milliseconds timeout) {
    if (rc) *rc = -1;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = argv;
    auto argp = pointers(args);
    pid_t pid = -1;
    const int err = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (err != 0) {
        ::close(out[0]);
        return {};
    }
    std::string text;
    const auto deadline = Clock::now() + timeout;
    char buf[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // When the deadline passes, the child is killed and the output read so far is returned.
        // waitPid then reports the signal death as -1.
        if (left <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        // A poll timeout or an interruption loops back, so the time left is computed again and
        // checked against the deadline.
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        // 0 means end-of-file, and an error also ends the reading.
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    // For example, with the default 20 s timeout: output is read until end-of-file, then the exit
    // status gets up to 5 s more. After that the child gets SIGKILL and another 5 s wait, and rc
    // stays -1.
    const auto status = waitPid(pid, std::chrono::seconds(5));
    if (!status) {
        ::kill(pid, SIGKILL);
        waitPid(pid, std::chrono::seconds(5));
    } else if (rc) {
        *rc = *status;
    }
    return text;
}

Child::~Child() { stop(); }

bool Child::start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                  const std::string& logPath, int passFd, int asFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // fd 1 opens the log for appending, and fd 2 is duplicated from it, so both streams interleave
    // in one file. The file actions run in order, so passFd lands on asFd last; for Xvfb this puts
    // the pipe's write end on fd 3.
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (passFd >= 0) posix_spawn_file_actions_adddup2(&actions, passFd, asFd);
    std::vector<std::string> args = argv;
    auto argp = pointers(args);
    std::vector<std::string> envs = mergedEnvironment(env);
    auto envp = pointers(envs);
    const int err = posix_spawnp(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // With pid_ at -1, wait, running and stop all return at once.
    if (err != 0) pid_ = -1;
    ended_ = false;
    return err == 0;
}

std::optional<int> Child::wait(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return std::nullopt;
    const auto status = waitPid(pid_, timeout);
    // A timeout keeps pid_, so a later stop still kills and reaps the child.
    if (status) {
        pid_ = -1;
        ended_ = true;
    }
    return status;
}

bool Child::running() {
    if (pid_ <= 0) return false;
    int status = 0;
    // Reaping the child here clears pid_, so a later wait returns nothing.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        ended_ = true;
        return false;
    }
    return true;
}

void Child::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // SIGTERM comes first and gets 3 s, and only then does SIGKILL follow.
    if (!waitPid(pid_, std::chrono::seconds(3))) {
        ::kill(pid_, SIGKILL);
        waitPid(pid_, std::chrono::seconds(5));
    }
    // pid_ is cleared even if the wait after SIGKILL timed out.
    pid_ = -1;
}

bool Xvfb::start(const std::string& logPath, std::string* error, int width, int height) {
    // -displayfd: the server takes the first free display and writes its number to fd 3.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const bool started =
        server_.start({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-dpi", "96", "-noreset"},
                      {}, logPath, fds[1], 3);
    ::close(fds[1]);
    if (!started) {
        ::close(fds[0]);
        if (error) *error = "Xvfb could not be started (is the xvfb package installed?)";
        return false;
    }
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    char c;
    // Reads one byte at a time until a newline, end-of-file or 15 s; for example, "99\n" gives
    // display ":99".
    while (Clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    ::close(fds[0]);
    // If no digits arrived, the server is stopped and start fails.
    if (number.empty()) {
        server_.stop();
        if (error) *error = "Xvfb did not report a display (see " + logPath + ")";
        return false;
    }
    display_ = ":" + number;
    return true;
}

std::string Desktop::xdo(std::vector<std::string> args, int* rc) {
    args.insert(args.begin(), "xdotool");
    // xdotool takes the display from the environment only.
    ::setenv("DISPLAY", display_.c_str(), 1);
    return runProgram(args, rc);
}

std::vector<long> Desktop::windows(const std::string& caption) {
    // The caption is anchored and its regex metacharacters are escaped, so "e2e - ZELK" matches
    // that exact name and nothing else.
    std::string pattern = "^";
    for (char c : caption) {
        if (std::strchr("\\^$.|?*+()[]{}", c)) pattern += '\\';
        pattern += c;
    }
    pattern += "$";
    std::istringstream out(xdo({"search", "--onlyvisible", "--name", pattern}));
    std::vector<long> ids;
    long id;
    while (out >> id) ids.push_back(id);
    return ids;
}

std::optional<WindowGeometry> Desktop::waitWindow(const std::string& caption, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // The do-while searches at least once, even with a zero timeout, and retries every 100 ms.
    do {
        const auto ids = windows(caption);
        if (ids.size() == 1) {
            // A match counts only when it is the single one and its width exceeds 1.
            if (auto g = geometry(ids[0]); g && g->width > 1) return g;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < deadline);
    return std::nullopt;
}

bool Desktop::waitGone(const std::string& caption, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    do {
        if (windows(caption).empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < deadline);
    return false;
}

std::optional<WindowGeometry> Desktop::geometry(long id) {
    int rc = 0;
    std::istringstream out(xdo({"getwindowgeometry", "--shell", std::to_string(id)}, &rc));
    // The --shell output is KEY=value lines: keys it does not use are skipped, and atoi turns a
    // bad value into 0. For example, "WIDTH=548" sets width 548.
    if (rc != 0) return std::nullopt;
    WindowGeometry g;
    g.id = id;
    std::string line;
    while (std::getline(out, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string k = line.substr(0, eq);
        const int v = std::atoi(line.c_str() + eq + 1);
        if (k == "X")
            g.x = v;
        else if (k == "Y")
            g.y = v;
        else if (k == "WIDTH")
            g.width = v;
        else if (k == "HEIGHT")
            g.height = v;
    }
    return g;
}

void Desktop::focus(long id) { xdo({"windowfocus", "--sync", std::to_string(id)}); }
void Desktop::click(int x, int y) { xdo({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}); }
void Desktop::press(int x, int y) { xdo({"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"}); }
void Desktop::moveTo(int x, int y) { xdo({"mousemove", std::to_string(x), std::to_string(y)}); }
void Desktop::release() { xdo({"mouseup", "1"}); }
void Desktop::keyDown(const std::string& key) { xdo({"keydown", key}); }
void Desktop::keyUp(const std::string& key) { xdo({"keyup", key}); }
void Desktop::key(const std::string& keys) { xdo({"key", keys}); }
// The keystrokes are 20 ms apart.
void Desktop::type(const std::string& text) { xdo({"type", "--delay", "20", text}); }

bool Desktop::closeWindow(long id) { return sendDeleteWindow(display_, id); }

bool Desktop::screenshot(const std::string& path) {
    int rc = -1;
    ::setenv("DISPLAY", display_.c_str(), 1);
    runProgram({"import", "-window", "root", path}, &rc, std::chrono::seconds(30));
    return rc == 0;
}

}  // namespace zelk::e2e
