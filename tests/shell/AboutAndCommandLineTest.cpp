// SPDX-License-Identifier: GPL-3.0-or-later
// The About window's closing rules and the command line.
#include <gtest/gtest.h>

#include <filesystem>

#include <QLabel>
#include <QTest>
#include <QTimer>

#include "Version.h"
#include "shell/AboutWindow.h"
#include "shell/CommandLine.h"
#include "shell/QtMessages.h"
#include "shell/ShellFixture.h"
#include "support/Controls.h"

using namespace zelk;
using zelk::test::control;
using zelk::test::savedSetup;
using zelk::test::Shell;
namespace fs = std::filesystem;

namespace {

// Each row pairs an argument list (program name excluded) with the expected action and path.
// Arguments are joined with single spaces, so the three-argument row rebuilds a path that was
// split at its spaces. The row {"a", ""} gives "a " because the empty argument still adds a
// separator.
TEST(CommandLine, ArgumentsJoinIntoOnePath) {
    const struct {
        std::vector<std::string> args;
        CommandLine::Action action;
        const char* path;
    } rows[] = {
        {{}, CommandLine::Run, ""},
        {{"live.stp"}, CommandLine::Run, "live.stp"},
        {{"/home/u/My", "Setups/live", "set.stp"}, CommandLine::Run, "/home/u/My Setups/live set.stp"},
        {{"a", ""}, CommandLine::Run, "a "},
        // Once the path has begun, every argument belongs to it.
        {{"My", "-live.stp"}, CommandLine::Run, "My -live.stp"},
        {{"live.stp", "--help"}, CommandLine::Run, "live.stp --help"},
        // After "--" nothing is an option.
        {{"--", "-odd-name.stp"}, CommandLine::Run, "-odd-name.stp"},
        {{"--", "--help", "x"}, CommandLine::Run, "--help x"},
        {{"--", "--"}, CommandLine::Run, "--"},
        {{"-"}, CommandLine::Run, "-"},
    };
    // Every row must also leave error empty, so none of these inputs counts as a usage error. The
    // path is streamed with a failed action check to name the row.
    for (const auto& r : rows) {
        const CommandLine cl = parseCommandLine(r.args);
        EXPECT_EQ(cl.action, r.action) << r.path;
        EXPECT_EQ(cl.setupPath, r.path);
        EXPECT_EQ(cl.error, "");
    }
}

// Help or version wins over any path that follows and leaves setupPath empty. The bundled "-hv" is
// read letter by letter and gives Help.
TEST(CommandLine, HelpAndVersionInShortAndLongForm) {
    const struct {
        std::vector<std::string> args;
        CommandLine::Action action;
    } rows[] = {
        {{"--help"}, CommandLine::Help},       {{"-h"}, CommandLine::Help},
        {{"--version"}, CommandLine::Version}, {{"-v"}, CommandLine::Version},
        {{"-h", "x"}, CommandLine::Help},      {{"--version", "a.stp"}, CommandLine::Version},
        {{"-hv"}, CommandLine::Help},
    };
    for (const auto& r : rows) {
        const CommandLine cl = parseCommandLine(r.args);
        EXPECT_EQ(cl.action, r.action) << r.args[0];
        EXPECT_EQ(cl.setupPath, "");
    }
    // The version line is "zelk ", the version constant and one newline. The usage text is only
    // checked to contain each listed fragment, so its layout and wording around them stay free.
    EXPECT_EQ(versionText(), std::string("zelk ") + kVersion + "\n");
    const std::string usage = usageText();
    for (const char* s : {"zelk [SETUP FILE]", "zelk -- SETUP FILE", "-h, --help", "-v, --version", "ZELK_MIDI_API"})
        EXPECT_NE(usage.find(s), std::string::npos) << s;
}

// An unknown option turns the whole line into a usage error with an empty path, even when a path
// or "--" follows it. In bundled "-hx" only the unknown letter is named, as "-x". Two unknown
// options share one message under the plural "options". A byte that is not UTF-8 is echoed back as
// given.
TEST(CommandLine, AnUnknownOptionIsAUsageErrorThatNamesIt) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } rows[] = {
        {{"--bogus"}, "zelk: unknown option '--bogus'"},
        {{"-x", "live.stp"}, "zelk: unknown option '-x'"},
        {{"-hx"}, "zelk: unknown option '-x'"},
        {{"--nope", "--", "a"}, "zelk: unknown option '--nope'"},
        {{"-q", "--quiet"}, "zelk: unknown options '-q', '--quiet'"},
        {{"--caf\xe9"}, "zelk: unknown option '--caf\xe9'"},
    };
    for (const auto& r : rows) {
        const CommandLine cl = parseCommandLine(r.args);
        EXPECT_EQ(cl.action, CommandLine::UsageError) << r.error;
        EXPECT_EQ(cl.error, r.error);
        EXPECT_EQ(cl.setupPath, "");
    }
    // A value given to an option that takes none.
    const CommandLine cl = parseCommandLine({"--help=yes"});
    EXPECT_EQ(cl.action, CommandLine::UsageError);
    // Only the prefix, the option's name and the single-line form are pinned, so the rest of the
    // wording may change.
    EXPECT_NE(cl.error.find("zelk: "), std::string::npos);
    EXPECT_NE(cl.error.find("help"), std::string::npos) << cl.error;
    EXPECT_EQ(cl.error.find('\n'), std::string::npos);
}

// A relative path is joined to the current folder and tidied by dropping "//" and "." parts. An
// absolute path passes through as given. An empty path stays empty rather than becoming the folder
// itself.
TEST(CommandLine, ARelativeSetupPathIsTakenFromTheWorkingFolder) {
    const std::string cwd = fs::current_path().string();
    EXPECT_EQ(absoluteSetupPath("live.stp"), cwd + "/live.stp");
    EXPECT_EQ(absoluteSetupPath("./sets/my live.stp"), cwd + "/sets/my live.stp");
    EXPECT_EQ(absoluteSetupPath("sets//./live.stp"), cwd + "/sets/live.stp");
    EXPECT_EQ(absoluteSetupPath("/x/live.stp"), "/x/live.stp");
    EXPECT_EQ(absoluteSetupPath(""), "");
}

// The working folder is `folder` while it lives.
struct InFolder {
    // The old folder is captured in the member initialiser before the switch, so the destructor
    // can restore it when the test ends, including after a failed ASSERT returns early.
    explicit InFolder(const fs::path& folder) : old(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(old); }
    fs::path old;
};

// "ln/../a.stp" with ln a link to sets/inner names sets/a.stp, as the shell opens it; a path
// without ".." keeps the link's name.
TEST(CommandLine, ADotDotAfterALinkGoesUpFromTheFolderTheLinkLeadsTo) {
    Shell s;
    // The temporary folder is made canonical so the expected paths carry no link above root.
    const fs::path root = fs::canonical(s.dir.path().toStdString());
    fs::create_directories(root / "sets" / "inner");
    fs::create_directories(root / "work");
    // work/ln leads to sets/inner. Following the link makes ln/.. mean sets, while dropping ".."
    // by text alone would mean work. Only the first reading finds the setup written at sets/a.stp.
    fs::create_directory_symlink(root / "sets" / "inner", root / "work" / "ln");
    ASSERT_TRUE(writeSetupFile((root / "sets" / "a.stp").string(), savedSetup({3})));
    const fs::path expected = root / "sets" / "a.stp";

    InFolder in(root / "work");
    const char* argv[] = {"zelk", "ln/../a.stp"};
    // This overload takes argc and argv with the program name first, unlike the vector form used
    // above.
    const CommandLine cl = parseCommandLine(2, argv);
    const std::string path = absoluteSetupPath(cl.setupPath);
    EXPECT_EQ(path, expected.string());
    EXPECT_EQ(absoluteSetupPath((root / "work" / "ln" / ".." / "a.stp").string()), expected.string());
    // Without "..", the "." is still removed but the link's own name is kept, not resolved.
    EXPECT_EQ(absoluteSetupPath("ln/./b.stp"), (root / "work" / "ln" / "b.stp").string());

    // The resolved path must load with no prompt and no About window. The caption takes the file's
    // stem and the file folder ends in a slash. panelSwitch(3) being true shows that the setup
    // written with {3} is the one loaded.
    s.main->startUp(path);
    EXPECT_TRUE(s.prompts.messages.empty()) << s.prompts.messages.front();
    EXPECT_EQ(s.aboutShown, 0);
    EXPECT_EQ(s.mainCaption(), "a - ZELK");
    EXPECT_EQ(s.state.fileDir, (root / "sets").string() + "/");
    EXPECT_TRUE(s.main->panelSwitch(3));
}

// A Latin-1 file name is not UTF-8; its bytes reach the file system unchanged.
TEST(CommandLine, AFileNameThatIsNotUtf8KeepsItsBytesAndLoads) {
    Shell s;
    const fs::path root = fs::canonical(s.dir.path().toStdString());
    // The name holds a raw byte that is not valid UTF-8, and it must come through parsing and
    // resolving unchanged, byte for byte.
    const std::string name = "caf\xe9 live.stp";
    ASSERT_TRUE(writeSetupFile(root.string() + "/" + name, savedSetup({1})));

    InFolder in(root);
    // The name is split over two arguments, so the space joining is also tested on bytes that are
    // not UTF-8.
    const char* argv[] = {"zelk", "caf\xe9", "live.stp"};
    const CommandLine cl = parseCommandLine(3, argv);
    EXPECT_EQ(cl.setupPath, name);
    const std::string path = absoluteSetupPath(cl.setupPath);
    EXPECT_EQ(path, root.string() + "/" + name);

    s.main->startUp(path);
    EXPECT_TRUE(s.prompts.messages.empty()) << s.prompts.messages.front();
    EXPECT_EQ(s.aboutShown, 0);
    // fileName holds the full absolute path, not just the base name.
    EXPECT_EQ(s.state.fileName, path);
    EXPECT_TRUE(s.main->panelSwitch(1));
}

// The line said when the display cannot be opened: which display, and why.
TEST(DisplayFailure, OneLineNamesTheDisplayAndWhy) {
    // Each note pairs a Qt logging category with its message. displayFailureLine chooses its
    // wording from which categories appear and which of the X and Wayland display names are
    // non-empty.
    const std::vector<PlatformNote> xcb = {
        {"qt.qpa.xcb", "could not connect to display :7"},
        {"qt.qpa.plugin", "Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found."}};
    EXPECT_EQ(displayFailureLine(xcb, ":7", ""),
              "zelk: cannot open the display ':7' (no X server answers there); set DISPLAY or run ZELK inside a "
              "desktop session");
    const std::vector<PlatformNote> both = {{"qt.qpa.wayland", "Failed to create wl_display (No such file)"},
                                            {"qt.qpa.xcb", "could not connect to display :7"}};
    // With both names set, the line names both displays and both kinds of server.
    EXPECT_EQ(displayFailureLine(both, ":7", "wayland-1"),
              "zelk: cannot open the display ':7' or 'wayland-1' (no X server or Wayland compositor answers); set "
              "DISPLAY or run ZELK inside a desktop session");
    EXPECT_EQ(displayFailureLine({{"qt.qpa.wayland", "Failed to create wl_display"}}, "", "wayland-1"),
              "zelk: cannot open the display 'wayland-1' (no Wayland compositor answers there); set DISPLAY or run "
              "ZELK inside a desktop session");
    // With neither name set, the notes are not quoted; the reason given is the two missing
    // variables.
    EXPECT_EQ(displayFailureLine(xcb, "", ""),
              "zelk: cannot open a display (neither DISPLAY nor WAYLAND_DISPLAY is set); run ZELK inside a desktop "
              "session or set DISPLAY");
    // The plugin itself did not start: Qt's reason is given.
    EXPECT_EQ(displayFailureLine({{"qt.qpa.plugin", "Could not find the Qt platform plugin \"x\" in \"\""}}, ":0", ""),
              "zelk: cannot open the display ':0' (Could not find the Qt platform plugin \"x\" in \"\"); set "
              "ZELK_DEBUG=1 to see Qt's messages");
}

TEST(About, TitleCarriesTheProjectVersion) {
    AboutWindow about;
    EXPECT_EQ(about.windowTitle(), "About Brondavel");
    EXPECT_EQ(control<QLabel>(about, "titleLabel")->text(), QString("ZELK ver.") + kVersion);
    EXPECT_EQ(QString(kVersion), "1.0");
    EXPECT_EQ(about.size(), QSize(401, 380));
}

// Runs the About window modally and does `act` once it is up; true when it closed.
bool closesOn(const std::function<void(AboutWindow&)>& act) {
    AboutWindow about;
    bool stillOpen = false;
    // The zero-delay timer fires only after exec() has started the dialog's event loop, so act
    // runs against a shown modal window. If the window is still visible afterwards, the timer
    // rejects it so that exec() returns and the test cannot hang.
    QTimer::singleShot(0, &about, [&] {
        act(about);
        // Visibility is read straight after act and before the rejection below hides the window,
        // so it records only what act did.
        stillOpen = about.isVisible();
        if (stillOpen) about.done(QDialog::Rejected);
    });
    about.exec();
    return !stillOpen;
}

// A click on the window body, the title label or the picture closes it, and so does any key that
// produces a character, space included.
TEST(About, AClickOrACharacterKeyClosesIt) {
    EXPECT_TRUE(closesOn([](AboutWindow& a) { QTest::mouseClick(&a, Qt::LeftButton, {}, QPoint(200, 100)); }));
    EXPECT_TRUE(closesOn([](AboutWindow& a) { QTest::mouseClick(control<QLabel>(a, "titleLabel"), Qt::LeftButton); }));
    EXPECT_TRUE(closesOn(
        [](AboutWindow& a) { QTest::mouseClick(control<QWidget>(a, "picture"), Qt::LeftButton, {}, QPoint(10, 10)); }));
    EXPECT_TRUE(closesOn([](AboutWindow& a) { QTest::keyClick(&a, Qt::Key_A); }));
    EXPECT_TRUE(closesOn([](AboutWindow& a) { QTest::keyClick(&a, Qt::Key_Space); }));
}

// Arrow, function, modifier and paging keys produce no text, so the window must still be open when
// the timer checks.
TEST(About, KeysWithoutACharacterLeaveItOpen) {
    for (Qt::Key k : {Qt::Key_Left, Qt::Key_F1, Qt::Key_Shift, Qt::Key_Control, Qt::Key_PageDown})
        EXPECT_FALSE(closesOn([k](AboutWindow& a) { QTest::keyClick(&a, k); })) << k;
}

}  // namespace
