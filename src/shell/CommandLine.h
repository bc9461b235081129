// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line: "-h"/"--help" and "-v"/"--version", then the path of a setup file. The
// options end at "--" or at the first argument that is not one; every argument from there on
// belongs to the path, and they are joined by single blanks, so an unquoted path with blanks
// still works. The path keeps the arguments' bytes as they are: a file name need not be UTF-8.
#include <string>
#include <vector>

namespace zelk {

struct CommandLine {
    enum Action { Run, Help, Version, UsageError } action = Run;
    std::string setupPath;  // empty: start without a setup file
    std::string error;      // for UsageError: one line that names what is wrong
};

// `args` excludes the program name.
CommandLine parseCommandLine(const std::vector<std::string>& args);
// main()'s arguments, the program name first, taken as the bytes they are.
CommandLine parseCommandLine(int argc, const char* const* argv);
// The setup path made absolute, so that the setup's folder (where the next Save starts) is
// known: a relative one is taken from the working folder. "." and doubled separators go; a
// ".." is resolved as the system does, after the symbolic link before it (the folder is
// resolved, the file keeps the name given). An empty path comes back unchanged.
std::string absoluteSetupPath(const std::string& path);
std::string usageText();
std::string versionText();

}  // namespace zelk
