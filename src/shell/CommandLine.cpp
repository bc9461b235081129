// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <filesystem>
#include <system_error>

#include "Version.h"

namespace zelk {

namespace {

// Each byte becomes the character of the same code and back, so the parser sees the options
// (all ASCII) as they are and the path comes back byte for byte, whatever its encoding.
QString fromBytes(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
std::string toBytes(const QString& text) { return text.toLatin1().toStdString(); }

// "-x" for a one-letter name, "--name" for a longer one.
std::string optionName(const QString& name) { return (name.size() == 1 ? "-" : "--") + toBytes(name); }

// A text of the command line in the translation's words, with "%1" replaced by `bytes` as they are.
std::string text(const char* source, const std::string& bytes = {}) {
    std::string out = QCoreApplication::translate("CommandLine", source).toStdString();
    if (const auto at = out.find("%1"); at != std::string::npos) out.replace(at, 2, bytes);
    return out;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    // After the first word of the path every argument is part of it: "My -live.stp" unquoted.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);

    QStringList arguments{QStringLiteral("zelk")};
    for (const std::string& a : args) arguments << fromBytes(a);

    CommandLine commandLine;
    if (!parser.parse(arguments)) {
        commandLine.action = CommandLine::UsageError;
        const QStringList unknown = parser.unknownOptionNames();
        if (unknown.isEmpty()) {
            commandLine.error = text(QT_TRANSLATE_NOOP("CommandLine", "zelk: %1"), toBytes(parser.errorText()));
        } else {
            std::string names;
            for (qsizetype k = 0; k < unknown.size(); ++k) names += (k ? ", '" : "'") + optionName(unknown[k]) + "'";
            commandLine.error = unknown.size() == 1
                                    ? text(QT_TRANSLATE_NOOP("CommandLine", "zelk: unknown option %1"), names)
                                    : text(QT_TRANSLATE_NOOP("CommandLine", "zelk: unknown options %1"), names);
        }
        return commandLine;
    }
    if (parser.isSet(help)) {
        commandLine.action = CommandLine::Help;
        return commandLine;
    }
    if (parser.isSet(version)) {
        commandLine.action = CommandLine::Version;
        return commandLine;
    }
    const QStringList words = parser.positionalArguments();
    for (qsizetype k = 0; k < words.size(); ++k) {
        if (k) commandLine.setupPath += ' ';
        commandLine.setupPath += toBytes(words[k]);
    }
    return commandLine;
}

CommandLine parseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parseCommandLine(args);
}

std::string absoluteSetupPath(const std::string& path) {
    if (path.empty()) return path;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p(path);
    if (!p.is_absolute()) {
        p = fs::current_path(ec) / p;
        if (ec) return path;
    }
    // Cleaning ".." as text would go up from the link, not from the folder it leads to.
    bool goesUp = false;
    for (const fs::path& part : p) goesUp = goesUp || part == "..";
    if (!goesUp) return p.lexically_normal().string();
    const fs::path name = p.filename();
    if (name.empty() || name == "." || name == "..") return p.string();
    const fs::path folder = fs::canonical(p.parent_path(), ec);
    // A folder that cannot be resolved: the path as given, so the load names what is missing.
    return ec ? p.string() : (folder / name).string();
}

std::string usageText() {
    return text(QT_TRANSLATE_NOOP("CommandLine",
                                  "Usage: zelk [SETUP FILE]\n"
                                  "       zelk -- SETUP FILE\n"
                                  "       zelk -h | --help | -v | --version\n"
                                  "\n"
                                  "ZELK is a MIDI control surface. The arguments after the options, joined by single\n"
                                  "blanks, are the path of a setup file (.stp) to load at start; a path that starts\n"
                                  "with \"-\" goes after \"--\". Without one, ZELK starts with the default setup and\n"
                                  "sends no MIDI until a device is chosen in Settings > Midi Setup.\n"
                                  "\n"
                                  "Options:\n"
                                  "  -h, --help     print this usage and exit\n"
                                  "  -v, --version  print the version and exit\n"
                                  "  --             end of the options: what follows is the setup file's path\n"
                                  "\n"
                                  "Environment: ZELK_MIDI_API=alsa|jack forces the MIDI system; ZELK_DEBUG=1 shows\n"
                                  "Qt's notes and warnings.\n"));
}

std::string versionText() { return std::string("zelk ") + kVersion + "\n"; }

}  // namespace zelk
