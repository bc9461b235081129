// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the end-to-end tests run the real program on: a private X display (Xvfb), child
// processes with their own environment, xdotool for the user's hands, and ImageMagick for
// a look at the screen. Nothing here knows about ZELK's windows; the tests compute places.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zelk::e2e {

// Runs a program to its end (killed after `timeout`) and returns its standard output.
// `rc` gets its exit status (-1 when it did not end normally).
std::string runProgram(const std::vector<std::string>& argv, int* rc = nullptr,
                       std::chrono::milliseconds timeout = std::chrono::seconds(20));

// A child process with standard output and error in a log file. The destructor kills it
// (SIGTERM, then SIGKILL) if it still runs.
class Child {
public:
    Child() = default;
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // `env` replaces or adds variables of this process's environment. False when it cannot start.
    bool start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
               const std::string& logPath, int passFd = -1, int asFd = -1);
    // Waits for the end: the exit status, or nothing when it did not end in time or was killed.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    bool running();
    void stop();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    bool ended_ = false;
};

// A private X server (Xvfb) that picks a free display number itself.
class Xvfb {
public:
    ~Xvfb() { stop(); }
    bool start(const std::string& logPath, std::string* error, int width = 1920, int height = 1400);
    void stop() { server_.stop(); }
    const std::string& display() const { return display_; }

private:
    Child server_;
    std::string display_;
};

struct WindowGeometry {
    long id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

// xdotool on one display. Coordinates are screen pixels.
class Desktop {
public:
    explicit Desktop(std::string display) : display_(std::move(display)) {}
    const std::string& display() const { return display_; }

    // Visible top-level windows whose caption is exactly `caption`.
    std::vector<long> windows(const std::string& caption);
    // Waits until exactly one visible window carries `caption`; its geometry, or nothing.
    std::optional<WindowGeometry> waitWindow(const std::string& caption,
                                             std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // Waits until no visible window carries `caption`.
    bool waitGone(const std::string& caption, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    std::optional<WindowGeometry> geometry(long id);

    void focus(long id);
    void click(int x, int y);
    void press(int x, int y);
    void moveTo(int x, int y);
    void release();
    void keyDown(const std::string& key);
    void keyUp(const std::string& key);
    void key(const std::string& keys);
    void type(const std::string& text);
    // Asks the window to close, as a window manager's close box does (WM_DELETE_WINDOW).
    bool closeWindow(long id);
    // The whole screen as a PNG.
    bool screenshot(const std::string& path);

private:
    std::string xdo(std::vector<std::string> args, int* rc = nullptr);
    std::string display_;
};

// Sends WM_DELETE_WINDOW to the window (X11Close.cpp, kept apart from Qt's headers).
bool sendDeleteWindow(const std::string& display, long window);

}  // namespace zelk::e2e
