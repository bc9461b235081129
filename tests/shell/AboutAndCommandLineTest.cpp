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
#include "support/Controls.h"

using namespace zelk;
using zelk::test::control;

namespace {

TEST(CommandLine, ArgumentsJoinIntoOnePath) {
    const struct {
        std::vector<std::string> args;
        CommandLine::Action action;
        const char* path;
    } rows[] = {
        {{}, CommandLine::Run, ""},
        {{"live.stp"}, CommandLine::Run, "live.stp"},
        {{"/home/u/My", "Setups/live", "set.stp"}, CommandLine::Run, "/home/u/My Setups/live set.stp"},
        {{"--help"}, CommandLine::Help, ""},
        {{"--version"}, CommandLine::Version, ""},
        {{"--help", "x"}, CommandLine::Run, "--help x"},
        {{"a", ""}, CommandLine::Run, "a "},
    };
    for (const auto& r : rows) {
        const CommandLine cl = parseCommandLine(r.args);
        EXPECT_EQ(cl.action, r.action) << r.path;
        EXPECT_EQ(cl.setupPath, r.path);
    }
    EXPECT_NE(versionText().find(kVersion), std::string::npos);
    EXPECT_NE(usageText().find("zelk [SETUP FILE]"), std::string::npos);
}

TEST(CommandLine, ARelativeSetupPathIsTakenFromTheWorkingFolder) {
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(absoluteSetupPath("live.stp"), cwd + "/live.stp");
    EXPECT_EQ(absoluteSetupPath("./sets/my live.stp"), cwd + "/sets/my live.stp");
    EXPECT_EQ(absoluteSetupPath("/x/live.stp"), "/x/live.stp");
    EXPECT_EQ(absoluteSetupPath(""), "");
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
    QTimer::singleShot(0, &about, [&] {
        act(about);
        stillOpen = about.isVisible();
        if (stillOpen) about.done(QDialog::Rejected);
    });
    about.exec();
    return !stillOpen;
}

TEST(About, AClickOrACharacterKeyClosesIt) {
    EXPECT_TRUE(closesOn([](AboutWindow& a) { QTest::mouseClick(&a, Qt::LeftButton, {}, QPoint(200, 100)); }));
    EXPECT_TRUE(closesOn([](AboutWindow& a) { QTest::mouseClick(control<QLabel>(a, "titleLabel"), Qt::LeftButton); }));
    EXPECT_TRUE(closesOn(
        [](AboutWindow& a) { QTest::mouseClick(control<QWidget>(a, "picture"), Qt::LeftButton, {}, QPoint(10, 10)); }));
    EXPECT_TRUE(closesOn([](AboutWindow& a) { QTest::keyClick(&a, Qt::Key_A); }));
    EXPECT_TRUE(closesOn([](AboutWindow& a) { QTest::keyClick(&a, Qt::Key_Space); }));
}

TEST(About, KeysWithoutACharacterLeaveItOpen) {
    for (Qt::Key k : {Qt::Key_Left, Qt::Key_F1, Qt::Key_Shift, Qt::Key_Control, Qt::Key_PageDown})
        EXPECT_FALSE(closesOn([k](AboutWindow& a) { QTest::keyClick(&a, k); })) << k;
}

}  // namespace
