// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Message boxes and file dialogs go through this seam: production shows real dialogs,
// tests answer from a script and read what was shown.
#include <optional>
#include <string>

namespace zelk {

class Prompts {
public:
    virtual ~Prompts() = default;
    // A modal box: no icon, title "ZELK", one OK button.
    virtual void message(const std::string& text) = 0;
    // File dialogs; nullopt when the user cancels. `initial` is a path or a pattern ("dir/*.stp").
    virtual std::optional<std::string> openFile(const std::string& title, const std::string& initial) = 0;
    virtual std::optional<std::string> saveFile(const std::string& title, const std::string& initial) = 0;
};

}  // namespace zelk
