// SPDX-License-Identifier: GPL-3.0-or-later
// zelk-setup: writes, prints and builds ZELK setup files from the command line, for setups kept
// in version control or made by scripts. Every error is one line on standard error, exit 1,
// and no output file is written.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Version.h"
#include "model/SetupDefaults.h"
#include "model/SetupFile.h"
#include "model/SetupJson.h"

namespace {

using namespace zelk;

constexpr const char* kUsage =
    "Usage:\n"
    "  zelk-setup defaults FILE     write the setup that ZELK saves right after starting without a\n"
    "                               setup file, with nothing changed\n"
    "  zelk-setup dump FILE         print the setup in FILE as JSON on standard output\n"
    "  zelk-setup build JSON FILE   write the setup described by the JSON document (\"-\" reads\n"
    "                               standard input); fields it leaves out take their default values\n"
    "  zelk-setup --help            show this text\n"
    "\n"
    "The JSON keys are the field names of the setup record (MidiInDev, MidiOutDev, Panels, KbdEvents,\n"
    "KeyMap, KbdSetBase, BoardText, ShowPanels, UpdateOpt, ScrollAlways); numbers are as stored in\n"
    "the file (truth values -1 and 0). Two more keys, which may be left out, hold the names of the\n"
    "chosen MIDI devices that ZELK keeps after the record: MidiOutName and MidiInName (texts, as\n"
    "the MIDI system names the ports; ZELK opens a device by its name when it is there, else by\n"
    "its position). dump followed by build gives back the same file.\n"
    "Exit status: 0 on success, 1 on any error.\n";

// One line on standard error. File names come from the user and may hold control characters:
// they are shown as \xNN, so nothing reaches the terminal as a control sequence.
int failure(const std::string& message) {
    std::string line;
    line.reserve(message.size());
    for (const char c : message) {
        const auto b = static_cast<unsigned char>(c);
        // CR and LF become spaces so that the message stays on one line. Other control bytes and
        // DEL are written as \xNN, so ESC shows as "\x1b". Bytes from 0x80 upward pass through
        // unchanged.
        if (c == '\n' || c == '\r') {
            line += ' ';
        } else if (b < 0x20 || b == 0x7F) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02x", b);
            line += esc;
        } else {
            line += c;
        }
    }
    std::cerr << "zelk-setup: " << line << '\n';
    // The result is always 1, which every caller returns directly as the exit status.
    return 1;
}

int usageError(const std::string& what) { return failure(what + " Run zelk-setup --help for the usage."); }

int writeSetup(const std::string& path, const SetupRecord& rec, const DeviceNames& names = {}) {
    const Status s = writeSetupFile(path, rec, names);
    return s.ok() ? 0 : failure(s.message());
}

// The defaults carry no device names, so the trailer gets the empty DeviceNames.
int runDefaultsCommand(const std::string& file) { return writeSetup(file, defaultSavedSetup()); }

int runDumpCommand(const std::string& file) {
    DeviceNames names;
    const Result<SetupRecord> rec = readSetupFile(file, &names);
    if (!rec) return failure(rec.message());
    const std::string text = dumpSetupJson(rec.value(), names);
    // Output is buffered, so a write error may only show up at the flush. Both the write and the
    // flush are checked before reporting success.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        return failure(std::string("Cannot write to standard output: ") + std::strerror(errno) + ".");
    }
    return 0;
}

int runBuildCommand(const std::string& jsonPath, const std::string& file) {
    std::string text;
    if (jsonPath == "-") {
        // Hitting the end of the input sets eof and fail, so only bad() counts as a read error.
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        if (std::cin.bad()) return failure("Cannot read the JSON document from standard input.");
    } else {
        // errno is cleared first. If the open fails without setting it, the message says "unknown
        // error" instead of a stale errno value.
        errno = 0;
        std::ifstream in(jsonPath, std::ios::binary);
        if (!in) {
            return failure("Cannot open \"" + jsonPath + "\": " + (errno ? std::strerror(errno) : "unknown error") +
                           ".");
        }
        std::ostringstream buf;
        buf << in.rdbuf();
        if (in.bad()) return failure("Cannot read \"" + jsonPath + "\": " + std::strerror(errno) + ".");
        text = buf.str();
    }
    // This name prefixes parse errors, for example: "file.json": Panels[0].chan is 300; ...
    const std::string source = jsonPath == "-" ? std::string("standard input") : "\"" + jsonPath + "\"";
    DeviceNames names;
    // The base is the same setup that the defaults command writes, so any field the document
    // leaves out keeps its default value.
    const Result<SetupRecord> rec = parseSetupJson(text, defaultSavedSetup(), &names);
    if (!rec) return failure(source + ": " + rec.message());
    // The setup file is written only after parsing has succeeded, so a bad document leaves no
    // output file.
    return writeSetup(file, rec.value(), names);
}

}  // namespace

int main(int argc, char** argv) {
    // argv[0] is dropped, so args[0] is the command.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usageError("No command given.");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << "zelk-setup " << kVersion << ": ZELK setup files (.stp) from the command line.\n\n" << kUsage;
        // If standard output cannot be flushed, the help text counts as a failure and the exit
        // status is 1.
        return std::cout.flush() ? 0 : 1;
    }
    // The check returns 0 when the command has exactly `count` arguments, and 1 after printing a
    // usage error otherwise. The caller returns any nonzero value straight away.
    auto expect = [&](std::size_t count, const char* arguments) {
        return args.size() == count + 1 ? 0 : usageError(std::string("\"") + command + "\" takes " + arguments + ".");
    };
    if (command == "defaults") {
        if (int e = expect(1, "one argument: FILE")) return e;
        return runDefaultsCommand(args[1]);
    }
    if (command == "dump") {
        if (int e = expect(1, "one argument: FILE")) return e;
        return runDumpCommand(args[1]);
    }
    if (command == "build") {
        if (int e = expect(2, "two arguments: JSON FILE")) return e;
        return runBuildCommand(args[1], args[2]);
    }
    return usageError("Unknown command \"" + command + "\".");
}
