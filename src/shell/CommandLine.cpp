// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/CommandLine.h"

#include <filesystem>
#include <system_error>

#include "Version.h"

namespace zelk {

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine commandLine;
    if (args.size() == 1 && args[0] == "--help") {
        commandLine.action = CommandLine::Help;
        return commandLine;
    }
    if (args.size() == 1 && args[0] == "--version") {
        commandLine.action = CommandLine::Version;
        return commandLine;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) commandLine.setupPath += ' ';
        commandLine.setupPath += args[i];
    }
    return commandLine;
}

std::string absoluteSetupPath(const std::string& path) {
    if (path.empty()) return path;
    const std::filesystem::path p(path);
    if (p.is_absolute()) return path;
    std::error_code ec;
    const std::filesystem::path abs = std::filesystem::absolute(p, ec);
    return ec ? path : abs.lexically_normal().string();
}

std::string usageText() {
    return "Usage: zelk [SETUP FILE]\n"
           "       zelk --help | --version\n"
           "\n"
           "ZELK is a MIDI control surface. All arguments, joined by single blanks, are the path\n"
           "of a setup file (.stp) to load at start. Without one, ZELK starts with the default\n"
           "setup and sends no MIDI until a device is chosen in Settings > Midi Setup.\n"
           "\n"
           "Environment: ZELK_MIDI_API=alsa|jack forces the MIDI system.\n";
}

std::string versionText() { return std::string("zelk ") + kVersion + "\n"; }

}  // namespace zelk
