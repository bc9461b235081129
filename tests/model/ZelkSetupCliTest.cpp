// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the built zelk-setup program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>

#include "SetupFixtures.h"
#include "model/SetupDefaults.h"

namespace zelk {
namespace {

using ::testing::HasSubstr;

// status stays -1 when the shell did not exit normally, for example when it was killed by a
// signal.
struct RunResult {
    int status = -1;
    std::string out, err;
};

std::string slurp(const std::filesystem::path& p) {
    const Bytes b = test::readBytes(p);
    return std::string(b.begin(), b.end());
}

// `args` is a shell word list; the scratch paths in it hold no blanks or quotes.
RunResult zelkSetup(const test::ScratchDir& dir, const std::string& args) {
    const std::string out = dir / "stdout.txt", err = dir / "stderr.txt";
    // The command goes through the shell, so args may carry redirections and here-documents, as
    // the standard-input tests do. ZELK_SETUP_EXE names the built program.
    const std::string cmd = std::string(ZELK_SETUP_EXE) + " " + args + " >" + out + " 2>" + err;
    RunResult r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    // The capture files are removed, so a later directory check sees only what the program itself
    // made.
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}

TEST(ZelkSetupCli, DefaultsWritesWhatAFreshStartSaves) {
    test::ScratchDir dir;
    const RunResult r = zelkSetup(dir, "defaults " + (dir / "d.stp").string());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    const Bytes b = test::readBytes(dir / "d.stp");
    EXPECT_EQ(b.size(), 14412u);
    EXPECT_EQ(b, test::fixtureBytes("defaults.stp"));
    // The last four bytes are checked on their own, so a mismatch there shows up apart from the
    // whole-file comparison.
    EXPECT_EQ(Bytes(b.end() - 4, b.end()), (Bytes{1, 1, 0, 0}));
}

TEST(ZelkSetupCli, DumpThenBuildGivesTheSameBytes) {
    test::ScratchDir dir;
    std::vector<std::pair<std::string, Bytes>> files = {
        {"defaults", test::fixtureBytes("defaults.stp")},
        {"reference", test::fixtureBytes("reference.stp")},
    };
    for (std::uint32_t seed : {3u, 4u}) {
        // Random records are encoded first, so each file is valid input for dump.
        files.emplace_back("random" + std::to_string(seed), encodeSetup(test::randomSetup(seed)).value());
    }
    Bytes withNaN = test::fixtureBytes("reference.stp");
    // A NaN written into a stored file must keep its exact bits through dump and build.
    std::fill_n(withNaN.begin() + 14 + 650 + 147, 4, 0xFF);  // panel 0's curve[0]: a NaN
    files.emplace_back("nan", withNaN);

    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::string in = dir / (name + ".stp"), json = dir / (name + ".json"), out = dir / (name + "-2.stp");
        test::writeBytes(in, bytes);
        // For each file: dump it to standard output, save that as JSON, build it back, and require
        // the very same bytes.
        const RunResult dump = zelkSetup(dir, "dump " + in);
        ASSERT_EQ(dump.status, 0) << dump.err;
        EXPECT_EQ(dump.err, "");
        // This shows that standard output holds the dump and is not empty or an error text.
        EXPECT_THAT(dump.out, HasSubstr("\"KbdEvents\""));
        test::writeBytes(json, Bytes(dump.out.begin(), dump.out.end()));
        const RunResult build = zelkSetup(dir, "build " + json + " " + out);
        ASSERT_EQ(build.status, 0) << build.err;
        EXPECT_EQ(build.out, "");
        EXPECT_EQ(test::readBytes(out), bytes);
    }
}

// The names of the chosen devices ride along: dump shows them, build writes them back.
TEST(ZelkSetupCli, DumpAndBuildCarryTheDeviceNames) {
    test::ScratchDir dir;
    const std::string in = dir / "named.stp", json = dir / "named.json", out = dir / "named-2.stp";
    const DeviceNames names{"fluidsynth:midi_00", "Keystation:out \xC3\xA9"};
    // The names are encoded into the input file, so dump must read them from there.
    const Bytes bytes = encodeSetup(test::randomSetup(6), names).value();
    test::writeBytes(in, bytes);
    const RunResult dump = zelkSetup(dir, "dump " + in);
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_THAT(dump.out, HasSubstr("\"MidiOutName\": \"fluidsynth:midi_00\""));
    EXPECT_THAT(dump.out, HasSubstr("\"MidiInName\": \"Keystation:out \xC3\xA9\""));
    test::writeBytes(json, Bytes(dump.out.begin(), dump.out.end()));
    const RunResult build = zelkSetup(dir, "build " + json + " " + out);
    ASSERT_EQ(build.status, 0) << build.err;
    EXPECT_EQ(test::readBytes(out), bytes);

    const RunResult named =
        zelkSetup(dir, "build - " + out + " <<'EOF'\n{\"MidiOutDev\": 1, \"MidiOutName\": \"synth:in\"}\nEOF\n");
    ASSERT_EQ(named.status, 0) << named.err;
    SetupRecord expected = defaultSavedSetup();
    expected.MidiOutDev = 1;
    // The missing input name is encoded as empty, and every missing field is taken from
    // defaultSavedSetup().
    EXPECT_EQ(test::readBytes(out), encodeSetup(expected, DeviceNames{"synth:in", ""}).value());

    const RunResult help = zelkSetup(dir, "--help");
    EXPECT_THAT(help.out, HasSubstr("MidiOutName"));
    EXPECT_THAT(help.out, HasSubstr("MidiInName"));
}

TEST(ZelkSetupCli, BuildReadsStandardInput) {
    test::ScratchDir dir;
    const RunResult r = zelkSetup(dir, "build - " + (dir / "x.stp").string() + " <<'EOF'\n{\"MidiOutDev\": 2}\nEOF\n");
    ASSERT_EQ(r.status, 0) << r.err;
    SetupRecord expected = defaultSavedSetup();
    expected.MidiOutDev = 2;
    // Fields left out of the standard-input document take their defaultSavedSetup() values.
    EXPECT_EQ(test::readBytes(dir / "x.stp"), encodeSetup(expected).value());
}

TEST(ZelkSetupCli, HelpPrintsUsage) {
    test::ScratchDir dir;
    // Both flags exit with 0 and print the usage on standard output, not standard error.
    for (const char* flag : {"--help", "-h"}) {
        const RunResult r = zelkSetup(dir, flag);
        EXPECT_EQ(r.status, 0);
        EXPECT_THAT(r.out, HasSubstr("Usage"));
        EXPECT_THAT(r.out, HasSubstr("zelk-setup build JSON FILE"));
        EXPECT_EQ(r.err, "");
    }
}

// Every error: one line on standard error, exit status 1, nothing on standard output, and the
// output file neither made nor changed.
TEST(ZelkSetupCli, ErrorsAreOneLineAndWriteNothing) {
    test::ScratchDir dir;
    const std::string d = dir.path().string() + "/";
    // 100 bytes of 'x' exist on disk but are not a setup file; decoding them must report a byte
    // offset.
    test::writeBytes(dir / "notsetup.stp", Bytes(100, 'x'));
    test::writeBytes(dir / "bad.json", Bytes{'{', '"', 'M'});
    const std::string byte300 = R"({"Panels": [{"chan": 300}]})";
    test::writeBytes(dir / "byte300.json", Bytes(byte300.begin(), byte300.end()));
    // The 70000-byte BoardText is refused, and the message must name 65535.
    const std::string longText = "{\"BoardText\": \"" + std::string(70000, 'a') + "\"}";
    test::writeBytes(dir / "long.json", Bytes(longText.begin(), longText.end()));
    // old.stp is the target of one failing build; it must come through byte for byte unchanged.
    const Bytes old = test::fixtureBytes("reference.stp");
    test::writeBytes(dir / "old.stp", old);
    // A FIFO tests refusal of files that are not regular, both as input and as output. Opening it
    // for reading would wait for a writer, so a hang here means the program opened it.
    ASSERT_EQ(::mkfifo((dir / "fifo.stp").c_str(), 0600), 0);
    // A value of the wrong type nested far deeper than any stack could quote.
    const std::string deep = "{\"MidiInDev\": " + std::string(65536, '[') + std::string(65536, ']') + "}";
    test::writeBytes(dir / "deep.json", Bytes(deep.begin(), deep.end()));

    struct Case {
        std::string args;
        const char* mention;
    };
    const Case cases[] = {
        {"", "No command given"},
        {"frobnicate x", "Unknown command \"frobnicate\""},
        {"defaults", "takes one argument"},
        {"build " + d + "byte300.json", "takes two arguments"},
        {"dump " + d + "missing.stp", "does not exist"},
        {"dump " + d + "notsetup.stp", "byte offset"},
        {"build " + d + "missing.json " + d + "out.stp", "No such file"},
        {"build " + d + "bad.json " + d + "out.stp", "not valid JSON"},
        {"build " + d + "byte300.json " + d + "out.stp", "Panels[0].chan is 300"},
        {"build " + d + "long.json " + d + "out.stp", "65535"},
        {"build " + d + "byte300.json " + d + "old.stp", "Panels[0].chan is 300"},
        {"defaults " + d + "no-such-folder/out.stp", "No such file"},
        {"dump " + d + "fifo.stp", "not a regular file"},
        {"defaults " + d + "fifo.stp", "not a regular file"},
        {"build " + d + "deep.json " + d + "out.stp", "MidiInDev is an array of 1 entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const RunResult r = zelkSetup(dir, c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_THAT(r.err, HasSubstr(c.mention));
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
        // No failing run creates out.stp, and the failing build aimed at old.stp leaves it intact.
        EXPECT_FALSE(std::filesystem::exists(dir / "out.stp"));
        EXPECT_EQ(test::readBytes(dir / "old.stp"), old);
    }
    // Failing to write into a missing folder must not create that folder.
    EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder"));
}

// Keys come from the user's document: in a message they are escaped and cut short, so a key
// cannot send control sequences to the terminal or flood it.
TEST(ZelkSetupCli, KeysInMessagesAreEscapedAndShort) {
    test::ScratchDir dir;
    const std::string d = dir.path().string() + "/";
    // The key holds ESC, BEL and the start of terminal escape sequences.
    const std::string esc = R"({"\u001b]0;owned\u0007\u001b[2J": 1})";
    test::writeBytes(dir / "esc.json", Bytes(esc.begin(), esc.end()));
    // A 1 MiB key must be cut short in the message and not printed whole.
    const std::string huge = "{\"" + std::string(1 << 20, 'k') + "\": 1}";
    test::writeBytes(dir / "huge.json", Bytes(huge.begin(), huge.end()));

    const RunResult e = zelkSetup(dir, "build " + d + "esc.json " + d + "out.stp");
    EXPECT_EQ(e.status, 1);
    EXPECT_THAT(e.err, HasSubstr("\\u001b]0;owned\\u0007"));
    EXPECT_THAT(e.err, HasSubstr("is not a field"));
    // No raw control byte may reach standard error apart from the closing newline.
    for (const char c : e.err) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n') << int(c);

    const RunResult h = zelkSetup(dir, "build " + d + "huge.json " + d + "out.stp");
    EXPECT_EQ(h.status, 1);
    EXPECT_THAT(h.err, HasSubstr("kkk..."));
    // The whole message stays under 300 bytes, whatever the key's length.
    EXPECT_LT(h.err.size(), 300u);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.stp"));
}

// A link whose target does not exist yet: the target is made and the link stays a link, as
// when the program saves through it.
TEST(ZelkSetupCli, SavingThroughADanglingLinkWritesItsTarget) {
    test::ScratchDir dir;
    std::filesystem::create_directory(dir / "store");
    // A relative link target resolves against the link's folder; store/real.stp does not exist
    // yet.
    std::filesystem::create_symlink("store/real.stp", dir / "link.stp");
    const RunResult r = zelkSetup(dir, "defaults " + (dir / "link.stp").string());
    ASSERT_EQ(r.status, 0) << r.err;
    // Replacing the link path with a new file would turn it into a regular file. This checks that
    // the bytes went to the target instead.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.stp"));
    EXPECT_EQ(test::readBytes(dir / "store" / "real.stp"), test::fixtureBytes("defaults.stp"));
}

}  // namespace
}  // namespace zelk
