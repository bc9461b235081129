// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line: all arguments joined by single blanks are the path of a setup file, so an
// unquoted path with blanks still works. "--help" or "--version" as the only argument print
// and end the program.
#include <string>
#include <vector>

namespace zelk {

struct CommandLine {
    enum Action { Run, Help, Version } action = Run;
    std::string setupPath;  // empty: start without a setup file
};

// `args` excludes the program name.
CommandLine parseCommandLine(const std::vector<std::string>& args);
// A relative setup path made absolute against the working folder, so that the setup's folder
// (where the next Save starts) is known; an empty or absolute path comes back unchanged.
std::string absoluteSetupPath(const std::string& path);
std::string usageText();
std::string versionText();

}  // namespace zelk
