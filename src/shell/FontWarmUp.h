// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fontconfig reads its configuration and its font caches the first time a font is looked for,
// a few milliseconds that delayed the first window's first text. A FontWarmUp made at the top
// of main() does that on a thread of its own while Qt connects to the display; fontconfig is
// safe to start from any thread. It waits for that thread when it goes.
#include <thread>

namespace zelk {

class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

private:
    std::thread thread_;
};

}  // namespace zelk
